// The printer text channel on random text, page sizes and metrics: it always
// ends, draws every drawable byte once and in order, stays inside the page's width
// (but for a lone character wider than it), and every page starts at the top.
#include "print/PrintLayout.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool IsControl(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "broken: %s\n", what);
    abort();
  }
}

class TCheckingSurface : public TDrawingSurface {
 public:
  double width = 0;
  double height = 0;
  double charHeight = 0;
  double averageWidth = 0;
  double widths[256] = {};

  std::string drawn;
  long pages = 1;
  int ends = 0;
  bool atNewPage = false;

  double PageWidth() override { return width; }
  double PageHeight() override { return height; }
  double TextWidth(std::string_view run) override {
    double w = 0;
    for (unsigned char c : run) w += widths[c];
    return w;
  }
  double CharHeight() override { return charHeight; }
  double AverageCharWidth() override { return averageWidth; }
  void DrawText(double x, double y, std::string_view run) override {
    Check(ends == 0, "drawing after the end");
    Check(!run.empty(), "empty run drawn");
    for (char c : run) Check(!IsControl(c), "control character drawn");
    Check(x >= 0 && y >= 0, "drawn left of or above the page");
    const double right = x + TextWidth(run);
    Check(right <= width + 1e-9 * (1 + width) || (run.size() == 1 && x == 0),
          "drawn beyond the page's width");
    // A printed line either opens its page or fits wholly above its bottom.
    Check(y == 0 || y + charHeight <= height + 1e-9 * (1 + height), "line below the page");
    if (atNewPage) Check(x == 0 && y == 0, "page not started at the top-left corner");
    atNewPage = false;
    drawn.append(run);
  }
  void NewPage() override {
    Check(ends == 0, "new page after the end");
    ++pages;
    atNewPage = true;
  }
  void EndDocument() override { ++ends; }
};

double Dots(const std::uint8_t* p) { return (p[0] | (p[1] << 8)) / 4.0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 9;
  if (size < kHeader) return 0;
  TCheckingSurface surface;
  surface.width = Dots(data);
  surface.height = Dots(data + 2);
  surface.charHeight = data[4] / 2.0;
  surface.averageWidth = data[5] / 4.0;
  // Widths from 0 to 63.75 dots, varied per byte by two seeds.
  for (int c = 0; c < 256; ++c)
    surface.widths[c] = ((c * (data[6] | 1) + data[7]) % 256) / 4.0 * (data[8] % 2 ? 1 : 0.25);
  const std::string_view text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);

  TPrinterTextChannel channel(surface);
  // Each control character is written alone: a run ends at a control character
  // anyway, and the position after each one can then be checked.
  std::size_t start = 0;
  std::size_t breaks = 0;
  auto write = [&](std::string_view piece) {
    surface.atNewPage = false;
    channel.Write(piece);
    Check(channel.X() >= 0 && channel.Y() >= 0, "position off the page");
    if (surface.atNewPage) Check(channel.X() == 0 && channel.Y() == 0, "new page not at the top");
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsControl(text[i])) continue;
    if (i > start) write(text.substr(start, i - start));
    write(text.substr(i, 1));
    start = i + 1;
    ++breaks;
  }
  if (start < text.size()) write(text.substr(start));
  channel.Close();

  std::string expected;
  for (char c : text)
    if (!IsControl(c)) expected.push_back(c);
  Check(surface.drawn == expected, "drawable characters not drawn once each, in order");
  Check(surface.ends == 1, "document not ended once");
  // Every page comes from a control character or from a cut before a drawn byte.
  Check(surface.pages <= 1 + static_cast<long>(breaks + expected.size()), "too many pages");
  return 0;
}
