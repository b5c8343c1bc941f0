#include "print/PrintLayout.h"

#include <cmath>

namespace {
constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';
constexpr char kFormFeed = '\f';
constexpr char kCarriageReturn = '\r';

bool IsControl(char c) {
  return c == kTab || c == kLineFeed || c == kFormFeed || c == kCarriageReturn;
}
}  // namespace

TPrinterTextChannel::TPrinterTextChannel(TDrawingSurface& surface)
    : surface_(surface), w_(surface.PageWidth()), p_(surface.PageHeight()) {}

void TPrinterTextChannel::Write(std::string_view bytes) {
  if (closed_) return;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (!IsControl(c)) continue;
    PutRun(bytes.substr(start, i - start));
    start = i + 1;
    switch (c) {
      case kTab: Tab(); break;
      case kLineFeed: LineBreak(); break;
      case kFormFeed: FormFeed(); break;
      default: break;  // a carriage return only ends the run
    }
  }
  PutRun(bytes.substr(start));
}

void TPrinterTextChannel::WriteLine(std::string_view line) {
  Write(line);
  Write("\r\n");
}

void TPrinterTextChannel::Close() {
  if (closed_) return;
  closed_ = true;
  surface_.EndDocument();
}

void TPrinterTextChannel::PutRun(std::string_view run) {
  while (!run.empty()) {
    TFit fit = LongestFit(run, w_ - x_);
    if (fit.length == run.size()) {
      Draw(run, fit.width);
      return;
    }
    // A character wider than the whole line gets a line of its own, so the
    // layout always moves on.
    if (fit.length == 0 && x_ == 0) fit = {1, surface_.TextWidth(run.substr(0, 1))};
    if (fit.length > 0) Draw(run.substr(0, fit.length), fit.width);
    LineBreak();
    run.remove_prefix(fit.length);
  }
}

TPrinterTextChannel::TFit TPrinterTextChannel::LongestFit(std::string_view run, double room) {
  // The first probe is the length the average width predicts, so a run that fits
  // costs one measure; from there the bracket doubles or halves, then is halved
  // down to one byte. A cut thus costs O(m log m) for a piece of m bytes, however
  // long the rest of the run.
  const std::size_t n = run.size();
  const double average = surface_.AverageCharWidth();
  const double predicted = average > 0 ? std::floor(room / average) : static_cast<double>(n);
  const std::size_t probe = predicted < 1 ? 1 : predicted >= static_cast<double>(n) ? n
                                                                                     : static_cast<std::size_t>(predicted);
  const double width = surface_.TextWidth(run.substr(0, probe));
  const TBracket bracket = width <= room ? Widen(run, room, {probe, width}) : Narrow(run, room, probe);
  if (bracket.fits.length == n) return bracket.fits;
  return Bisect(run, room, bracket);
}

TPrinterTextChannel::TBracket TPrinterTextChannel::Widen(std::string_view run, double room, TFit fits) {
  const std::size_t n = run.size();
  while (fits.length < n) {
    const std::size_t probe = fits.length > n / 2 ? n : fits.length * 2;
    const double width = surface_.TextWidth(run.substr(0, probe));
    if (width > room) return {fits, probe};
    fits = {probe, width};
  }
  return {fits, 0};
}

TPrinterTextChannel::TBracket TPrinterTextChannel::Narrow(std::string_view run, double room, std::size_t tooLong) {
  while (tooLong > 1) {
    const std::size_t probe = tooLong / 2;
    const double width = surface_.TextWidth(run.substr(0, probe));
    if (width <= room) return {{probe, width}, tooLong};
    tooLong = probe;
  }
  return {{0, 0}, tooLong};
}

TPrinterTextChannel::TFit TPrinterTextChannel::Bisect(std::string_view run, double room, TBracket bracket) {
  TFit fits = bracket.fits;
  std::size_t tooLong = bracket.tooLong;
  while (tooLong - fits.length > 1) {
    const std::size_t probe = fits.length + (tooLong - fits.length) / 2;
    const double width = surface_.TextWidth(run.substr(0, probe));
    if (width > room) {
      tooLong = probe;
    } else {
      fits = {probe, width};
    }
  }
  return fits;
}

void TPrinterTextChannel::Draw(std::string_view run, double width) {
  surface_.DrawText(x_, y_, run);
  x_ += width;
  const double height = surface_.CharHeight();
  if (height > h_) h_ = height + kLineLeadingDots;
}

void TPrinterTextChannel::Tab() {
  const double tabWidth = kTabWidthInChars * surface_.AverageCharWidth();
  // A font without width still moves a tab by the least step.
  const double target = x_ + kTabMinMoveDots;
  x_ = tabWidth > 0 ? std::ceil(target / tabWidth) * tabWidth : target;
  if (x_ > w_) LineBreak();
}

void TPrinterTextChannel::LineBreak() {
  x_ = 0;
  // A line without text advances by the font's character height and keeps the
  // same room below it as a line of text.
  const double advance = h_ > 0 ? h_ : surface_.CharHeight();
  y_ += advance;
  if (y_ > p_ - 2 * advance) {
    surface_.NewPage();
    y_ = 0;
  }
  h_ = 0;
}

void TPrinterTextChannel::FormFeed() {
  surface_.NewPage();
  x_ = 0;
  y_ = 0;
}

