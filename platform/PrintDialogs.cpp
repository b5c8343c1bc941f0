#include "PrintDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "Error.h"
#include "Modal.h"
#include "Printer.h"

namespace platform {
namespace {
const char* const kPrinting = "Impression en cours";

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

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

// Runs a print dialog on a copy of the selected printer, so that a refused
// confirmation leaves the selected printer as it was; returns true when confirmed.
bool RunOnCopy(QPrintDialog& dialog, QPrinter& copy) {
  TQtDialogsOnly qtDialogs;
  if (ExecModal(dialog) != QDialog::Accepted) return false;
  if (Printer().Printing()) throw EError(kPrinting);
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
  QPrintDialog dialog(&copy, DialogParent());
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
  QPrintDialog dialog(&copy, DialogParent());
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
