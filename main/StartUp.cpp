#include "StartUp.h"

#include <QApplication>
#include <QIcon>

#include "config/Config.h"
#include "edit/Edit.h"
#include "edit/Rescue.h"
#include "platform/forms/Application.h"

int RunScrivora() {
  QApplication::setDesktopFileName("scrivora");
  // The form's 32 x 32 picture, and the icon theme's drawings for the sizes a
  // window shows (the desktop takes larger ones from the theme).
  QIcon icon(":/scrivora.ico");
  for (int size : {16, 22, 24, 48, 64})
    icon.addFile(QString(":/icons/hicolor/%1x%1/apps/scrivora.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);
  platform::TApplication::Initialize();

  platform::TApplication& application = platform::Application();
  application.SetTitle("Scrivora");
  bool started = application.Guard([&] {
    application.CreateForm(FrmEdit);
    application.CreateForm(FrmConfig);
  });
  if (started) {
    // Should the program end without asking (its display gone), the text stays.
    ArmRescue();
    application.Run();
  }
  // The forms go while Qt is still there.
  application.DestroyForms();
  return started ? 0 : 1;
}
