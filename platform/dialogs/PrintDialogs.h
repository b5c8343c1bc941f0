#pragma once
// The print dialog and the printer set-up dialog: Qt's print dialog on a copy of
// the selected printer, whose choice becomes the selected printer once confirmed.
#include "platform/widgets/Component.h"

namespace platform {

// Confirms a print: the printer and its settings, the number of copies and
// collation (remembered from one run to the next). The whole text is the only
// range offered; printing to a PDF file is one of the printers.
class TPrintDialog : public TComponent {
 public:
  explicit TPrintDialog(TOwnerForm* owner);

  // Runs the dialog on the selected printer; true when confirmed, the printer
  // chosen then being the selected printer. Throws EError("Impression en cours"),
  // changing nothing, when confirmed while a job is open.
  bool Execute();
  int Copies() const { return copies_; }
  bool Collate() const { return collate_; }

 private:
  int copies_ = 1;
  bool collate_ = true;
};

// Chooses the printer and its settings (paper, orientation...) without printing.
class TPrinterSetupDialog : public TComponent {
 public:
  explicit TPrinterSetupDialog(TOwnerForm* owner);

  // Runs the dialog on the selected printer; true when confirmed, the printer
  // chosen then being the selected printer. Throws EError("Impression en cours"),
  // changing nothing, when confirmed while a job is open.
  bool Execute();
};

}  // namespace platform
