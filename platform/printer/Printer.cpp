#include "platform/printer/Printer.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>
#include <cmath>
#include <utility>

#include "platform/core/Error.h"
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

// A job for a PDF file: a PDF writer over the printer object's own file, laid
// out as the QPrinter's settings say. Where it can, the job writes beside the
// file and puts the complete listing in its place in one step, as a save does:
// a job that fails (a full disk) leaves the old file as it was.
class TPdfJob {
 public:
  explicit TPdfJob(const QPrinter& settings)
      : output_(settings.outputFileName()), file_(output_), writer_(&file_) {
    writer_.setResolution(settings.resolution());
    writer_.setPageLayout(settings.pageLayout());
    writer_.setPdfVersion(settings.pdfVersion());
    writer_.setCreator(settings.creator());
    writer_.setTitle(settings.docName());
  }
  ~TPdfJob() { Discard(); }
  TPdfJob(const TPdfJob&) = delete;
  TPdfJob& operator=(const TPdfJob&) = delete;

  // Opens the file the listing is written to: beside the output file when the
  // folder takes a new file and the output file (symlinks followed) is not
  // there yet or is a regular file of ours with one link, so that a new file
  // can take its place; otherwise the output file itself, emptied. False when
  // it cannot be opened for writing, or is a link another user planted in a
  // shared folder (see FollowLinks).
  bool Open() {
    target_ = FollowLinks(QFile::encodeName(output_));
    if (target_.isEmpty()) return false;
    if (OpenBeside()) return true;
    file_.setFileName(QFile::decodeName(target_));
    return file_.open(QIODevice::WriteOnly | QIODevice::Truncate);
  }
  QPdfWriter& Writer() { return writer_; }
  std::string Path() const { return U(output_); }
  // The errno of the first failed write to the file, 0 while none failed.
  int WriteError() const {
    if (file_.WriteError()) return file_.WriteError();
    return file_.error() != QFileDevice::NoError ? EIO : 0;
  }
  // Writes out and closes the file; 0 when every byte of it was written and it
  // is in place, else the errno of the failure.
  // A listing written beside that fails leaves the output file as it was. One
  // written into the output file itself is removed when not wholly written, as
  // a failed save leaves none: a truncated PDF would pass for the listing. A
  // device such as /dev/full is never a file of ours to remove.
  int Close() {
    errno = 0;
    if (!file_.flush()) file_.NoteFailure();
    if (beside_ >= 0 && !WriteError() && ::fsync(beside_) != 0) file_.NoteFailure();
    int error = WriteError();
    if (beside_ >= 0) {
      if (!error) error = PutInPlace();
      Discard();
      return error;
    }
    errno = 0;
    file_.close();  // reports a failure of its own, such as a delayed one of a network disk
    if (file_.error() != QFileDevice::NoError) file_.NoteFailure();
    error = WriteError();
    if (error && QFileInfo(file_.fileName()).isFile()) QFile::remove(file_.fileName());
    return error;
  }

 private:
  // `path` with its links followed as a save follows them: in a sticky folder
  // that anyone may write to, a link is followed only when it is ours or the
  // folder owner's, whatever the system's own rule says, as another user may
  // have planted it there to lead the listing over a file of ours. Empty when a
  // link may not be followed or cannot be read.
  static QByteArray FollowLinks(QByteArray path) {
    constexpr int kMaxHops = 40;  // the kernel's own limit before ELOOP
    for (int hops = 0; !path.isEmpty() && hops <= kMaxHops; ++hops) {
      struct stat status {};
      if (::lstat(path.constData(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
      const qsizetype slash = path.lastIndexOf('/');
      const QByteArray folder = slash < 0 ? QByteArray(".") : path.left(std::max<qsizetype>(slash, 1));
      struct stat folderStatus {};
      if (::stat(folder.constData(), &folderStatus) != 0) return {};
      const bool shared = (folderStatus.st_mode & S_ISVTX) && (folderStatus.st_mode & S_IWOTH);
      if (shared && status.st_uid != ::geteuid() && status.st_uid != folderStatus.st_uid) return {};
      char link[PATH_MAX];
      const ssize_t n = ::readlink(path.constData(), link, sizeof link);
      if (n <= 0 || n == static_cast<ssize_t>(sizeof link)) return {};
      const QByteArray text(link, n);
      path = text.startsWith('/') ? text : path.left(slash + 1) + text;
    }
    return {};
  }

  // Opens a new file beside target_ (the output file, its links followed).
  bool OpenBeside() {
    const QByteArray target = target_;
    struct stat status {};
    bool exists = false;
    if (::stat(target.constData(), &status) == 0) {
      if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != ::geteuid()) return false;
      exists = true;
    } else if (errno != ENOENT) {
      return false;
    }
    const qsizetype slash = target.lastIndexOf('/');
    folder_ = slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
    // Unnamed until complete where the file system can, so a killed job leaves
    // nothing; the permission bits are the file's, or a new file's.
    int fd = ::open(folder_.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      named_ = FreshName(O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fd);
    }
    if (fd < 0) return false;
    // The listing keeps the old file's group and bits; under a group of its
    // own, whose members may not be the file's readers, no group rights.
    mode_t bits = status.st_mode & 07777;
    struct stat made {};
    if (exists && ::fstat(fd, &made) == 0 && made.st_gid != status.st_gid &&
        ::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0)
      bits &= ~static_cast<mode_t>(0070);
    if (exists && ::fchmod(fd, bits) != 0) {
      ::close(fd);
      if (!named_.isEmpty()) ::unlink(named_.constData());
      named_.clear();
      return false;
    }
    beside_ = fd;
    if (file_.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return true;
    Discard();
    return false;
  }

  // A name in the output file's folder that nothing has, opened (or linked to
  // the unnamed file) with `flags`; `fd` receives the open file. Empty when
  // none could be had.
  QByteArray FreshName(int flags, int& fd, int linkFrom = -1) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const QByteArray name =
          folder_ + "/.scrivora-pdf-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
      if (linkFrom >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(linkFrom);
        if (::linkat(linkFrom, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ||
            ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
          return name;
      } else if ((fd = ::open(name.constData(), flags, 0666)) >= 0) {
        return name;
      }
      if (errno != EEXIST) return QByteArray();
    }
    return QByteArray();
  }

  // Renames the complete listing over the output file. Returns 0 or errno.
  int PutInPlace() {
    if (named_.isEmpty()) {
      int unused = -1;
      named_ = FreshName(0, unused, beside_);
      if (named_.isEmpty()) return errno ? errno : EEXIST;
    }
    if (::rename(named_.constData(), target_.constData()) != 0) return errno;
    named_.clear();
    const int folder = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);  // best effort: the listing itself is on disk
      ::close(folder);
    }
    return 0;
  }

  // Drops the file written beside, which is not in place: the output file stays.
  void Discard() {
    if (beside_ < 0) return;
    file_.close();
    ::close(beside_);
    beside_ = -1;
    if (!named_.isEmpty()) ::unlink(named_.constData());
    named_.clear();
  }

  const QString output_;  // the output file, as the printer names it
  TJobFile file_;
  QPdfWriter writer_;  // after the file, which it writes until the painter ends
  int beside_ = -1;    // the file written beside the output file
  QByteArray folder_;  // the output file's folder
  QByteArray target_;  // the output file, its links followed
  QByteArray named_;   // the name of the file beside, while it has one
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
    if (!pdfJob->Open()) throw EError(kBadPrinter);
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
  const std::string path = pdfJob_ ? pdfJob_->Path() : std::string();
  const int error = Finish();
  LetPendingEventsRun();
  PostWaiting();
  if (error) throw EError(CannotWriteMessage(path, error));
}

void TPrinter::Abort() {
  if (!Printing()) return;
  // Qt's engines cannot withdraw a started job: ending it is what frees the
  // printer for the next one.
  if (!pdfJob_) printer_->abort();
  Finish();
  PostWaiting();
}

int TPrinter::Finish() {
  canvas_->Detach();
  std::unique_ptr<QPainter> painter = std::move(painter_);
  if (painter->isActive()) painter->end();
  const std::unique_ptr<TPdfJob> pdfJob = std::move(pdfJob_);
  return pdfJob ? pdfJob->Close() : 0;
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
