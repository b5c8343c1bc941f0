#pragma once
// The printer text channel: lays out Windows-1252 text on pages by fixed rules,
// against a small drawing-surface interface (all lengths in printer dots), so the
// layout runs and is tested without a printer.
#include <cstddef>
#include <string_view>

// What the channel needs of a printer page: its size, the font's metrics and
// drawing. The surface is on its first page when the channel is opened on it.
class TDrawingSurface {
 public:
  virtual ~TDrawingSurface() = default;
  // Printable width and height of a page.
  virtual double PageWidth() = 0;
  virtual double PageHeight() = 0;
  // Width of a run of drawable bytes in the current font.
  virtual double TextWidth(std::string_view run) = 0;
  // The font's character cell height.
  virtual double CharHeight() = 0;
  // The font's average character width.
  virtual double AverageCharWidth() = 0;
  // Draws a run with the top of its character cells at (x, y).
  virtual void DrawText(double x, double y, std::string_view run) = 0;
  // Ends the page in progress and begins a new one.
  virtual void NewPage() = 0;
  // Ends the last page and with it the document.
  virtual void EndDocument() = 0;
};

// Tab stops lie at every multiple of this many average character widths.
inline constexpr double kTabWidthInChars = 8;
// A tab moves at least this far to the right.
inline constexpr double kTabMinMoveDots = 2;
// Leading added to the cell height of a printed line that holds text.
inline constexpr double kLineLeadingDots = 2;

// Renders written text on a surface: runs cut at the right edge, tab stops, form
// feeds, line breaks and page breaks. Lives for one print job.
class TPrinterTextChannel {
 public:
  // Opens the channel: reads the page size, starts at the top-left corner.
  explicit TPrinterTextChannel(TDrawingSurface& surface);
  TPrinterTextChannel(const TPrinterTextChannel&) = delete;
  TPrinterTextChannel& operator=(const TPrinterTextChannel&) = delete;

  // Renders `bytes` at once; a run of drawable characters ends at the end of each
  // call. Does nothing once the channel is closed.
  void Write(std::string_view bytes);
  // Renders one line followed by CR LF.
  void WriteLine(std::string_view line);
  // Ends the last page, even an empty one, and the document; later calls do nothing.
  void Close();

  double X() const { return x_; }
  double Y() const { return y_; }
  // Height of the printed line in progress; 0 while nothing is drawn on it.
  double LineHeight() const { return h_; }

 private:
  void PutRun(std::string_view run);
  void Draw(std::string_view run, double width);
  void Tab();
  void LineBreak();
  void FormFeed();
  struct TFit {
    std::size_t length;  // bytes of the longest prefix no wider than the room
    double width;        // its width
  };
  // The longest prefix of `run` no wider than `room` (prefix widths grow with length).
  TFit LongestFit(std::string_view run, double room);
  // Lengths around the longest fit: the prefix `fits` is no wider than the
  // room, the prefix of `tooLong` bytes is wider (0: the whole run fits).
  struct TBracket {
    TFit fits;
    std::size_t tooLong;
  };
  // From a prefix that fits: doubled until it is too wide or the whole run.
  TBracket Widen(std::string_view run, double room, TFit fits);
  // From a prefix too wide: halved until one fits, or none does down to one byte.
  TBracket Narrow(std::string_view run, double room, std::size_t tooLong);
  // The bracket halved down to the longest fit.
  TFit Bisect(std::string_view run, double room, TBracket bracket);

  TDrawingSurface& surface_;
  double x_ = 0;
  double y_ = 0;
  double w_ = 0;
  double p_ = 0;
  double h_ = 0;
  bool closed_ = false;
};

