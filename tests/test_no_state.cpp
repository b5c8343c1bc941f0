// A run that goes through every dialog leaves the user's home as it found it:
// Qt's file dialog keeps its recent places and view state in its own settings,
// which must not outlive the run. CTest gives this test a private, empty HOME.
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "EditFixture.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/dialogs/PrintDialogs.h"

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

// Run again as a child of the test below: a file dialog accepted (Qt stores its
// state as it closes), then a second one left open until the child is killed.
constexpr char kChildVariable[] = "SCRIVORA_KILLED_CHILD";

void RunUntilKilled(const QString& work) {
  TApplication::Initialize();
  {
    TOpenDialog open(nullptr);
    open.InitialDir = U(work) + "/";
    ChooseInFileDialog(work + "/texte.pas");
    open.Execute();
  }
  WhenModal([](QWidget*) {
    std::puts("second dialog open");
    std::fflush(stdout);
  });
  TOpenDialog open(nullptr);
  open.InitialDir = U(work) + "/";
  open.Execute();
}

TEST(NoStoredState, AKilledRunLeavesNothingOnDisk) {
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    RunUntilKilled(qEnvironmentVariable(kChildVariable));
    return;
  }
  QTemporaryDir work;
  QFile(work.path() + "/texte.pas").open(QIODevice::WriteOnly);
  const QString home = work.path() + "/home", temp = work.path() + "/tmp";
  ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(temp));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVariable, work.path());
  env.insert("HOME", home);
  env.insert("TMPDIR", temp);
  env.insert("XDG_RUNTIME_DIR", work.path());  // else Qt makes one in TMPDIR
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) env.remove(name);
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=NoStoredState.AKilledRunLeavesNothingOnDisk"});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray output;
  for (int wait = 0; wait < 300 && !output.contains("second dialog open") &&
                     child.state() == QProcess::Running; ++wait) {
    child.waitForReadyRead(100);
    output += child.readAllStandardOutput();
  }
  ASSERT_TRUE(output.contains("second dialog open") && child.state() == QProcess::Running)
      << "the second dialog never opened";
  child.kill();
  ASSERT_TRUE(child.waitForFinished());
  EXPECT_EQ(Contents(temp).join("\n").toStdString(), "");
  EXPECT_EQ(Contents(home).join("\n").toStdString(), "");
}

}  // namespace
