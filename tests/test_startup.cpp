// The program's start and end: its own start-up sequence as main() runs it,
// the signals that ask it to end, and what it takes for a session bus.
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "main/StartUp.h"
#include "platform/forms/QtStart.h"

using namespace platform;

namespace {

// Runs the event loop until `done` holds, for at most two seconds.
bool RunUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// Answers the next modal dialog with `result` after noting its title.
void Answer(std::vector<std::string>& seen, int result, std::function<void()> inside = {}) {
  PushModalAnswer([&seen, result, inside](QDialog& dialog) {
    seen.push_back(dialog.windowTitle().toStdString());
    if (inside) inside();
    return result;
  });
}

// Each command that opens a dialog, used once from the running message loop;
// every modal dialog is answered through the modal seam.
TEST(StartUp, EveryCommandOpensItsDialogFromTheRunningProgram) {
  RequireScriptedModals(true);
  std::vector<std::string> seen;
  bool findShown = false, replaceShown = false, closeRefused = false;
  QTimer::singleShot(0, [&] {
    TFrmEdit& f = *FrmEdit;
    Answer(seen, QDialog::Rejected);
    f.CmdOuvrir->Click();
    Answer(seen, QDialog::Rejected);
    f.MnuEnregSous->Action()->trigger();
    Answer(seen, QDialog::Rejected);
    f.CmdImprime->Click();
    // The configuration dialog opens its three own dialogs while it is shown.
    Answer(seen, mrCancel, [&] {
      FrmConfig->CmdSetup->Click();
      FrmConfig->CmdEFont->Click();
      FrmConfig->CmdPFont->Click();
    });
    Answer(seen, QDialog::Rejected);
    Answer(seen, QDialog::Rejected);
    Answer(seen, QDialog::Rejected);
    f.CmdConfig->Click();
    f.CmdCherche->Click();
    findShown = f.FindDialog->Showing();
    f.FindDialog->CloseDialog();
    f.CmdRemplace->Click();
    replaceShown = f.ReplaceDialog->Showing();
    f.ReplaceDialog->CloseDialog();
    Answer(seen, mrOk);
    f.CmdAbout->Click();
    // The unsaved-changes question, refused once, then answered "Non".
    f.MmoEdit->SetText("texte");
    Answer(seen, mrCancel);
    f.CmdQuitter->Click();
    closeRefused = f.Showing();
    Answer(seen, mrNo);
    f.CmdQuitter->Click();
  });
  // Should the script stop short, the loop still ends and the test fails below.
  QTimer::singleShot(20000, [] {
    if (FrmEdit) Application().Terminate();
  });

  EXPECT_EQ(RunScrivora(), 0);

  EXPECT_EQ(FrmEdit, nullptr);
  EXPECT_EQ(FrmConfig, nullptr);
  EXPECT_TRUE(findShown);
  EXPECT_TRUE(replaceShown);
  EXPECT_TRUE(closeRefused);
  const std::vector<std::string> expected = {
      "Ouvrir un fichier...", "Enregistrer un fichier...", "Imprimer",
      "Configuration du logiciel", "Configuration de l'impression", "Police", "Police",
      "Information", "Confirmation", "Confirmation",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(PendingModalAnswers(), 0);
  ClearModalAnswers();
  RequireScriptedModals(false);
}

// A signal by which a desktop or a terminal asks the program to end closes the
// main window as its close box would: at once when nothing is unsaved.
TEST_F(EditWindowTest, StopSignalsCloseAnUnmodifiedDocumentAtOnce) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    std::raise(signal);
    EXPECT_TRUE(RunUntil([] { return Application().Terminated(); }));
    EXPECT_FALSE(FrmEdit->Showing());
    TearDown();
    SetUp();
  }
}

// With unsaved text the question comes; a second request while it is open
// asks nothing more, and a refusal keeps the text and the window.
TEST_F(EditWindowTest, StopSignalAsksBeforeUnsavedTextGoesAndAsksOnce) {
  Memo().SetText("abc");
  int asked = 0;
  WhenModal([&](QWidget* box) {
    ++asked;
    EXPECT_EQ(box->windowTitle().toStdString(), "Confirmation");
    std::raise(SIGTERM);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    static_cast<QDialog*>(box)->done(mrCancel);
  });
  std::raise(SIGHUP);
  RunUntil([&] { return asked > 0; });
  // A second question would find no reply and fail the test.
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(FrmEdit->Showing());
  EXPECT_FALSE(Application().Terminated());
  EXPECT_EQ(Memo().Text(), "abc");
  EXPECT_TRUE(Doc().DocModified);

  AnswerBox(mrNo);
  std::raise(SIGTERM);
  EXPECT_TRUE(RunUntil([] { return Application().Terminated(); }));
}

// While another dialog is open the close box cannot be reached: the request
// waits for that dialog to close.
TEST_F(EditWindowTest, StopSignalWaitsForAnOpenDialog) {
  bool waited = false;
  WhenModal([&](QWidget* modal) {
    std::raise(SIGTERM);
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 5);
    waited = modal->isVisible() && FrmEdit->Showing() && !Application().Terminated();
    static_cast<QDialog*>(modal)->done(mrOk);
  });
  FrmEdit->CmdAbout->Click();
  EXPECT_TRUE(waited);
  EXPECT_TRUE(RunUntil([] { return Application().Terminated(); }));
  EXPECT_FALSE(FrmEdit->Showing());
}

// A start-up error box has no window behind it whose close would end the
// program: a stop signal then ends the start-up, whatever the box waits for.
TEST(StartUp, StopSignalEndsAStartUpErrorBox) {
  TApplication::Initialize();
  TApplication& application = Application();
  for (bool mainFormMade : {false, true}) {
    SCOPED_TRACE(mainFormMade ? "the main window made, not shown" : "no window yet");
    TDeadline deadline("the start-up error box's end by a stop signal");
    bool boxShown = false;
    WhenModal([&](QWidget* box) {
      boxShown = box->windowTitle() == "Scrivora";
      std::raise(SIGTERM);  // the box is left open: the signal must close it
    });
    const bool started = application.Guard([&] {
      if (mainFormMade) application.CreateForm(FrmEdit);
      throw EError("Edit.form:3: propriété inconnue : Captoin");
    });
    EXPECT_FALSE(started);
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(application.Terminated());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    application.DestroyForms();
    FrmEdit = nullptr;
  }
}

// An end of the message loop that no close of the main window accepted (Qt
// quitting it from outside) keeps the unsaved text beside its file; a close
// whose question was answered "Non" keeps nothing.
TEST(StartUp, LoopEndedWithoutTheCloseQueryKeepsTheText) {
  enum class TEnd { kLoopQuit, kClosedWithNo };
  for (TEnd end : {TEnd::kLoopQuit, TEnd::kClosedWithNo}) {
    SCOPED_TRACE(end == TEnd::kLoopQuit ? "loop quit from outside" : "closed, \"Non\" answered");
    QTemporaryDir dir;
    const std::string doc = dir.path().toStdString() + "/doc.pas";
    QTimer::singleShot(0, [&] {
      FrmEdit->Document.DocFileName = doc;
      FrmEdit->MmoEdit->SetText("abc");
      if (end == TEnd::kLoopQuit) {
        QCoreApplication::exit(0);
      } else {
        AnswerBox(mrNo);
        FrmEdit->CmdQuitter->Click();
      }
    });
    EXPECT_EQ(RunScrivora(), 0);
    QFile rescue(QString::fromStdString(doc + ".scrivora-secours"));
    if (end == TEnd::kLoopQuit) {
      ASSERT_TRUE(rescue.open(QIODevice::ReadOnly));
      EXPECT_EQ(rescue.readAll(), "abc");
    } else {
      EXPECT_FALSE(rescue.exists());
    }
    EXPECT_EQ(PendingModalAnswers(), 0);
  }
}

// A session bus counts as libdbus counts it: a non-empty address, or a socket
// of this user at XDG_RUNTIME_DIR/bus; anything else and libdbus would start one.
TEST(SessionBus, KnownAsLibdbusFindsIt) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  auto dir = [&](const char* name) {
    const QString path = root.path() + "/" + name;
    QDir().mkpath(path);
    return path.toStdString();
  };
  const std::string withSocket = dir("socket"), withFile = dir("file"), withLink = dir("link"),
                    empty = dir("empty");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = withSocket + "/bus";
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  QFile(QString::fromStdString(withFile + "/bus")).open(QIODevice::WriteOnly);
  ASSERT_EQ(::symlink(socketPath.c_str(), (withLink + "/bus").c_str()), 0);

  struct Case {
    const char* name;
    const char* address;
    const char* runtimeDir;
    bool known;
  };
  const Case cases[] = {
      {"an address", "unix:path=/run/user/1000/bus", empty.c_str(), true},
      {"the user's socket", nullptr, withSocket.c_str(), true},
      {"an empty address and the socket", "", withSocket.c_str(), true},
      {"an empty address alone", "", empty.c_str(), false},
      {"a plain file", nullptr, withFile.c_str(), false},
      {"a link to a socket", nullptr, withLink.c_str(), false},
      {"no runtime folder", nullptr, nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SessionBusKnown(c.address, c.runtimeDir), c.known) << c.name;
  ::close(fd);
}

}  // namespace
