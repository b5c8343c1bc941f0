#include "PrintDialogs.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "Dialogs.h"
#include "Modal.h"
#include "Printer.h"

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

// Gives French texts to the two-sided printing choices, which Qt's French
// translation lacks; a text that a translation did give is kept.
void TranslateDuplexChoices(QWidget& dialog) {
  struct TText {
    const char* name;
    const char* english;
    const char* french;
  };
  static const TText kTexts[] = {{"duplex", "Double Sided Printing", "Impression recto verso"},
                                 {"noDuplex", "Off", "Désactivée"},
                                 {"duplexLong", "Long side binding", "Reliure bord long"},
                                 {"duplexShort", "Short side binding", "Reliure bord court"}};
  for (const TText& t : kTexts) {
    const QString name = QString::fromLatin1(t.name);
    const QString english = QString::fromLatin1(t.english);
    if (auto* group = dialog.findChild<QGroupBox*>(name); group && group->title() == english)
      group->setTitle(QString::fromUtf8(t.french));
    if (auto* button = dialog.findChild<QAbstractButton*>(name); button && button->text() == english)
      button->setText(QString::fromUtf8(t.french));
  }
}

// Qt's print dialog on a copy of the selected printer, opening on that printer
// and offering the whole text as its only range.
class TQtPrintDialog : public QPrintDialog {
 public:
  explicit TQtPrintDialog(QPrinter& copy) : QPrintDialog(&copy, DialogParent()) {
    // Built on a PDF printer while a print queue exists, Qt's dialog switches its
    // printer to the system's default queue: put the selected printer back.
    Printer().SaveSettings(copy);
    TranslateDuplexChoices(*this);
    UseFileIcons(*this);
  }

  void setVisible(bool visible) override {
    QPrintDialog::setVisible(visible);
    // Qt shows its page range and page set choices whenever it is built with a
    // print server, whatever the options say; the listing is always whole.
    if (visible)
      if (auto* range = findChild<QWidget*>(QStringLiteral("gbPrintRange"))) range->hide();
  }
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

TPrintDialog::TPrintDialog(TForm* owner) : TComponent(owner) {}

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

TPrinterSetupDialog::TPrinterSetupDialog(TForm* owner) : TComponent(owner) {}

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
