#include "platform/dialogs/Dialogs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMutex>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalBlocker>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QTreeView>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <array>
#include <utility>

#include "platform/core/Error.h"
#include "platform/dialogs/FileList.h"
#include "platform/dialogs/Modal.h"
#include "platform/files/FileNames.h"
#include "platform/widgets/Program.h"
#include "platform/widgets/QtText.h"

namespace platform {
namespace {

struct ButtonInfo {
  TMsgDlgBtn button;
  const char* caption;
  TModalResult result;
  QMessageBox::ButtonRole role;
};

constexpr std::array<ButtonInfo, 9> kButtons = {{
    {mbYes, "&Oui", mrYes, QMessageBox::YesRole},
    {mbNo, "&Non", mrNo, QMessageBox::NoRole},
    {mbOK, "&OK", mrOk, QMessageBox::AcceptRole},
    {mbCancel, "&Annuler", mrCancel, QMessageBox::RejectRole},
    {mbAbort, "Interrompre", mrAbort, QMessageBox::RejectRole},
    {mbRetry, "&Retenter", mrRetry, QMessageBox::AcceptRole},
    {mbIgnore, "&Ignorer", mrIgnore, QMessageBox::AcceptRole},
    {mbAll, "&Tout", mrAll, QMessageBox::AcceptRole},
    {mbHelp, "&Aide", mrHelp, QMessageBox::HelpRole},
}};

// A message box centred on the screen, wherever its window stands.
class ScreenCentredBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
};

// `defaultButton` 0: the first button shown is the default.
TModalResult RunBox(const QString& caption, const std::string& text, QMessageBox::Icon icon,
                    TMsgDlgButtons buttons, TMsgDlgButtons defaultButton = 0) {
  ScreenCentredBox box(DialogParent());
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);  // the text may hold what a user typed: never markup
  QString body = Q(text);
  body.replace("\r\n", "\n").replace('\r', '\n');
  box.setText(body);
  box.setIcon(icon);
  std::vector<std::pair<QAbstractButton*, TModalResult>> added;
  QPushButton* cancel = nullptr;
  QPushButton* no = nullptr;
  for (const ButtonInfo& info : kButtons) {
    if (!(buttons & info.button)) continue;
    QPushButton* b = box.addButton(QString::fromUtf8(info.caption), info.role);
    if (info.button == mbOK) b->setIcon(box.style()->standardIcon(QStyle::SP_DialogOkButton));
    if (defaultButton ? info.button == defaultButton : added.empty()) box.setDefaultButton(b);
    if (info.button == mbCancel) cancel = b;
    if (info.button == mbNo) no = b;
    added.emplace_back(b, info.result);
  }
  if (cancel) box.setEscapeButton(cancel);
  else if (added.size() == 1) box.setEscapeButton(added.front().first);
  else if (no) box.setEscapeButton(no);
  int code = ExecModal(box);
  if (QAbstractButton* clicked = box.clickedButton()) {
    for (auto& [b, result] : added)
      if (b == clicked) return result;
  }
  // A scripted reply answers with the result itself.
  if (code >= mrOk && code <= mrHelp) return static_cast<TModalResult>(code);
  return cancel ? mrCancel : mrNone;
}

// Icons and type names from a file's name and kind only. Qt's own provider asks
// the MIME database to look into the file's first bytes: on /proc/kmsg that read
// never returns, and on a large folder it reads every file.
class TNameOnlyIcons : public QAbstractFileIconProvider {
 public:
  // Built in the GUI thread: the icons are made once here, then only copied.
  TNameOnlyIcons() {
    QStyle* style = QApplication::style();
    folder_ = style->standardIcon(QStyle::SP_DirIcon);
    file_ = style->standardIcon(QStyle::SP_FileIcon);
    drive_ = style->standardIcon(QStyle::SP_DriveHDIcon);
    computer_ = style->standardIcon(QStyle::SP_ComputerIcon);
    desktop_ = style->standardIcon(QStyle::SP_DesktopIcon);
    trash_ = style->standardIcon(QStyle::SP_TrashIcon);
    network_ = style->standardIcon(QStyle::SP_DriveNetIcon);
  }

  QIcon icon(IconType type) const override {
    switch (type) {
      case Computer: return computer_;
      case Desktop: return desktop_;
      case Trashcan: return trash_;
      case Network: return network_;
      case Drive: return drive_;
      case Folder: return folder_;
      case File: break;
    }
    return file_;
  }

  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return drive_;
    return info.isDir() ? folder_ : file_;
  }

  // As a French desktop names them: "Dossier", and a file by the French name of
  // its type as its extension shows it ("Code source Pascal", "Document PDF"); a
  // file of no known type by its extension as written ("Fichier dpr"), and one
  // without extension "Fichier" (matching such a name against every pattern of
  // the MIME database costs 50 µs a file, too much for /usr/bin).
  QString type(const QFileInfo& info) const override {
    if (info.isDir()) return QStringLiteral("Dossier");
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0 || dot + 1 == name.size()) return QStringLiteral("Fichier");
    const QString suffix = name.mid(dot + 1);
    const QString known = KnownType(name, suffix, name.indexOf('.') == dot);
    return known.isEmpty() ? QStringLiteral("Fichier ") + suffix : known;
  }

 private:
  // The French name of the type the file name shows, or an empty text. A name
  // with one dot is known by its extension alone: those are remembered.
  QString KnownType(const QString& name, const QString& suffix, bool bySuffix) const {
    const QString key = suffix.toLower();
    QMutexLocker lock(&mutex_);
    if (bySuffix)
      if (auto it = bySuffix_.constFind(key); it != bySuffix_.constEnd()) return *it;
    const QMimeType mime = mime_.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QString comment = mime.isDefault() ? QString() : mime.comment();
    if (!comment.isEmpty()) comment = comment.left(1).toUpper() + comment.mid(1);
    if (bySuffix) bySuffix_.insert(key, comment);
    return comment;
  }

  QIcon folder_, file_, drive_, computer_, desktop_, trash_, network_;
  QMimeDatabase mime_;
  mutable QMutex mutex_;
  mutable QHash<QString, QString> bySuffix_;
};

// Qt's file dialog choosing one file. The name typed is taken as written: Qt
// reads double quotes in it as a list of files, so that `brouillon "notes"
// copie.pas` would pick notes.pas. A pattern typed ("*.dpr") filters the list,
// and a save asks before it replaces an existing file, staying open on "&Non"
// so that another name can be typed. Its list may show the files whose names
// are not UTF-8 (TFileList): such a file, picked there, is chosen by its real
// bytes.
class TOneFileDialog : public QFileDialog {
 public:
  enum TMode : bool { kOpen = false, kSave = true };
  enum TReplace : bool { kAskBeforeReplacing = true, kReplaceSilently = false };

  // `ownFile`: the file the document already is, as the system names it,
  // replaced without a question here (whoever called knows whether it changed
  // since).
  TOneFileDialog(QWidget* parent, const QString& title, TMode mode, TReplace replace,
                 const std::string& ownFile = std::string())
      : QFileDialog(parent, title),
        save_(mode == kSave),
        ask_(replace == kAskBeforeReplacing),
        ownFile_(ownFile) {}

  // The full path chosen, as shown; when the dialog was accepted without its
  // own button (a scripted reply), the file Qt holds as selected.
  QString Chosen() const {
    if (!chosen_.isEmpty()) return chosen_;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.front();
  }
  // The same as the system names it: a name that is not UTF-8 by its bytes.
  std::string ChosenFile() const { return chosen_.isEmpty() ? files::RealPathOf(U(Chosen())) : chosenFile_; }

  // Gives the dialog its list (Qt's own model is kept under it) and, when
  // `otherNames` lists them, lets the files whose names are not UTF-8 be
  // picked there: by a click, which writes the name in the field, as Qt does
  // for its own rows, and by a double click or Enter, which chooses the file.
  void UseFileList(TOtherNames otherNames) {
    list_ = new TFileList(this, otherNames);
    setProxyModel(list_);
    if (otherNames != TOtherNames::kListed) return;
    auto* rows = Rows();
    if (rows && rows->selectionModel())
      connect(rows->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ShowPickedName(); });
    // Qt would take a row that is no file of its model for "My Computer" and
    // show that: such a row is chosen here, every other one left to Qt.
    for (const char* name : {"listView", "treeView"}) {
      auto* view = findChild<QAbstractItemView*>(QString::fromLatin1(name));
      if (view && disconnect(view, SIGNAL(activated(QModelIndex)), this, SLOT(_q_enterDirectory(QModelIndex))))
        connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& row) { Activated(row); });
    }
  }

  // Selects the row of `file` in the list when its name is not UTF-8 and it
  // is in the folder shown: the name field, which shows its name, then means
  // it, and not a file named so in UTF-8 beside it.
  void SelectOtherName(const std::string& file) {
    auto* rows = Rows();
    if (!list_ || !rows || !rows->selectionModel()) return;
    const QModelIndex folder = rows->rootIndex();
    for (int at = 0; at < list_->rowCount(folder); ++at) {
      const QModelIndex row = list_->index(at, 0, folder);
      if (list_->RealPath(row) != file) continue;
      rows->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      return;
    }
  }

 protected:
  void accept() override {
    auto* edit = NameField();
    const QString typed = edit ? edit->text() : QString();
    // A file whose name is not UTF-8 selected while the name field kept the
    // focus, so that Qt wrote no name there: Qt would take the name shown.
    if (const std::string picked = PickedFile(typed); !picked.empty()) {
      Choose(QDir::cleanPath(directory().absoluteFilePath(PickedName())), picked);
      return;
    }
    // Nothing typed, "..", or a folder clicked in the list: Qt's own handling,
    // which opens the folder.
    if (typed.isEmpty() || typed == QStringLiteral("..") || OpensClickedFolder(typed)) {
      QFileDialog::accept();
      return;
    }
    if (files::HoldsControlCharacter(U(typed))) {
      RunBox(windowTitle(),
             "Le nom " + files::ShownWithoutControls(U(typed)) +
                 " contient un caractère nul ou de contrôle : choisissez un nom sans ce caractère.",
             QMessageBox::Warning, mbOK);
      return;
    }
    QString path = TypedPath(typed);
    if ((typed.contains('*') || typed.contains('?')) && !QFileInfo::exists(path)) {
      // A folder typed before the pattern opens, for the pattern to filter it.
      const QFileInfo pattern(path);
      if (typed.contains('/') && QFileInfo(pattern.absolutePath()).isDir()) {
        setDirectory(pattern.absolutePath());
        edit->setText(pattern.fileName());
        FilterBy(pattern.fileName());
      } else {
        FilterBy(typed);
      }
      return;
    }
    if (QFileInfo(path).isDir()) {
      setDirectory(path);
      edit->clear();
      return;
    }
    if (!defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains('.'))
      path += '.' + defaultSuffix();
    const files::TRealPath real = files::FindRealPath(U(path));
    if (!real.several.empty()) {
      RunBox(windowTitle(),
             "Plusieurs fichiers s'affichent sous le nom " + real.several + " : choisissez le vôtre dans la liste.",
             QMessageBox::Warning, mbOK);
      return;
    }
    Choose(path, real.path);
  }

 private:
  // Ends the dialog on `file` (shown as `path`), once a save has asked before
  // replacing it.
  void Choose(const QString& path, const std::string& file) {
    if (save_ && ask_ && file != ownFile_ && NameTaken(file) && !MayReplace(path)) return;
    chosen_ = path;
    chosenFile_ = file;
    QDialog::accept();
  }

  // The row of the file whose name is not UTF-8 selected alone in the list;
  // else an invalid index.
  QModelIndex PickedRow() const {
    auto* rows = Rows();
    if (!list_ || !rows || !rows->selectionModel()) return {};
    const QModelIndexList selected = rows->selectionModel()->selectedRows();
    return selected.size() == 1 && list_->IsOtherName(selected.front()) ? selected.front() : QModelIndex();
  }
  QString PickedName() const { return PickedRow().data().toString(); }
  // The real path of the file picked so, when the name field shows its name
  // or none; else empty.
  std::string PickedFile(const QString& typed) const {
    const QModelIndex row = PickedRow();
    if (!row.isValid() || (!typed.isEmpty() && row.data().toString() != typed)) return {};
    return list_->RealPath(row);
  }

  // Writes the name of a file whose name is not UTF-8, selected in the list,
  // in the name field where the user is not typing, as Qt writes its own. Qt
  // is not told: it would select a file of that name in UTF-8 beside it.
  void ShowPickedName() {
    auto* edit = NameField();
    if (!edit || edit->hasFocus() || !edit->isVisible()) return;
    const QModelIndex row = PickedRow();
    if (!row.isValid()) return;
    const QSignalBlocker quiet(edit);
    edit->setText(row.data().toString());
  }

  // A row double-clicked, or Enter on it.
  void Activated(const QModelIndex& row) {
    if (!list_->IsOtherName(row)) {
      QMetaObject::invokeMethod(this, "_q_enterDirectory", Q_ARG(QModelIndex, row));
      return;
    }
    auto* rows = Rows();
    auto* edit = NameField();
    if (!rows || !edit) return;
    rows->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    {
      const QSignalBlocker quiet(edit);
      edit->setText(row.sibling(row.row(), 0).data().toString());
    }
    accept();
  }

  // Qt's list of the folder's files and its field of the name, or nullptr.
  QAbstractItemView* Rows() const { return findChild<QAbstractItemView*>(QStringLiteral("listView")); }
  QLineEdit* NameField() const { return findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

  // The text typed as a path: absolute, from the home folder ("~/"), or in the
  // folder shown.
  QString TypedPath(const QString& typed) const {
    const QString here = directory().absoluteFilePath(typed);
    if (typed == QStringLiteral("~") || (typed.startsWith(QStringLiteral("~/")) && !QFileInfo::exists(here)))
      return QDir::cleanPath(QDir::homePath() + typed.mid(1));
    return QDir::cleanPath(here);
  }

  // True when a folder is selected in the list that the name typed does not
  // name (as Qt reads it, quotes splitting): the user clicked it, and the
  // button, which then reads "Ouvrir", opens it.
  bool OpensClickedFolder(const QString& typed) const {
    auto* list = Rows();
    if (!list || !list->selectionModel()) return false;
    QStringList read;
    if (typed.contains('"')) {
      const QStringList tokens = typed.split('"');
      for (qsizetype i = 1; i < tokens.size(); i += 2) read << tokens[i];
    } else {
      read << typed;
    }
    for (QString& name : read) name = QDir::cleanPath(directory().absoluteFilePath(name));
    for (const QModelIndex& row : list->selectionModel()->selectedRows()) {
      if (list_ && list_->IsOtherName(row)) continue;  // a file, whatever else bears its name
      const QString path = QDir::cleanPath(row.data(QFileSystemModel::FilePathRole).toString());
      if (QFileInfo(path).isDir() && !read.contains(path)) return true;
    }
    return false;
  }

  // Shows only the files that `patterns` (separated by spaces or ';') match;
  // choosing an entry of the type list shows its own again.
  void FilterBy(const QString& patterns) {
    QStringList list = patterns.split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts);
    for (QFileSystemModel* model : findChildren<QFileSystemModel*>()) model->setNameFilters(list);
  }

  // True when something is there, or it cannot be told that nothing is. A
  // name too long for the file system names nothing: the save will say so.
  static bool NameTaken(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ||
           (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG);
  }

  // Asks as Qt's own dialog would: under the dialog's title, with the name
  // alone when it is in the folder shown. "&Non" is the default.
  bool MayReplace(const QString& path) const {
    const QFileInfo info(path);
    const bool here = info.absolutePath() == QDir::cleanPath(directory().absolutePath());
    const QString shown = here ? info.fileName() : path;
    return RunBox(windowTitle(), "Le fichier " + U(shown) + " existe déjà.\nVoulez-vous le remplacer ?",
                  QMessageBox::Warning, mbYes | mbNo, mbNo) == mrYes;
  }

  bool save_;
  bool ask_;
  std::string ownFile_;
  TFileList* list_ = nullptr;
  QString chosen_;
  std::string chosenFile_;
};

// Qt's own file dialog with the program's file icons and file list.
void PrepareFileDialog(TOneFileDialog& dialog, bool save, TOtherNames otherNames) {
  // Set before the event loop runs: the model takes each file's icon and type
  // when its folder's listing arrives, which is queued.
  dialog.setIconProvider(&FileIcons());
  // Qt's own dialog everywhere, so it speaks French and behaves the same on every desktop.
  QFileDialog::Options options = QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails;
  if (save) options |= QFileDialog::DontConfirmOverwrite;
  dialog.setOptions(options);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.UseFileList(otherNames);
  // Qt's labels of the folder and type lists name no buddy, so a screen reader
  // would read those lists by the choice they show: each label names its list.
  for (const auto& [label, list] : {std::pair{"lookInLabel", "lookInCombo"}, std::pair{"fileTypeLabel", "fileTypeCombo"}}) {
    auto* l = dialog.findChild<QLabel*>(QString::fromLatin1(label));
    auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(list));
    if (l && box && !l->buddy()) l->setBuddy(box);
  }
  // Qt's first sizes cut the size and type columns short, and no run keeps the
  // widths a user gave them: wide enough for their usual texts.
  dialog.resize(dialog.sizeHint().expandedTo(QSize(780, 460)));
  if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    const QFontMetrics metrics(tree->font());
    const int margin = 3 * metrics.averageCharWidth();
    QHeaderView* header = tree->header();
    header->resizeSection(0, 32 * metrics.averageCharWidth());
    header->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("999 octets")) + margin);
    header->resizeSection(2, metrics.horizontalAdvance(QStringLiteral("Code source Pascal")) + margin);
    header->resizeSection(3, metrics.horizontalAdvance(QStringLiteral("Dernière modification")) + margin);
  }
}

// The print dialog's browse button, as Qt's does it but through a file dialog
// with the program's file icons: the chosen file becomes the output file.
void BrowseOutputFile(QWidget& printDialog) {
  auto* edit = printDialog.findChild<QLineEdit*>(QStringLiteral("filename"));
  if (!edit) return;
  // The print dialog itself asks before it writes over an existing file.
  TOneFileDialog dialog(&printDialog, QCoreApplication::translate("QPrintDialog", "Print To File ..."),
                        TOneFileDialog::kSave, TOneFileDialog::kReplaceSilently);
  // The print dialog's field holds a name as text: a file whose name is not
  // UTF-8 could not be named there by its bytes, so none is listed.
  PrepareFileDialog(dialog, true, TOtherNames::kLeftOut);
  const QString current = edit->text();
  if (!current.isEmpty()) dialog.selectFile(current);
  if (ExecModal(dialog) != QDialog::Accepted) return;
  const QString chosen = dialog.Chosen();
  if (chosen.isEmpty()) return;
  edit->setText(QDir::toNativeSeparators(chosen));
  // The file belongs to the print-to-file entry, the last of the printer list.
  if (auto* printers = printDialog.findChild<QComboBox*>(QStringLiteral("printers")))
    printers->setCurrentIndex(printers->count() - 1);
}

}  // namespace

std::string StartFolder(const std::string& programDir) {
  // Installed, the program sits in a system folder where a first save would fail.
  if (!programDir.empty() && ::access(programDir.c_str(), W_OK | X_OK) == 0) return programDir;
  return UserDocumentsFolder();
}

QAbstractFileIconProvider& FileIcons() {
  // Never destroyed: dialogs hold a plain pointer to it until Qt goes.
  static auto* icons = new TNameOnlyIcons;
  return *icons;
}

void UseFileIcons(QWidget& dialog) {
  for (QFileSystemModel* model : dialog.findChildren<QFileSystemModel*>())
    model->setIconProvider(&FileIcons());
  if (auto* browse = dialog.findChild<QAbstractButton*>(QStringLiteral("fileBrowser"))) {
    QObject::disconnect(browse, &QAbstractButton::clicked, nullptr, nullptr);
    QWidget* host = &dialog;
    QObject::connect(browse, &QAbstractButton::clicked, host, [host] { BrowseOutputFile(*host); });
  }
}

void KeepNoDialogState() {
  // A folder under /dev/null can never be created (ENOTDIR, even for root), so
  // Qt neither reads nor writes its settings, and a run that is killed leaves
  // nothing behind either. Qt fails there silently: the dialogs only forget
  // their history.
  const QString nowhere = QStringLiteral("/dev/null/scrivora");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext) {
  return MessageDlg(text, type, buttons, helpContext, TMsgDlgBtn{});
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int /*helpContext*/, TMsgDlgBtn defaultButton) {
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type) {
    case TMsgDlgType::mtWarning: caption = "Avertissement"; icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: caption = "Erreur"; icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: caption = "Information"; icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: caption = "Confirmation"; icon = QMessageBox::Question; break;
    case TMsgDlgType::mtCustom: caption = Q(ProgramFileName()); break;
  }
  return RunBox(caption, text, icon, buttons, defaultButton);
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
  RunBox(Q(caption), text, QMessageBox::Critical, mbOK);
}

void TFileDialog::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TFileDialog> table{
      SCRIVORA_TFILEDIALOG(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!table.Apply(*this, property, value)) TComponent::SetProperty(property, value);
}

bool TFileDialog::Run(bool save, const std::string& ownFile) {
  TOneFileDialog dialog(DialogParent(), Q(Title), save ? TOneFileDialog::kSave : TOneFileDialog::kOpen,
                        TOneFileDialog::kAskBeforeReplacing, ownFile);
  PrepareFileDialog(dialog, save, TOtherNames::kListed);
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(Q(DefaultExt));
  // Each entry is shown as its description; the pattern after it is what Qt
  // filters with ("*.*" means every file, as on the systems the texts come from).
  QStringList filters;
  QStringList parts = Q(Filter).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    pattern.replace("*.*", "*");
    pattern.replace(';', ' ');
    filters << parts[i] + " (" + pattern + ")";
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.front());
  }
  if (!InitialDir.empty()) dialog.setDirectory(Q(InitialDir));
  // A pattern ("*.pas") shows in the name field as typed there.
  if (!FileName.empty()) {
    dialog.selectFile(Q(FileName));
    dialog.SelectOtherName(FileName);
  }
  if (ExecModal(dialog) != QDialog::Accepted) return false;
  std::string path = dialog.ChosenFile();
  if (path.empty()) return false;
  // The default extension is for a name typed without one: an existing file
  // without extension opens as it is.
  const std::string extension = "." + DefaultExt;
  struct stat status {};
  if (!save && !DefaultExt.empty() && path.ends_with(extension) && ::stat(path.c_str(), &status) != 0) {
    const std::string bare = files::RealPathOf(path.substr(0, path.size() - extension.size()));
    if (::stat(bare.c_str(), &status) == 0 && S_ISREG(status.st_mode)) path = bare;
  }
  FileName = path;
  return true;
}

}  // namespace platform
