// The print command on the main window: the dialog, the job it starts, and
// what it leaves alone.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "EditFixture.h"
#include "platform/printer/Printer.h"

using namespace platform;

namespace {

// Confirms the next print dialog as it stands, without showing it.
void ConfirmPrintDialog() {
  PushModalAnswer([](QDialog& d) {
    d.accept();
    return int(QDialog::Accepted);
  });
}

// Presses the print button of the next real print dialog once it is shown, as
// a user confirming it as it stands would.
void PressPrintOnTheRealDialog() {
  WhenModal([](QWidget* modal) {
    auto* box = modal->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton* b : box->buttons())
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
  });
}

QString PdfText(const QString& path) {
  QProcess p;
  p.start("pdftotext", {"-layout", path, "-"});
  p.waitForFinished();
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class PrintCommandTest : public EditWindowTest {
 protected:
  QTemporaryDir dir;
  QString pdf;
  void SetUp() override {
    EditWindowTest::SetUp();
    pdf = dir.path() + "/listing.pdf";
    Printer().SetOutputFileName(U(pdf));
  }
};

TEST_F(PrintCommandTest, CancelledDialogStartsNoJob) {
  Memo().SetText("texte");
  PushModalAnswer([](QDialog&) { return int(QDialog::Rejected); });
  FrmEdit->CmdImprime->Click();
  EXPECT_FALSE(Printer().Printing());
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintCommandTest, PrintsTheTextInThePrinterFontAndLeavesTheDocumentAlone) {
  Memo().SetText("program Essai;\r\nbegin\r\nend.\r\n");
  Doc().DocModified = false;
  platform::TFont mono;
  mono.SetName("Liberation Mono");
  PrinterFont.Choose(mono);
  FrmEdit->Widget()->setFocus();
  // The dialog opens on the PDF file chosen before, even where a print queue exists.
  PressPrintOnTheRealDialog();
  FrmEdit->mnuImprime->Action()->trigger();
  EXPECT_FALSE(Printer().Printing());
  QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains("program Essai;")) << text.toStdString();
  EXPECT_TRUE(text.contains("end."));
  QProcess fonts;
  fonts.start("pdffonts", {pdf});
  fonts.waitForFinished();
  const QString used = QString::fromUtf8(fonts.readAllStandardOutput());
  EXPECT_TRUE(used.contains("LiberationMono")) << used.toStdString();
  EXPECT_FALSE(used.contains("LiberationSans")) << used.toStdString();
  EXPECT_FALSE(Doc().DocModified);
  EXPECT_FALSE(Memo().Focused());
}

TEST_F(PrintCommandTest, PrintingWhileAJobIsOpenFailsAndClosingWaitsForTheJob) {
  Printer().BeginDoc();
  SeenBox seen;
  ConfirmPrintDialog();
  AnswerBox(mrOk, &seen);
  FrmEdit->CmdImprime->Click();
  EXPECT_EQ(seen.text, "Impression en cours.");
  EXPECT_EQ(seen.caption, "Scrivora");

  FrmEdit->CmdQuitter->Click();
  EXPECT_TRUE(FrmEdit->Showing());
  Printer().EndDoc();
  QApplication::processEvents();
  EXPECT_FALSE(FrmEdit->Showing());
  EXPECT_TRUE(Application().Terminated());
}
