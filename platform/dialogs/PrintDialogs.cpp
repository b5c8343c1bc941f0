#include "platform/dialogs/PrintDialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include "platform/dialogs/Dialogs.h"
#include "platform/files/FileError.h"
#include "platform/files/SaveStrategies.h"
#include "platform/dialogs/Modal.h"
#include "platform/printer/Printer.h"
#include "platform/widgets/QtText.h"

namespace platform {
namespace {
// Qt's own dialogs for the whole run of a print dialog, the file chooser of its
// PDF output included, so no desktop's native dialog replaces them.
class TQtDialogsOnly {
 public:
  TQtDialogsOnly() : was_(QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs)) {
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
  }
  ~TQtDialogsOnly() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, was_); }

 private:
  bool was_;
};

// Gives `window`'s title and the tabs in it the French text where Qt left `english`.
void TranslateTitleAndTabs(QWidget& window, const QString& english, const QString& french) {
  if (window.windowTitle() == english) window.setWindowTitle(french);
  for (auto* tabs : window.findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == english) tabs->setTabText(i, french);
}

// Gives the group box or button called `name` the French text where Qt left `english`.
void TranslateNamed(QWidget& window, const QString& name, const QString& english, const QString& french) {
  if (auto* group = window.findChild<QGroupBox*>(name); group && group->title() == english)
    group->setTitle(french);
  if (auto* button = window.findChild<QAbstractButton*>(name); button && button->text() == english)
    button->setText(french);
}

// Gives French texts to what Qt's French translation leaves in English in its
// print dialog and the "Propriétés" window it opens: the two-sided printing
// choices (found by name), that window's title and its tab of advanced options.
// A text that a translation did give is kept.
void TranslateQtTexts(QWidget& window) {
  struct TText {
    const char* name;  // of the group box or button; null for a title or tab
    const char* english;
    const char* french;
  };
  static const TText kTexts[] = {{"duplex", "Double Sided Printing", "Impression recto verso"},
                                 {"noDuplex", "Off", "Désactivée"},
                                 {"duplexLong", "Long side binding", "Reliure bord long"},
                                 {"duplexShort", "Short side binding", "Reliure bord court"},
                                 {nullptr, "Printer Properties", "Propriétés de l'imprimante"},
                                 {nullptr, "Advanced", "Avancé"}};
  for (const TText& t : kTexts) {
    const QString english = QString::fromLatin1(t.english);
    const QString french = QString::fromUtf8(t.french);
    if (t.name) TranslateNamed(window, QString::fromLatin1(t.name), english, french);
    else TranslateTitleAndTabs(window, english, french);
  }
}

// The listing always uses the device's own minimum margins: the "Propriétés"
// window shows them, without offering to change them.
void FreezeMargins(QWidget& window) {
  for (const char* name : {"topMargin", "leftMargin", "rightMargin", "bottomMargin"})
    if (auto* margin = window.findChild<QWidget*>(QString::fromLatin1(name))) margin->setEnabled(false);
}

// Adjusts each window of a print dialog as it is shown: Qt builds its
// "Propriétés" window anew for each printer chosen, after the dialog is shown.
class TQtWindowAdjuster : public QObject {
 public:
  explicit TQtWindowAdjuster(QWidget& dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~TQtWindowAdjuster() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && Within(widget)) {
        TranslateQtTexts(*widget);
        FreezeMargins(*widget);
      }
    }
    return false;
  }

 private:
  // The dialog or a window it owns (QWidget::isAncestorOf stops at windows).
  bool Within(const QObject* object) const {
    for (; object; object = object->parent())
      if (object == &dialog_) return true;
    return false;
  }

  QWidget& dialog_;
};

// Qt's print dialog on a copy of the selected printer, opening on that printer
// and offering the whole text as its only range.
class TQtPrintDialog : public QPrintDialog {
 public:
  explicit TQtPrintDialog(QPrinter& copy) : QPrintDialog(&copy, DialogParent()) {
    // Built on a PDF printer while a print queue exists, Qt's dialog switches its
    // printer to the system's default queue: put the selected printer back.
    Printer().SaveSettings(copy);
    TranslateQtTexts(*this);
    UseFileIcons(*this);
    // Its caption "..." says nothing to a screen reader.
    if (auto* browse = findChild<QWidget*>(QStringLiteral("fileBrowser")))
      browse->setAccessibleName(QStringLiteral("Choisir le fichier de sortie"));
    // Qt proposes a print.pdf of its own when the dialog opens on a print queue;
    // switching to a file should offer the file this run last used.
    if (copy.outputFormat() != QPrinter::PdfFormat)
      if (auto* file = findChild<QLineEdit*>(QStringLiteral("filename")))
        file->setText(Q(Printer().LastOutputFileName()));
    CheckOutputFirst();
  }

  void setVisible(bool visible) override {
    QPrintDialog::setVisible(visible);
    // Qt shows its page range and page set choices whenever it is built with a
    // print server, whatever the options say; the listing is always whole.
    if (!visible) return;
    if (auto* range = findChild<QWidget*>(QStringLiteral("gbPrintRange"))) range->hide();
    // Tab enters a button box through its focus proxy, its first button: when
    // that one is hidden (the set-up dialog's "Options >>"), focus cannot go
    // there and Tab stops at the control before the box. The box itself then
    // takes no focus, and Tab goes on to the buttons shown.
    for (auto* box : findChildren<QDialogButtonBox*>())
      if (QWidget* proxy = box->focusProxy(); proxy && !proxy->isVisibleTo(this)) box->setFocusProxy(nullptr);
  }

 private:
  // Qt's own check of the output file, which its confirming button runs before
  // accept(), opens the file to append: on a FIFO that waits for ever. The
  // file layer's check comes first, opening nothing; a file that may not be
  // written is refused there, naming it and the cause, the dialog staying open.
  void CheckOutputFirst() {
    auto* buttons = findChild<QDialogButtonBox*>();
    if (!buttons) return;
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, this, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] {
      if (!OutputMayBeWritten()) return;
      if (!QMetaObject::invokeMethod(this, "_q_checkFields")) accept();
    });
  }

  // True unless the dialog prints to a file that may not be written, which it
  // then says.
  bool OutputMayBeWritten() {
    auto* printers = findChild<QComboBox*>(QStringLiteral("printers"));
    auto* file = findChild<QLineEdit*>(QStringLiteral("filename"));
    // The print-to-file entry is the last of the printer list.
    if (!printers || !file || printers->currentIndex() != printers->count() - 1) return true;
    try {
      files::PrepareWrite(U(file->text()));
      return true;
    } catch (const files::EFileError& failure) {
      MessageDlg(files::CannotCreateMessage(failure) + ".", TMsgDlgType::mtError, mbOK, 0);
      return false;
    }
  }

  TQtWindowAdjuster adjuster_{*this};
};

// Runs a print dialog on a copy of the selected printer, so that a refused
// confirmation leaves the selected printer as it was; returns true when confirmed.
// A confirmation while a job is open throws from LoadSettings, changing nothing.
bool RunOnCopy(QPrintDialog& dialog, QPrinter& copy) {
  TQtDialogsOnly qtDialogs;
  if (ExecModal(dialog) != QDialog::Accepted) return false;
  Printer().LoadSettings(copy);
  return true;
}
}  // namespace

TPrintDialog::TPrintDialog(TOwnerForm* owner) : TComponent(owner) {}

bool TPrintDialog::Execute() {
  QPrinter copy(QPrinter::HighResolution);
  Printer().SaveSettings(copy);
  copy.setCopyCount(copies_);
  copy.setCollateCopies(collate_);
  TQtPrintDialog dialog(copy);
  // The dialog reads them from its printer whenever it changes printer.
  copy.setCopyCount(copies_);
  copy.setCollateCopies(collate_);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                    QAbstractPrintDialog::PrintShowPageSize);
  dialog.setPrintRange(QAbstractPrintDialog::AllPages);
  if (!RunOnCopy(dialog, copy)) return false;
  copies_ = copy.copyCount() < 1 ? 1 : copy.copyCount();
  collate_ = copy.collateCopies();
  return true;
}

TPrinterSetupDialog::TPrinterSetupDialog(TOwnerForm* owner) : TComponent(owner) {}

bool TPrinterSetupDialog::Execute() {
  QPrinter copy(QPrinter::HighResolution);
  Printer().SaveSettings(copy);
  TQtPrintDialog dialog(copy);
  dialog.setWindowTitle(QStringLiteral("Configuration de l'impression"));
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  // Set-up only: the printer and its properties; copies belong to the print dialog.
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    for (QAbstractButton* button : buttons->buttons()) {
      const QDialogButtonBox::ButtonRole role = buttons->buttonRole(button);
      if (role == QDialogButtonBox::AcceptRole) button->setText(QStringLiteral("OK"));
      else if (role != QDialogButtonBox::RejectRole) button->hide();
    }
  }
  return RunOnCopy(dialog, copy);
}

}  // namespace platform
