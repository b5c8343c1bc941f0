// Opens the program's dialogs one after the other over its main window, on
// whatever platform Qt was given (Wayland, for tests/wayland.sh, which reads
// what went to the compositor), and closes each fixed-size one through the
// close button of its own title bar. Prints one line per dialog:
// "CAPTION: closed by its bar" or "CAPTION: closed".
//   wayland_probe
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <string>

#include "config/Config.h"
#include "edit/Edit.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/forms/Application.h"

using namespace platform;

namespace {

// Closes the modal dialog on top once it shows: through its title bar's close
// button when it has one, else by rejecting it.
void CloseModalWhenShown() {
  QTimer::singleShot(300, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return CloseModalWhenShown();
    const std::string caption = dialog->windowTitle().toStdString();
    if (auto* close = dialog->findChild<QToolButton*>("CloseButton")) {
      close->click();
      std::printf("%s: closed by its bar\n", caption.c_str());
    } else {
      dialog->reject();
      std::printf("%s: closed\n", caption.c_str());
    }
    std::fflush(stdout);
  });
}

// Shows a modeless dialog for a while, then closes it.
void ShowModeless(TFindDialog& dialog, const std::function<void()>& next) {
  dialog.Execute();
  QTimer::singleShot(300, [&dialog, next] {
    std::printf("%s: closed\n", dialog.Dialog()->windowTitle().toStdString().c_str());
    dialog.CloseDialog();
    next();
  });
}

}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setDesktopFileName("scrivora");
  TApplication::Initialize();
  TApplication& application = Application();
  application.SetTitle("Scrivora");
  if (!application.Guard([&] {
        application.CreateForm(FrmEdit);
        application.CreateForm(FrmConfig);
      }))
    return 1;
  QTimer::singleShot(500, [] {
    CloseModalWhenShown();
    MessageDlg("Une question ?", TMsgDlgType::mtConfirmation, mbYes | mbNo, 0);
    CloseModalWhenShown();
    FrmEdit->CmdConfig->Click();
    CloseModalWhenShown();
    FrmEdit->CmdOuvrir->Click();
    ShowModeless(*FrmEdit->FindDialog, [] {
      ShowModeless(*FrmEdit->ReplaceDialog, [] { Application().Terminate(); });
    });
  });
  application.Run();
  application.DestroyForms();
  return 0;
}
