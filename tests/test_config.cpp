// The configuration dialog: the two font settings and when the editor takes
// its font, with scripted answers to the font dialog.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QFontDialog>
#include <QTimer>
#include <QtTest/QTest>

#include "EditFixture.h"

using namespace platform;

namespace {

// Confirms the next font dialog with a typeface and size, or cancels it after
// changing its selection.
void AnswerFont(const char* family, int points, bool confirm) {
  PushModalAnswer([=](QDialog& d) {
    auto* chooser = d.findChild<QFontDialog*>("fontChooser");
    EXPECT_NE(chooser, nullptr);
    QFont font(family);
    font.setPointSize(points);
    chooser->setCurrentFont(font);
    return int(confirm ? QDialog::Accepted : QDialog::Rejected);
  });
}

// Closes the configuration dialog with OK or Annuler after running `inside`.
void AnswerConfig(std::function<void()> inside, int result) {
  PushModalAnswer([inside = std::move(inside), result](QDialog&) {
    inside();
    return result;
  });
}

std::string Family(const TFont& font) { return font.Name(); }

}  // namespace

TEST_F(EditWindowTest, FontSettingsFollowTheirChoices) {
  enum Step { EditorFontOk, EditorFontCancel, PrinterFontOk, PrinterFontCancel };
  struct Case {
    const char* name;
    std::vector<std::vector<Step>> showings;  // steps inside each showing of the dialog
    int closeWith;                            // mrOk or mrCancel
    const char* editor;                       // family the editor shows afterwards
    const char* printer;                      // family printing uses
  };
  const Case cases[] = {
      {"open and close at once", {{}}, mrOk, "Arial", "Arial"},
      {"editor font only: printing follows it", {{EditorFontOk}}, mrOk, "Liberation Serif",
       "Liberation Serif"},
      {"editor font, then Annuler: the editor still takes it", {{EditorFontOk}}, mrCancel,
       "Liberation Serif", "Liberation Serif"},
      {"printer font only", {{PrinterFontOk}}, mrOk, "Arial", "Liberation Mono"},
      {"both, editor first", {{EditorFontOk, PrinterFontOk}}, mrOk, "Liberation Serif",
       "Liberation Mono"},
      {"both, printer first, in two showings", {{PrinterFontOk}, {EditorFontOk}}, mrOk,
       "Liberation Serif", "Liberation Mono"},
      {"editor font, then printer font cancelled", {{EditorFontOk, PrinterFontCancel}}, mrOk,
       "Liberation Serif", "Liberation Serif"},
      {"a cancelled font dialog changes nothing", {{EditorFontCancel}}, mrOk, "Arial", "Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const auto& steps : c.showings) {
      AnswerConfig(
          [&steps] {
            for (Step s : steps) {
              switch (s) {
                case EditorFontOk: AnswerFont("Liberation Serif", 12, true); FrmConfig->CmdEFont->Click(); break;
                case EditorFontCancel: AnswerFont("Liberation Serif", 12, false); FrmConfig->CmdEFont->Click(); break;
                case PrinterFontOk: AnswerFont("Liberation Mono", 11, true); FrmConfig->CmdPFont->Click(); break;
                case PrinterFontCancel: AnswerFont("Liberation Sans", 9, false); FrmConfig->CmdPFont->Click(); break;
              }
            }
          },
          c.closeWith);
      FrmEdit->CmdConfig->Click();
    }
    EXPECT_EQ(Family(Memo().Font()), c.editor);
    EXPECT_EQ(Memo().Editor()->font().family().toStdString(), c.editor);
    EXPECT_EQ(Family(*PrinterFont), c.printer);
    EXPECT_FALSE(DocModified);
    // A chosen font belongs to its setting alone.
    if (EditorFont.OwnsFont() && PrinterFont.OwnsFont()) EXPECT_NE(EditorFont.Get(), PrinterFont.Get());
    EXPECT_NE(EditorFont.Get(), &FrmConfig->FontDialog->Font());
    EXPECT_NE(PrinterFont.Get(), &FrmConfig->FontDialog->Font());
  }
}

TEST_F(EditWindowTest, ConfigurationDialogAsDesigned) {
  TFrmConfig& c = *FrmConfig;
  EXPECT_EQ(c.Caption(), "Configuration du logiciel");
  EXPECT_EQ(c.ClientWidth(), 274);
  EXPECT_EQ(c.ClientHeight(), 242);
  struct Control {
    TControl* control;
    QRect bounds;
    const char* caption;
  };
  const Control controls[] = {
      {c.CmdOk, {176, 152, 89, 33}, "OK"},
      {c.CmdAnnuler, {176, 196, 89, 33}, "Annuler"},
      {c.GrpImprime, {8, 124, 153, 109}, "Impression"},
      {c.CmdSetup, {48, 64, 89, 33}, "Config."},
      {c.CmdPFont, {48, 24, 89, 33}, "Police"},
      {c.GrpEdit, {8, 8, 153, 109}, "Editeur"},
      {c.CmdEFont, {48, 24, 89, 33}, "Police"},
      {c.ChkBulles, {48, 68, 97, 17}, "Bulles d'aide"},
  };
  for (const Control& x : controls) {
    SCOPED_TRACE(x.caption);
    EXPECT_EQ(x.control->Widget()->geometry(), x.bounds);
  }
  EXPECT_EQ(c.CmdOk->ModalResult(), 1);
  EXPECT_EQ(c.CmdAnnuler->ModalResult(), 2);
  EXPECT_EQ(c.CmdSetup->Widget()->parentWidget(), c.GrpImprime->Widget());
  EXPECT_EQ(c.ChkBulles->Widget()->parentWidget(), c.GrpEdit->Widget());
  EXPECT_FALSE(c.ChkBulles->Checked());
}

TEST_F(EditWindowTest, RealConfigurationDialogClosesWithEscapeAndKeepsTheCheckBox) {
  WhenModal([](QWidget*) {
    FrmConfig->ChkBulles->SetChecked(true);
    QTest::keyClick(FrmConfig->Widget(), Qt::Key_Escape);
  });
  FrmEdit->MnuConfig->Action()->trigger();
  EXPECT_FALSE(FrmConfig->Showing());
  EXPECT_TRUE(FrmConfig->ChkBulles->Checked());
}

TEST_F(EditWindowTest, RealFontDialogConfirmsAColour) {
  FrmConfig->FontDialog->Font().SetName("Liberation Sans");
  WhenModal([](QWidget* dialog) {
    auto* colors = dialog->findChild<QComboBox*>("colorBox");
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->count(), 16);
    colors->setCurrentIndex(colors->findText("Rouge"));
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_TRUE(FrmConfig->FontDialog->Execute());
  EXPECT_EQ(FrmConfig->FontDialog->Font().Color(), 0x0000FFu);
  EXPECT_EQ(FrmConfig->FontDialog->Font().Name(), "Liberation Sans");
}
