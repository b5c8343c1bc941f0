#pragma once
// TPrinter: the program's single printer object over one QPrinter: the selected
// printer with its settings (at start the system's default, or a PDF file when
// there is no print queue), the job state, and the drawing surface of the job.
// A job for a print queue runs on the QPrinter; a job for a PDF file runs on a
// PDF writer over a file of the printer object's own, whose write errors it sees.
#include <functional>
#include <memory>
#include <vector>
#include <string>
#include <string_view>

#include <QFont>
#include <QFontMetricsF>

class QColor;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace platform {

class TFont;

// The drawing surface of a print job, all lengths in printer dots.
class TPrinterCanvas {
 public:
  explicit TPrinterCanvas(QPrinter& printer);
  ~TPrinterCanvas();
  TPrinterCanvas(const TPrinterCanvas&) = delete;
  TPrinterCanvas& operator=(const TPrinterCanvas&) = delete;

  // Takes typeface, size (points at the printer's resolution), style and colour.
  void SetFont(const TFont& font);
  // Width of Windows-1252 text in the current font.
  double TextWidth(std::string_view bytes) const;
  // The font's character cell height.
  double TextHeight() const;
  double AverageCharWidth() const;
  // Draws Windows-1252 text with the top of its character cells at (x, y);
  // only while a job is open.
  void TextOut(double x, double y, std::string_view bytes);

 private:
  friend class TPrinter;
  // Draws with `painter` from now on, measuring on the device it paints.
  void Attach(QPainter* painter);
  void Detach();
  // Measures the current font on the job's device, or the printer's when idle.
  void Measure();
  // The text colour, in grey when the printer is set to print in greys.
  QColor PenColor() const;

  QPrinter& printer_;
  QPainter* painter_ = nullptr;
  QFont font_;
  unsigned color_ = 0;  // 0x00BBGGRR
  QFontMetricsF metrics_;
};

class TPdfJob;

class TPrinter {
 public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // True from BeginDoc until EndDoc or Abort.
  bool Printing() const { return painter_ != nullptr; }
  // Starts a job with an empty document name on the selected printer, its first
  // page begun. Throws EError("Impression en cours") while a job is open,
  // EError("Ne peut créer le fichier %s : <cause>") when a PDF file may not be
  // written (never waiting: a FIFO is refused), and EError("Imprimante
  // sélectionnée incorrecte") when the printer cannot be opened.
  void BeginDoc();
  // Ends the page in progress, lets pending events run, begins the next page.
  // Throws EError(CannotWriteMessage), the job still open for the caller to
  // abort, once a write to a PDF file has failed.
  void NewPage();
  // Ends the last page and the job, which goes to the print queue or the file,
  // then lets pending events run. Throws EError(CannotWriteMessage), the job
  // ended all the same and the old file as it was, when any of a PDF file's
  // bytes could not be written or put in the file's place.
  void EndDoc();
  // Ends a job that a failure interrupted, so the next job starts afresh; the
  // pages already produced are not withdrawn. Does nothing when no job is open.
  void Abort();

  // Posts `action` to the message loop for when no job is open: at once when
  // idle, otherwise once the job has ended or been aborted (a close of the main
  // window asked for during a job waits for it this way). `action` must not throw.
  void WhenIdle(std::function<void()> action);

  TPrinterCanvas& Canvas() { return *canvas_; }
  // The printable area of a page, in dots.
  int PageWidth() const;
  int PageHeight() const;

  // True when the selected printer is a PDF file rather than a print queue.
  bool PrintsToFile() const;
  // The PDF file written when printing to a file (UTF-8 path).
  std::string OutputFileName() const;
  // The PDF file last printed to or chosen in this run (at first the default
  // file), which a print dialog proposes when the user switches to a file.
  std::string LastOutputFileName() const { return lastOutputFile_; }
  // Prints to the PDF file `path` from now on; throws EError("Impression en cours")
  // while a job is open.
  void SetOutputFileName(const std::string& path);
  // The name of the selected print queue; empty when printing to a file.
  std::string PrinterName() const;
  // True when the print system makes the copies of a job itself.
  bool MakesCopies() const;
  // True when a job must produce its pages last first itself: printing to a PDF
  // file in reverse order. A print queue is handed the order and reverses the job.
  bool ReversesPagesInJob() const;
  // Number of copies and collation that the print system makes of the next job;
  // throws EError("Impression en cours") while a job is open.
  void SetCopies(int copies, bool collate);

  // Copies the selected printer and its settings into `target` (for a dialog to edit).
  void SaveSettings(QPrinter& target) const;
  // Makes the printer and settings of `source` the selected printer; throws
  // EError("Impression en cours"), changing nothing, while a job is open.
  void LoadSettings(const QPrinter& source);

  QPrinter& QtPrinter() { return *printer_; }

 private:
  // Gives a PDF printer without a file the last file used, and remembers a
  // file it has; leaves the margins at the device's minimum.
  void AfterChange();
  void CheckIdle() const;
  // The device the job in progress paints, or the QPrinter when idle.
  QPagedPaintDevice& JobDevice() const;
  // Ends the job; "", or the message that says why its PDF file could not be
  // wholly written and put in place.
  std::string Finish();
  // Posts what waited for the job, after the job's last events have run.
  void PostWaiting();

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<TPdfJob> pdfJob_;  // only while a job for a PDF file is open
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<TPrinterCanvas> canvas_;
  std::vector<std::function<void()>> whenIdle_;
  std::string lastOutputFile_;
};

// The program's printer object, created on first use and alive until the
// application object goes. Creating it may contact the print system.
TPrinter& Printer();

// True while the printer object has a job open; false, without creating the
// printer object (nor contacting the print system), when it was never used.
bool PrinterPrinting();

// The file a PDF job writes when none was chosen: "scrivora.pdf" in the user's
// documents folder, or in the home folder when there is none.
std::string DefaultOutputFileName();

// Copies the printer choice and its settings (output, page layout, copies,
// collation, duplex, colour, and a print queue's own job options) from one
// QPrinter to another that is not printing.
void CopyPrinterSettings(const QPrinter& from, QPrinter& to);

}  // namespace platform
