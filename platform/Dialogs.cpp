/*
 * Shows message boxes and file dialogs through Qt with French captions. MessageDlg and
 * ShowErrorBox both end in RunBox, which builds its buttons from the kButtons table and turns the
 * one clicked back into a modal result; ResultOfButton reads the same table. TFileDialog takes its
 * settings by property name, and Run applies them to a fresh dialog, writing FileName only when a
 * path was accepted. Both kinds of dialog take DialogParent() as parent and run through ExecModal.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStringList>

#include <array>

#include "Application.h"
#include "Error.h"
#include "Form.h"
#include "Modal.h"
#include "QtText.h"

namespace platform {
namespace {

struct ButtonInfo {
  TMsgDlgBtn button;
  const char* caption;
  TModalResult result;
  QMessageBox::ButtonRole role;
};

// The order matters: RunBox adds buttons in this order and makes the first one the default, so
// Yes, No and Cancel together open on Yes.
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
    // The available geometry leaves out panels and docks, so the box is centred in what remains of
    // the screen.
    if (QScreen* screen = this->screen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }
};

TModalResult RunBox(const QString& caption, const std::string& text, QMessageBox::Icon icon,
                    TMsgDlgButtons buttons) {
  ScreenCentredBox box(DialogParent());
  box.setWindowTitle(caption);
  box.setTextFormat(Qt::PlainText);  // the text may hold what a user typed: never markup
  QString body = Q(text);
  // Pairs go first: were lone CRs replaced before them, each CR LF would become two line breaks.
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
    if (added.empty()) box.setDefaultButton(b);
    if (info.button == mbCancel) cancel = b;
    if (info.button == mbNo) no = b;
    added.emplace_back(b, info.result);
  }
  // Escape and the window's close button need a button to stand for: Cancel if there is one, else
  // the only button, else No. With Yes and No, Escape therefore answers mrNo; with OK alone it
  // answers mrOk.
  if (cancel) box.setEscapeButton(cancel);
  else if (added.size() == 1) box.setEscapeButton(added.front().first);
  else if (no) box.setEscapeButton(no);
  int code = ExecModal(box);
  // The clicked button is looked up before the code is considered, because for buttons added this
  // way Qt's return code is an opaque value.
  if (QAbstractButton* clicked = box.clickedButton()) {
    for (auto& [b, result] : added)
      if (b == clicked) return result;
  }
  // A scripted reply answers with the result itself.
  if (code >= mrOk && code <= mrHelp) return static_cast<TModalResult>(code);
  // Neither a click nor a usable code: the answer is Cancel only if that button was offered.
  return cancel ? mrCancel : mrNone;
}

}  // namespace

TModalResult ResultOfButton(TMsgDlgBtn button) {
  for (const ButtonInfo& info : kButtons)
    if (info.button == button) return info.result;
  return mrNone;
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int /*helpContext*/) {
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type) {
    case TMsgDlgType::mtWarning: caption = "Avertissement"; icon = QMessageBox::Warning; break;
    case TMsgDlgType::mtError: caption = "Erreur"; icon = QMessageBox::Critical; break;
    case TMsgDlgType::mtInformation: caption = "Information"; icon = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: caption = "Confirmation"; icon = QMessageBox::Question; break;
    case TMsgDlgType::mtCustom: caption = Q(ProgramFileName()); break;
  }
  return RunBox(caption, text, icon, buttons);
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
  RunBox(Q(caption), text, QMessageBox::Critical, mbOK);
}

void TFileDialog::SetProperty(const std::string& property, const TValue& value) {
  if (property == "Title") Title = value.AsString();
  else if (property == "DefaultExt") DefaultExt = value.AsString();
  else if (property == "FileName") FileName = value.AsString();
  else if (property == "InitialDir") InitialDir = value.AsString();
  else if (property == "Filter") Filter = value.AsString();
  else if (property == "Options") {
    // Items can only switch an option on; an unknown one raises an error, after those before it in
    // the set have taken effect.
    if (value.kind != TValue::Kind::Set) throw EError("Ensemble attendu");
    for (const std::string& item : value.items) {
      if (item == "ofHideReadOnly") HideReadOnly = true;
      else throw EError("Option inconnue : " + item);
    }
  } else TComponent::SetProperty(property, value);
}

// Returns false, with FileName untouched, when the dialog is cancelled or gives no path.
bool TFileDialog::Run(bool save) {
  QFileDialog dialog(DialogParent(), Q(Title));
  // Qt's own dialog everywhere, so it speaks French and behaves the same on every desktop.
  QFileDialog::Options options = QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails;
  // When saving, Qt's own overwrite question is switched off, so true may come back with the path
  // of an existing file.
  if (save) options |= QFileDialog::DontConfirmOverwrite;
  dialog.setOptions(options);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(Q(DefaultExt));
  // Each entry is shown as its description; the pattern after it is what Qt
  // filters with ("*.*" means every file, as on the systems the texts come from).
  QStringList filters;
  // Descriptions and patterns alternate: "Textes|*.txt;*.asc|Tous|*.*" gives "Textes (*.txt
  // *.asc)" and "Tous (*)". A last part without a partner is ignored.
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
  QString name = Q(FileName);
  // A name holding "*" is a pattern rather than a file, so it is not preselected.
  if (!name.isEmpty() && !name.contains('*')) dialog.selectFile(name);
  if (ExecModal(dialog) != QDialog::Accepted) return false;
  QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
  QString path = chosen.front();
  // The default extension is for a name typed without one: an existing file
  // without extension opens as it is.
  if (!save && !DefaultExt.empty() && !QFileInfo::exists(path)) {
    // With "txt" as extension, "notes.txt" has 9 characters and 9 - 1 - 3 leaves "notes", taken
    // only if that file exists while "notes.txt" does not.
    QString bare = path.left(path.size() - 1 - Q(DefaultExt).size());
    if (path.endsWith("." + Q(DefaultExt)) && QFileInfo(bare).isFile()) path = bare;
  }
  FileName = U(path);
  return true;
}

}  // namespace platform
