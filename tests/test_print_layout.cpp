// The printer text channel's layout against a recording surface with simple
// metrics: 'a'-like bytes 10 dots wide, 'i' 1 dot, 'M' 30 dots, '#' 250 dots (wider
// than any page here); cells 20 dots high, so a line of text is 22 dots; T = 80.
#include "print/PrintLayout.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

struct TDrawn {
  int page;
  double x;
  double y;
  std::string text;
  bool operator==(const TDrawn&) const = default;
};

void PrintTo(const TDrawn& d, std::ostream* os) {
  *os << "{page " << d.page << ", " << d.x << ", " << d.y << ", \"" << d.text << "\"}";
}

class TRecordingSurface : public TDrawingSurface {
 public:
  TRecordingSurface(double width, double height) : width_(width), height_(height) {}

  double PageWidth() override { return width_; }
  double PageHeight() override { return height_; }
  double TextWidth(std::string_view run) override {
    measured += run.size();
    double w = 0;
    for (char c : run) w += CharWidth(c);
    return w;
  }
  double CharHeight() override { return 20; }
  double AverageCharWidth() override { return 10; }
  void DrawText(double x, double y, std::string_view run) override {
    drawn.push_back({pages, x, y, std::string(run)});
  }
  void NewPage() override { ++pages; }
  void EndDocument() override { ++ends; }

  static double CharWidth(char c) {
    switch (c) {
      case 'i': return 1;
      case 'M': return 30;
      case '#': return 250;
      default: return 10;
    }
  }

  std::vector<TDrawn> drawn;
  std::size_t measured = 0;  // bytes passed to TextWidth
  int pages = 1;
  int ends = 0;

 private:
  double width_;
  double height_;
};

struct TLayoutCase {
  const char* name;
  std::vector<std::string> lines;  // each written followed by CR LF
  double width;
  double height;
  std::vector<TDrawn> drawn;
  int pages;
};

void PrintTo(const TLayoutCase& c, std::ostream* os) { *os << c.name; }

// Rows of `count` drawings of `piece`, one per printed line from the top of page 1.
std::vector<TDrawn> Column(const std::string& piece, int count) {
  std::vector<TDrawn> rows;
  for (int i = 0; i < count; ++i) rows.push_back({1, 0, 22.0 * i, piece});
  return rows;
}

class PrintLayout : public ::testing::TestWithParam<TLayoutCase> {};

TEST_P(PrintLayout, DrawsWhereTheRulesPlaceText) {
  const TLayoutCase& c = GetParam();
  const TDeadline deadline("the layout of a listing");
  TRecordingSurface surface(c.width, c.height);
  TPrinterTextChannel channel(surface);
  for (const std::string& line : c.lines) channel.WriteLine(line);
  channel.Close();
  channel.Close();
  EXPECT_EQ(surface.drawn, c.drawn);
  EXPECT_EQ(surface.pages, c.pages);
  EXPECT_EQ(surface.ends, 1);
}

const std::string k26 = "abcdefghijklmnopqrstuvwxyz";

INSTANTIATE_TEST_SUITE_P(
    Rules, PrintLayout,
    ::testing::Values(
        TLayoutCase{"EmptyTextIsOneEmptyPage", {}, 200, 1000, {}, 1},
        TLayoutCase{"LinesStackByCellHeightPlusTwo", {"ab", "cd"}, 200, 1000,
                    {{1, 0, 0, "ab"}, {1, 0, 22, "cd"}}, 1},
        TLayoutCase{"EmptyLineAdvancesByCharHeight", {"ab", "", "cd"}, 200, 1000,
                    {{1, 0, 0, "ab"}, {1, 0, 42, "cd"}}, 1},
        TLayoutCase{"CarriageReturnOnlyEndsTheRun", {"ab\rcd"}, 200, 1000,
                    {{1, 0, 0, "ab"}, {1, 20, 0, "cd"}}, 1},
        TLayoutCase{"TabFromZeroGoesToT", {"\tab"}, 200, 1000, {{1, 80, 0, "ab"}}, 1},
        TLayoutCase{"TabFromTMinusTwoGoesToT", {"aaaaaaaiiiiiiii\tb"}, 200, 1000,
                    {{1, 0, 0, "aaaaaaaiiiiiiii"}, {1, 80, 0, "b"}}, 1},
        TLayoutCase{"TabFromTMinusOneGoesTo2T", {"aaaaaaaiiiiiiiii\tb"}, 200, 1000,
                    {{1, 0, 0, "aaaaaaaiiiiiiiii"}, {1, 160, 0, "b"}}, 1},
        TLayoutCase{"TabBeyondWidthBreaksTheLine", {"\t\tab\tc"}, 200, 1000,
                    {{1, 160, 0, "ab"}, {1, 0, 22, "c"}}, 1},
        TLayoutCase{"RunCutInsideAWord", {k26}, 200, 1000,
                    {{1, 0, 0, "abcdefghijklmnopqrst"}, {1, 0, 22, "uvwxyz"}}, 1},
        TLayoutCase{"RunCutAfterATab", {"\t" + k26}, 200, 1000,
                    {{1, 80, 0, "abcdefghijkl"}, {1, 0, 22, "mnopqrstuvwxyz"}}, 1},
        TLayoutCase{"NothingFitsAfterATab", {"\t\tMM"}, 185, 1000,
                    {{1, 0, 20, "MM"}}, 1},
        TLayoutCase{"FormFeedMidLine", {"ab\fcd", "ef"}, 200, 1000,
                    {{1, 0, 0, "ab"}, {2, 0, 0, "cd"}, {2, 0, 22, "ef"}}, 2},
        // P - 2H = 66: a line that ends at y = 66 stays, one that ends at 88 breaks.
        TLayoutCase{"PageBreakAtPMinus2H", {"a", "b", "c", "d", "e"}, 200, 110,
                    {{1, 0, 0, "a"}, {1, 0, 22, "b"}, {1, 0, 44, "c"}, {1, 0, 66, "d"},
                     {2, 0, 0, "e"}}, 2},
        TLayoutCase{"BreakAfterLastLineLeavesAnEmptyPage", {"a", "b", "c", "d"}, 200, 110,
                    {{1, 0, 0, "a"}, {1, 0, 22, "b"}, {1, 0, 44, "c"}, {1, 0, 66, "d"}}, 2},
        // After an empty line the margin is twice the character height: 42 > 80 - 40.
        TLayoutCase{"PageBreakAfterEmptyLine", {"a", "", "b"}, 200, 80,
                    {{1, 0, 0, "a"}, {2, 0, 0, "b"}}, 2},
        TLayoutCase{"LineOf300CharactersPrintedWhole", {std::string(300, 'x')}, 200, 10000,
                    Column(std::string(20, 'x'), 15), 1},
        TLayoutCase{"CharacterWiderThanWidthAloneOnItsLine", {"a#b"}, 200, 1000,
                    {{1, 0, 0, "a"}, {1, 0, 22, "#"}, {1, 0, 44, "b"}}, 1},
        TLayoutCase{"WideCharacterAfterATab", {"\t\t#"}, 200, 1000, {{1, 0, 20, "#"}}, 1}),
    [](const ::testing::TestParamInfo<TLayoutCase>& info) { return info.param.name; });

// The layout state a caller can watch: the channel writes what it is given as is.
TEST(PrintLayoutChannel, WriteAcrossCallsKeepsThePosition) {
  TRecordingSurface surface(200, 1000);
  TPrinterTextChannel channel(surface);
  channel.Write("ab");
  EXPECT_EQ(channel.X(), 20);
  EXPECT_EQ(channel.LineHeight(), 22);
  channel.Write("cd\r\n");
  EXPECT_EQ(channel.X(), 0);
  EXPECT_EQ(channel.Y(), 22);
  EXPECT_EQ(channel.LineHeight(), 0);
  EXPECT_EQ(surface.drawn, (std::vector<TDrawn>{{1, 0, 0, "ab"}, {1, 20, 0, "cd"}}));
}

// With characters of unequal widths the cut still falls after the last character
// that fits: each printed line holds the longest start of the rest of the run
// whose width does not exceed the page width, for every page width.
TEST(PrintLayoutChannel, ProportionalRunIsCutAfterTheLastCharacterThatFits) {
  const TDeadline deadline("the layout of proportional runs");
  std::string mixed;
  for (int k = 0; k < 120; ++k) mixed += "iMaiiaMiaa"[k * 7 % 10];
  for (const std::string& run : {std::string(300, 'i'), std::string(12, 'M'), mixed}) {
    for (int width = 30; width <= 260; ++width) {
      SCOPED_TRACE(testing::Message() << run.substr(0, 12) << "... on a page " << width << " wide");
      std::vector<std::string> expected;  // character by character, as the rule reads
      std::string piece;
      double used = 0;
      for (char c : run) {
        if (used + TRecordingSurface::CharWidth(c) > width) {
          expected.push_back(piece);
          piece.clear();
          used = 0;
        }
        piece += c;
        used += TRecordingSurface::CharWidth(c);
      }
      expected.push_back(piece);

      TRecordingSurface surface(width, 1e9);
      TPrinterTextChannel channel(surface);
      channel.Write(run);
      std::vector<std::string> printed;
      for (const TDrawn& d : surface.drawn) printed.push_back(d.text);
      ASSERT_EQ(printed, expected);
    }
  }
}

// Cutting a long run measures each piece near its own length, not the whole rest.
TEST(PrintLayoutChannel, LongRunIsMeasuredInLinearTime) {
  const TDeadline deadline("the layout of a long run");
  TRecordingSurface surface(200, 1e9);
  TPrinterTextChannel channel(surface);
  const std::string run(30000, 'a');
  channel.Write(run);
  ASSERT_EQ(surface.drawn.size(), 1500u);
  EXPECT_LT(surface.measured, 20 * run.size());
}

}  // namespace
