// Program entry: the title, the two forms, the message loop.
#include <QApplication>
#include <QIcon>

#include "config/Config.h"
#include "edit/Edit.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  QApplication::setDesktopFileName("scrivora");
  QApplication::setWindowIcon(QIcon(":/scrivora.ico"));
  platform::TApplication::Initialize();

  platform::TApplication& application = platform::Application();
  application.SetTitle("Scrivora");
  bool started = application.Guard([&] {
    application.CreateForm(FrmEdit);
    application.CreateForm(FrmConfig);
  });
  if (started) application.Run();
  // The forms go while Qt is still there.
  application.DestroyForms();
  return started ? 0 : 1;
}
