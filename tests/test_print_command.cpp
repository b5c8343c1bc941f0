// The print command on the main window: the dialog, the job it starts, and
// what it leaves alone.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QPrinter>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "EditFixture.h"
#include "platform/printer/Printer.h"

using namespace platform;

// This executable runs on a machine with one print queue, its default, as the
// print server's client library tells of it: the definitions below take the
// place of that library's for the print support plugin that Qt loads (the
// executable exports them), so that no print server is needed, and each job
// handed to the queue is kept for the test with the options it came with.
namespace {

// The library's own layouts.
struct TCupsOption {
  char* name;
  char* value;
};
struct TCupsDest {
  char* name;
  char* instance;
  int isDefault;
  int optionCount;
  TCupsOption* options;
};

char kQueueName[] = "file-essai";
char kInfo[] = "printer-info", kInfoValue[] = "File d'essai";
// Colour, copies and collated copies of its own.
char kType[] = "printer-type", kTypeValue[] = "200";
char kState[] = "printer-state", kStateValue[] = "3";
TCupsOption gQueueOptions[] = {{kInfo, kInfoValue}, {kType, kTypeValue}, {kState, kStateValue}};
TCupsDest gQueue{kQueueName, nullptr, 1, 3, gQueueOptions};

// Its description: A4 paper and nothing more.
const char kQueuePpd[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "ESSAI.PPD"
*Manufacturer: "Essai"
*Product: "(Essai)"
*ModelName: "Essai"
*ShortNickName: "Essai"
*NickName: "Essai"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

// A job the queue received: its document and its options.
struct TQueueJob {
  QByteArray document;
  std::map<std::string, std::string> options;
};
std::vector<TQueueJob> gJobs;

}  // namespace

extern "C" int cupsGetDests(TCupsDest** dests) {
  *dests = &gQueue;
  return 1;
}
extern "C" TCupsDest* cupsGetNamedDest(void*, const char* name, const char* instance) {
  const bool queue = !name || std::strcmp(name, kQueueName) == 0;
  return queue && !instance ? &gQueue : nullptr;
}
extern "C" void cupsFreeDests(int, TCupsDest*) {}  // the queue is never freed
// The caller removes the file named.
extern "C" const char* cupsGetPPD(const char* name) {
  static char path[64];
  if (!name || std::strcmp(name, kQueueName) != 0) return nullptr;
  std::strcpy(path, "/tmp/scrivora-file-XXXXXX");
  const int fd = ::mkstemp(path);
  if (fd < 0) return nullptr;
  const bool written = ::write(fd, kQueuePpd, sizeof kQueuePpd - 1) == sizeof kQueuePpd - 1;
  ::close(fd);
  return written ? path : nullptr;
}
extern "C" int cupsPrintFile(const char* name, const char* file, const char*, int optionCount,
                             TCupsOption* options) {
  if (std::strcmp(name, kQueueName) != 0) return 0;
  QFile document(QString::fromLocal8Bit(file));
  if (!document.open(QIODevice::ReadOnly)) return 0;
  TQueueJob job{document.readAll(), {}};
  for (int i = 0; i < optionCount; ++i) job.options[options[i].name] = options[i].value;
  gJobs.push_back(std::move(job));
  return static_cast<int>(gJobs.size());  // the job's number
}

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

// The text of each page of a PDF document, in the order of its pages.
std::vector<std::string> PdfPages(const QByteArray& pdf, const QString& folder) {
  const QString path = folder + "/job.pdf";
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) return {};
  file.close();
  std::vector<std::string> pages;
  const QString text = PdfText(path);
  for (const QString& page : text.split('\f', Qt::SkipEmptyParts)) pages.push_back(page.trimmed().toStdString());
  return pages;
}

// A print queue reverses a job itself: "Ordre inverse" is handed to it as the
// job's page order, and the job's pages come in their own order, so that the
// stack is reversed once, not twice.
TEST_F(PrintCommandTest, APrintQueueIsHandedThePageOrder) {
  Memo().SetText("Un\fDeux Trois\r\n");
  for (const bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "Ordre inverse" : "in order");
    QPrinter onQueue;
    onQueue.setPrinterName("file-essai");
    Printer().LoadSettings(onQueue);
    ASSERT_FALSE(Printer().PrintsToFile()) << "the queue is not the printer";
    Printer().QtPrinter().setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    gJobs.clear();
    ConfirmPrintDialog();
    FrmEdit->CmdImprime->Click();
    EXPECT_EQ(PendingModalAnswers(), 0);
    ASSERT_EQ(gJobs.size(), 1u);
    const auto order = gJobs[0].options.find("outputorder");
    EXPECT_EQ(order == gJobs[0].options.end() ? "normal" : order->second, reverse ? "reverse" : "normal");
    EXPECT_EQ(PdfPages(gJobs[0].document, dir.path()), (std::vector<std::string>{"Un", "Deux Trois"}));
  }
  Printer().SetOutputFileName(U(pdf));
}
