// A run that goes through every dialog leaves the user's home as it found it:
// Qt's file dialog keeps its recent places and view state in its own settings,
// which must not outlive the run. CTest gives this test a private, empty HOME.
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

#include "EditFixture.h"
#include "platform/FontDialog.h"
#include "platform/PrintDialogs.h"

using namespace platform;

namespace {

QStringList Contents(const QString& dir) {
  QStringList found;
  QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << it.next();
  return found;
}

// Types `name` into the file dialog on screen and confirms it.
void ChooseInFileDialog(const QString& name) {
  WhenModal([name](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
    QMetaObject::invokeMethod(dialog, "accept");
  });
}

void RejectDialog() {
  WhenModal([](QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  });
}

TEST(NoStoredState, EveryDialogLeavesTheHomeUnchanged) {
  const char* env = std::getenv("HOME");
  ASSERT_TRUE(env && QString(env).endsWith("private-home")) << "run through CTest";
  const QString home = QString::fromLocal8Bit(env);
  QDir(home).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(home));
  QTemporaryDir work;
  const QString saved = work.path() + "/texte.pas";

  TApplication::Initialize();
  {
    TSaveDialog save(nullptr);
    save.InitialDir = U(work.path()) + "/";
    ChooseInFileDialog(saved);
    EXPECT_TRUE(save.Execute());
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  {
    TOpenDialog open(nullptr);
    open.InitialDir = U(work.path()) + "/";
    ChooseInFileDialog(saved);
    EXPECT_TRUE(open.Execute());
  }
  {
    TPrintDialog print(nullptr);
    RejectDialog();
    print.Execute();
    TPrinterSetupDialog setup(nullptr);
    RejectDialog();
    setup.Execute();
    TFontDialog font(nullptr);
    RejectDialog();
    font.Execute();
    WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->done(mrOk); });
    MessageDlg("Fin", TMsgDlgType::mtInformation, mbOK, 0);
  }
  QApplication::processEvents();

  // Qt's settings live elsewhere for the run, and the home holds nothing new.
  EXPECT_FALSE(QSettings(QSettings::UserScope, "QtProject").fileName().startsWith(home));
  EXPECT_EQ(Contents(home).join("\n").toStdString(), "");
}

}  // namespace
