#pragma once
// A fresh main window (and configuration dialog) for each test, as start-up
// makes them, and helpers to answer its modal boxes.
#include <QApplication>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <string>

#include "config/Config.h"
#include "edit/Edit.h"
#include "platform/forms/Application.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Modal.h"
#include "platform/widgets/QtText.h"
#include "TestSupport.h"

class EditWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every box is answered by a script or an announced driver: one that is
    // not fails the test at once instead of waiting for a user.
    platform::RequireScriptedModals(true);
    platform::TApplication::Initialize();
    platform::Application().SetTitle("Scrivora");
    platform::Application().CreateForm(FrmEdit);
    platform::Application().CreateForm(FrmConfig);
    FrmEdit->Show();
    QApplication::processEvents();
  }
  void TearDown() override {
    EXPECT_EQ(platform::PendingModalAnswers(), 0) << "a scripted reply was not used";
    platform::ClearModalAnswers();
    platform::RequireScriptedModals(false);
    platform::Application().DestroyForms();
    FrmEdit = nullptr;
    FrmConfig = nullptr;
  }

  platform::TMemo& Memo() { return *FrmEdit->MmoEdit; }
  TDocument& Doc() { return FrmEdit->Document; }
  std::string LineCountText() { return FrmEdit->PnlLignes->Caption(); }
};

// What a scripted message box saw.
struct SeenBox {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int count = 0;
};

// Answers the next message box with `result`, recording what it showed.
inline void AnswerBox(platform::TModalResult result, SeenBox* seen = nullptr) {
  platform::PushModalAnswer([result, seen](QDialog& d) {
    if (seen) {
      auto& box = static_cast<QMessageBox&>(d);
      seen->caption = box.windowTitle();
      seen->text = box.text();
      seen->icon = box.icon();
      ++seen->count;
    }
    return int(result);
  });
}
