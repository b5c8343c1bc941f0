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
  if (!application.Guard([&] {
        application.CreateForm(FrmEdit);
        application.CreateForm(FrmConfig);
      }))
    return 1;
  application.Run();
  application.DestroyForms();
  return 0;
}
