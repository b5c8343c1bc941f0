// The program's start and end: its own start-up sequence as main() runs it.
#include <QDialog>
#include <QTimer>

#include <string>
#include <vector>

#include "EditFixture.h"
#include "main/StartUp.h"

using namespace platform;

namespace {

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

}  // namespace
