#pragma once
// Message boxes and the file dialogs, in French, each run modally through the
// seam of Modal.h.
#include <cstdint>
#include <string>

#include "platform/widgets/Component.h"

class QAbstractFileIconProvider;
class QMessageBox;
class QWidget;

namespace platform {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons of a message box, one bit each, shown in the order of their bits.
enum TMsgDlgBtn : std::uint16_t {
  mbYes = 1 << 0,
  mbNo = 1 << 1,
  mbOK = 1 << 2,
  mbCancel = 1 << 3,
  mbAbort = 1 << 4,
  mbRetry = 1 << 5,
  mbIgnore = 1 << 6,
  mbAll = 1 << 7,
  mbHelp = 1 << 8,
};
using TMsgDlgButtons = std::uint16_t;

// What a modal dialog or message box answered.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
  mrHelp = 9,
};

// Shows a modal message box: caption by type ("Avertissement", "Erreur",
// "Information", "Confirmation"; a custom box has no icon and the program
// file's name as caption). A CR alone breaks a line. The first button is the
// default; Escape answers "&Annuler", or the only button, or "&Non".
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext);
// The same with `defaultButton`, one of `buttons`, as the default: a question
// whose "&Oui" writes over something takes "&Non" as its default.
TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                        int helpContext, TMsgDlgBtn defaultButton);

// The application's standard error box: the caption given, a stop icon, one
// "&OK" button.
void ShowErrorBox(const std::string& caption, const std::string& text);

// Common settings of the open and save dialogs.
class TFileDialog : public TComponent {
 public:
  using TComponent::TComponent;

  std::string Title;
  std::string DefaultExt;
  std::string FileName;
  std::string InitialDir;
  std::string Filter;  // "Description|pattern|Description|pattern"

  // Title, DefaultExt, FileName, InitialDir, Filter; Options takes
  // ofHideReadOnly, which changes nothing: no read-only box is ever shown.
  void SetProperty(const std::string& property, const TValue& value) override;

 protected:
  // Runs the dialog; on confirmation stores the chosen full path in FileName,
  // in the bytes the system holds: a file whose name is not UTF-8 is listed,
  // and typed, as its name reads in Windows-1252, and picked in the list (a
  // click and the button, a double click, Enter) it is that file, whatever
  // else shows alike. Typed, a name of a file in UTF-8 wins; one that several
  // such files show as is refused, saying so, as is a name holding a NUL or a
  // control character, the dialog staying open.
  // The name typed is taken as written, double quotes included; a pattern typed
  // there ("*.dpr") filters the list. A FileName holding a pattern shows it in
  // the name field. A save asks before replacing an existing file but `ownFile`.
  bool Run(bool save, const std::string& ownFile = std::string());
};

class TOpenDialog : public TFileDialog {
 public:
  using TFileDialog::TFileDialog;
  // Accepts a name that does not exist: the load reports it.
  bool Execute() { return Run(false); }
};

class TSaveDialog : public TFileDialog {
 public:
  using TFileDialog::TFileDialog;
  // The file the document already is: chosen again, it is replaced without a
  // question here, the caller knowing whether another program changed it.
  std::string OwnFile;
  // Asks before it replaces any other existing file ("Le fichier NAME existe
  // déjà.", "&Non" the default and Escape): on "&Non" the dialog stays open.
  bool Execute() { return Run(true, OwnFile); }
};

// The folder the file dialogs start in: `programDir` when the user may write
// there (a build folder, a copy in the home); otherwise the user's Documents
// folder when it exists, else the home folder. Always ends with '/'.
std::string StartFolder(const std::string& programDir);

// The icons and type names of every file dialog and file completer: chosen by a
// file's name and kind alone, never by reading it (a read of a device or of
// /proc may block for good), with the type names in French ("Dossier",
// "Code source Pascal", "Fichier dpr"). One instance for the whole run.
QAbstractFileIconProvider& FileIcons();

// Gives a dialog built by Qt (the print dialog) the file icons above on every
// file model it holds, and routes its output file's browse button through a file
// dialog that has them too.
void UseFileIcons(QWidget& dialog);

// Points Qt's user settings (where its file dialog keeps recent places, last
// folder and view state) at a folder that cannot exist, so that nothing is read
// or kept on disk, however the run ends. Call before the first dialog.
void KeepNoDialogState();

}  // namespace platform
