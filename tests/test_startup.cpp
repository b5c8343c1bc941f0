// The program's start and end: its own start-up sequence as main() runs it,
// and the signals that ask it to end.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "main/StartUp.h"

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
  EXPECT_TRUE(DocModified);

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

}  // namespace
