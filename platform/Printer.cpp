#include "Printer.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>

#include "Error.h"
#include "Font.h"
#include "QtText.h"

namespace platform {
namespace {
const char* const kPrinting = "Impression en cours";
const char* const kBadPrinter = "Imprimante sélectionnée incorrecte";
const char* const kDefaultPdfName = "scrivora.pdf";

// The print server's options of a job (pages per sheet, the job and driver
// options of the dialog's "Propriétés"): Qt keeps them under this engine key,
// which has no public name.
const auto kPrintServerOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

QColor ColorOf(unsigned bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The abort procedure: the windows stay responsive while a job is produced, and
// the job always goes on.
void LetPendingEventsRun() { QCoreApplication::processEvents(); }
}  // namespace

// --- TPrinterCanvas ---

TPrinterCanvas::TPrinterCanvas(QPrinter& printer) : printer_(printer), metrics_(font_, &printer) {}

TPrinterCanvas::~TPrinterCanvas() = default;

void TPrinterCanvas::SetFont(const TFont& font) {
  QFont f(Q(font.Name()));
  // In points, so Qt scales it to the printer's resolution exactly.
  f.setPointSizeF(font.PointSizeF());
  const TFontStyles style = font.Style();
  f.setBold(style.bold);
  f.setItalic(style.italic);
  f.setUnderline(style.underline);
  f.setStrikeOut(style.strikeOut);
  font_ = f;
  color_ = font.Color();
  metrics_ = QFontMetricsF(font_, &printer_);
  if (painter_) {
    painter_->setFont(font_);
    painter_->setPen(ColorOf(color_));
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
  painter_->setFont(font_);
  painter_->setPen(ColorOf(color_));
}

void TPrinterCanvas::Detach() { painter_ = nullptr; }

// --- TPrinter ---

TPrinter::TPrinter()
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      canvas_(std::make_unique<TPrinterCanvas>(*printer_)) {
  EnsureOutputFile();
}

TPrinter::~TPrinter() {
  whenIdle_.clear();  // the message loop is gone
  Abort();
}

void TPrinter::BeginDoc() {
  CheckIdle();
  EnsureOutputFile();
  printer_->setDocName(QString());
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(printer_.get())) throw EError(kBadPrinter);
  painter_ = std::move(painter);
  canvas_->Attach(painter_.get());
}

void TPrinter::NewPage() {
  if (!Printing()) return;
  printer_->newPage();
  LetPendingEventsRun();
}

void TPrinter::EndDoc() {
  if (!Printing()) return;
  Finish();
  LetPendingEventsRun();
  PostWaiting();
}

void TPrinter::Abort() {
  if (!Printing()) return;
  // Qt's engines cannot withdraw a started job: ending it is what frees the
  // printer for the next one.
  printer_->abort();
  Finish();
  PostWaiting();
}

void TPrinter::Finish() {
  canvas_->Detach();
  std::unique_ptr<QPainter> painter = std::move(painter_);
  if (painter->isActive()) painter->end();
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

int TPrinter::PageWidth() const { return printer_->width(); }
int TPrinter::PageHeight() const { return printer_->height(); }

bool TPrinter::PrintsToFile() const { return printer_->outputFormat() == QPrinter::PdfFormat; }

std::string TPrinter::OutputFileName() const { return U(printer_->outputFileName()); }

void TPrinter::SetOutputFileName(const std::string& path) {
  CheckIdle();
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setOutputFileName(Q(path));
}

std::string TPrinter::PrinterName() const {
  return PrintsToFile() ? std::string() : U(printer_->printerName());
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
  EnsureOutputFile();
}

void TPrinter::EnsureOutputFile() {
  // A PDF printer without a file cannot begin, and stays stuck if asked to.
  if (PrintsToFile() && printer_->outputFileName().isEmpty())
    printer_->setOutputFileName(Q(DefaultOutputFileName()));
}

void TPrinter::CheckIdle() const {
  if (Printing()) throw EError(kPrinting);
}

TPrinter& Printer() {
  // Made after the application object and released with it: a QPrinter needs
  // the application's fonts.
  static TPrinter* printer = [] {
    auto* p = new TPrinter;
    qAddPostRoutine([] { delete &Printer(); });
    return p;
  }();
  return *printer;
}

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
