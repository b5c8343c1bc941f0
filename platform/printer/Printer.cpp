#include "platform/printer/Printer.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Error.h"
#include "platform/files/FileError.h"
#include "platform/files/FileNames.h"
#include "platform/files/KeptCopies.h"
#include "platform/files/NameSeries.h"
#include "platform/files/SaveStrategies.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/QtText.h"

namespace platform {
namespace {
const char* const kPrinting = "Impression en cours";
const char* const kBadPrinter = "Imprimante sélectionnée incorrecte";
const char* const kDefaultPdfName = "scrivora.pdf";

// The print server's options of a job (pages per sheet, the job and driver
// options of the dialog's "Propriétés"): Qt keeps them under this engine key,
// which has no public name.
const auto kPrintServerOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A job's PDF file that remembers its first failed write and its cause: QFile
// forgets an error at its next write, the PDF engine ignores what its writes
// return, and QFile's own error codes do not tell a full disk from a file size
// limit.
class TJobFile : public QFile {
 public:
  using QFile::QFile;
  // The errno of the first failed write, 0 while none failed.
  int WriteError() const { return writeError_; }
  // Records a failure whose errno is still in `errno`.
  void NoteFailure() {
    if (!writeError_) writeError_ = errno ? errno : EIO;
  }

 protected:
  qint64 writeData(const char* data, qint64 len) override {
    errno = 0;
    const qint64 written = QFile::writeData(data, len);
    if (written != len) NoteFailure();
    return written;
  }

 private:
  int writeError_ = 0;
};

// The listing adds no margin of its own: the page is the device's printable
// area, its margins the device's minimum (none for a PDF file), in place of the
// default margins a QPrinter starts with.
void UseDeviceMargins(QPrinter& printer) {
  const QPageLayout layout = printer.pageLayout();
  printer.setPageMargins(layout.minimumMargins(), layout.units());
}

// Hands the page order to the print server as a job option: Qt's engine for a
// print queue keeps the order without passing it on.
void PassPageOrder(QPrinter& printer) {
  static const QString kOrder = QStringLiteral("outputorder");
  QStringList options = printer.printEngine()->property(kPrintServerOptions).toStringList();
  // Name and value pairs.
  for (qsizetype i = 0; i + 1 < options.size();) {
    if (options[i] == kOrder) options.remove(i, 2);
    else i += 2;
  }
  if (printer.pageOrder() == QPrinter::LastPageFirst) options << kOrder << QStringLiteral("reverse");
  printer.printEngine()->setProperty(kPrintServerOptions, options);
}

// The abort procedure: the windows stay responsive while a job is produced, and
// the job always goes on.
void LetPendingEventsRun() { QCoreApplication::processEvents(); }
}  // namespace

// A job for a PDF file: a PDF writer over a scratch file of the file layer's,
// which takes the output file's place only once the listing is complete and
// on disk, by the save's own rules (platform/files/SaveStrategies.h): a job
// that fails (a full disk) or is killed leaves the old file as it was, or, for
// a file that must be rewritten in place (hard links, another user's), kept
// whole in a copy; a failure never empties or removes it.
class TPdfJob {
 public:
  // A name shown decoded (one that is not UTF-8) is written by its real bytes.
  explicit TPdfJob(const QPrinter& settings)
      : output_(files::RealPathOf(U(settings.outputFileName()))), writer_(&file_) {
    writer_.setResolution(settings.resolution());
    writer_.setPageLayout(settings.pageLayout());
    writer_.setPdfVersion(settings.pdfVersion());
    writer_.setCreator(settings.creator());
    writer_.setTitle(settings.docName());
  }
  TPdfJob(const TPdfJob&) = delete;
  TPdfJob& operator=(const TPdfJob&) = delete;

  // Opens the scratch file the listing is written to: beside the output file
  // where its folder takes a new file, else in the user's own folder of
  // copies. Throws EError("Ne peut créer le fichier %s : <cause>") when the
  // output file may not be written (a FIFO or a device, which is never opened
  // and so never waited on; a link planted by another user; no rights).
  void Open() {
    try {
      const files::TTarget target = files::PrepareWrite(output_);
      std::string folder = files::FolderPart(target.path);
      if (!files::MayCreateIn(files::FolderOf(target.path))) {
        folder = files::UserCopiesFolder(true);
        if (folder.empty())
          throw files::EFileError(files::TFileStage::kCreate, EACCES, files::TRefusal::kNoCopyPlace);
      }
      scratch_.emplace(folder, 0666);
    } catch (const files::EFileError& failure) {
      throw EError(files::CannotCreateMessage(failure.Named(output_)));
    }
    if (!file_.open(scratch_->Fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
      throw EError(files::CannotCreateMessage(files::EFileError(files::TFileStage::kCreate, EIO, {}, output_)));
  }
  QPdfWriter& Writer() { return writer_; }
  const std::string& Path() const { return output_; }
  // The errno of the first failed write to the file, 0 while none failed.
  int WriteError() const {
    if (file_.WriteError()) return file_.WriteError();
    return file_.error() != QFileDevice::NoError ? EIO : 0;
  }
  // Writes out the listing and puts it in the output file's place; throws
  // the EError that says why it could not.
  void Close() {
    errno = 0;
    if (!file_.flush()) file_.NoteFailure();
    file_.close();
    if (const int error = WriteError()) throw EError(CannotWriteMessage(output_, error));
    files::TScratchContent content(*scratch_);
    files::WriteWholeFile(output_, content);
  }

 private:
  const std::string output_;  // the output file, as the printer names it
  TJobFile file_;
  QPdfWriter writer_;  // after the file, which it writes until the painter ends
  std::optional<files::TScratchFile> scratch_;
};

// --- TPrinterCanvas ---

TPrinterCanvas::TPrinterCanvas(QPrinter& printer) : printer_(printer), metrics_(font_, &printer) {}

TPrinterCanvas::~TPrinterCanvas() = default;

void TPrinterCanvas::SetFont(const TFont& font) {
  QFont f = font.ToQFont();
  // The chosen points in whole dots of the printer, rounded once here: the size
  // the user chose is the size printed, to the printer's resolution.
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(font.PointSizeF() * printer_.resolution() / 72.0))));
  font_ = f;
  color_ = font.Color();
  Measure();
  if (painter_) {
    painter_->setFont(font_);
    painter_->setPen(PenColor());
  }
}

double TPrinterCanvas::TextWidth(std::string_view bytes) const {
  return metrics_.horizontalAdvance(QFromBytes(bytes));
}

double TPrinterCanvas::TextHeight() const { return metrics_.height(); }

double TPrinterCanvas::AverageCharWidth() const { return metrics_.averageCharWidth(); }

void TPrinterCanvas::TextOut(double x, double y, std::string_view bytes) {
  if (!painter_) return;
  painter_->drawText(QPointF(x, y + metrics_.ascent()), QFromBytes(bytes));
}

void TPrinterCanvas::Attach(QPainter* painter) {
  painter_ = painter;
  Measure();
  painter_->setFont(font_);
  painter_->setPen(PenColor());
}

void TPrinterCanvas::Detach() {
  painter_ = nullptr;
  Measure();
}

void TPrinterCanvas::Measure() {
  metrics_ = QFontMetricsF(font_, painter_ ? painter_->device() : &printer_);
}

QColor TPrinterCanvas::PenColor() const {
  const QColor color = QColorFromBgr(color_);
  // The PDF writer has no grey mode of its own; a print queue's engine greys it
  // the same way again.
  if (printer_.colorMode() != QPrinter::GrayScale) return color;
  const int grey = qGray(color.rgb());
  return QColor(grey, grey, grey);
}

// --- TPrinter ---

TPrinter::TPrinter()
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      canvas_(std::make_unique<TPrinterCanvas>(*printer_)),
      lastOutputFile_(DefaultOutputFileName()) {
  AfterChange();
}

TPrinter::~TPrinter() {
  whenIdle_.clear();  // the message loop is gone
  Abort();
}

void TPrinter::BeginDoc() {
  CheckIdle();
  AfterChange();
  printer_->setDocName(QString());
  if (!PrintsToFile()) PassPageOrder(*printer_);
  std::unique_ptr<TPdfJob> pdfJob;
  QPaintDevice* device = printer_.get();
  if (PrintsToFile()) {
    pdfJob = std::make_unique<TPdfJob>(*printer_);
    pdfJob->Open();
    device = &pdfJob->Writer();
  }
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(device)) throw EError(kBadPrinter);
  pdfJob_ = std::move(pdfJob);
  painter_ = std::move(painter);
  canvas_->Attach(painter_.get());
}

void TPrinter::NewPage() {
  if (!Printing()) return;
  JobDevice().newPage();
  // A full disk stops the job here rather than after every page is laid out.
  if (pdfJob_ && pdfJob_->WriteError())
    throw EError(CannotWriteMessage(pdfJob_->Path(), pdfJob_->WriteError()));
  LetPendingEventsRun();
}

void TPrinter::EndDoc() {
  if (!Printing()) return;
  const std::string failure = Finish();
  LetPendingEventsRun();
  PostWaiting();
  if (!failure.empty()) throw EError(failure);
}

void TPrinter::Abort() {
  if (!Printing()) return;
  // Qt's engines cannot withdraw a started job: ending it is what frees the
  // printer for the next one.
  if (!pdfJob_) printer_->abort();
  Finish();
  PostWaiting();
}

std::string TPrinter::Finish() {
  canvas_->Detach();
  std::unique_ptr<QPainter> painter = std::move(painter_);
  if (painter->isActive()) painter->end();
  const std::unique_ptr<TPdfJob> pdfJob = std::move(pdfJob_);
  try {
    if (pdfJob) pdfJob->Close();
  } catch (const EError& failure) {
    return failure.what();
  }
  return {};
}

QPagedPaintDevice& TPrinter::JobDevice() const {
  if (pdfJob_) return pdfJob_->Writer();
  return *printer_;
}

void TPrinter::PostWaiting() {
  std::vector<std::function<void()>> actions = std::move(whenIdle_);
  whenIdle_.clear();
  for (auto& action : actions) WhenIdle(std::move(action));
}

void TPrinter::WhenIdle(std::function<void()> action) {
  if (Printing()) {
    whenIdle_.push_back(std::move(action));
    return;
  }
  // Posted, not run: the job's own call stack unwinds first.
  QTimer::singleShot(0, QCoreApplication::instance(), std::move(action));
}

int TPrinter::PageWidth() const { return JobDevice().width(); }
int TPrinter::PageHeight() const { return JobDevice().height(); }

bool TPrinter::PrintsToFile() const { return printer_->outputFormat() == QPrinter::PdfFormat; }

std::string TPrinter::OutputFileName() const { return U(printer_->outputFileName()); }

void TPrinter::SetOutputFileName(const std::string& path) {
  CheckIdle();
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setOutputFileName(Q(path));
  AfterChange();
}

std::string TPrinter::PrinterName() const {
  return PrintsToFile() ? std::string() : U(printer_->printerName());
}

bool TPrinter::ReversesPagesInJob() const {
  return PrintsToFile() && printer_->pageOrder() == QPrinter::LastPageFirst;
}

bool TPrinter::MakesCopies() const { return !PrintsToFile() && printer_->supportsMultipleCopies(); }

void TPrinter::SetCopies(int copies, bool collate) {
  CheckIdle();
  printer_->setCopyCount(copies < 1 ? 1 : copies);
  printer_->setCollateCopies(collate);
}

void TPrinter::SaveSettings(QPrinter& target) const { CopyPrinterSettings(*printer_, target); }

void TPrinter::LoadSettings(const QPrinter& source) {
  CheckIdle();
  CopyPrinterSettings(source, *printer_);
  AfterChange();
}

void TPrinter::AfterChange() {
  if (PrintsToFile()) {
    // A PDF printer without a file cannot begin, and stays stuck if asked to.
    if (printer_->outputFileName().isEmpty())
      printer_->setOutputFileName(Q(lastOutputFile_));
    else
      lastOutputFile_ = U(printer_->outputFileName());
  }
  UseDeviceMargins(*printer_);
}

void TPrinter::CheckIdle() const {
  if (Printing()) throw EError(kPrinting);
}

namespace {
TPrinter* thePrinter = nullptr;
}  // namespace

TPrinter& Printer() {
  // Made after the application object and released with it: a QPrinter needs
  // the application's fonts.
  if (!thePrinter) {
    thePrinter = new TPrinter;
    qAddPostRoutine([] { delete std::exchange(thePrinter, nullptr); });
  }
  return *thePrinter;
}

bool PrinterPrinting() { return thePrinter && thePrinter->Printing(); }

std::string DefaultOutputFileName() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  return U(QDir(folder).filePath(QString::fromLatin1(kDefaultPdfName)));
}

void CopyPrinterSettings(const QPrinter& from, QPrinter& to) {
  if (from.outputFormat() == QPrinter::PdfFormat) {
    to.setOutputFormat(QPrinter::PdfFormat);
    // An empty name would switch the target back to a print queue.
    if (!from.outputFileName().isEmpty()) to.setOutputFileName(from.outputFileName());
  } else {
    to.setOutputFileName(QString());
    to.setOutputFormat(QPrinter::NativeFormat);
    to.setPrinterName(from.printerName());
  }
  to.setPageLayout(from.pageLayout());
  to.setCopyCount(from.copyCount());
  to.setCollateCopies(from.collateCopies());
  to.setDuplex(from.duplex());
  to.setColorMode(from.colorMode());
  to.setPageOrder(from.pageOrder());
  to.setFullPage(from.fullPage());
  if (from.outputFormat() == QPrinter::NativeFormat)
    to.printEngine()->setProperty(kPrintServerOptions,
                                  from.printEngine()->property(kPrintServerOptions));
}

}  // namespace platform
