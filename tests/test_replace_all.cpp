// Replace-all in one pass (ReplaceAllInMemo, TMemo::ReplaceRanges) against the
// way it was made before, one search and one replacement per occurrence on
// the memo itself: same text, same selection, same change, and always an end.
#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "MemoSupport.h"
#include "TestSupport.h"
#include "platform/core/Error.h"
#include "platform/core/FindOptions.h"
#include "platform/core/LineBreaks.h"
#include "platform/widgets/Memo.h"
#include "search/FindInMemo.h"

using platform::TMemo;

namespace {

using O = TFindOption;

const TFindOptions kFwd{O::frDown};
const TFindOptions kBack{};
const TFindOptions kFwdWord{O::frDown, O::frWholeWord};
const TFindOptions kBackWord{O::frWholeWord};

// Replace-all as the editor made it before: find, replace the occurrence (the
// caret then stands after the inserted text; backwards it is put back before
// it), find again from there, until nothing is found. The one addition is the
// end of a run that stands still: an iteration after which the next search
// would not start further on in its direction is not made. Returns true when
// the run ended that way.
bool OneByOne(TMemo& memo, const std::string& find, const std::string& replace, TFindOptions options) {
  const bool down = options.Contains(O::frDown);
  // What is left to search: forwards after the selection, backwards before it.
  long long left = down ? memo.GetTextLen() - memo.SelStart() - memo.SelLength() : memo.SelStart();
  bool found = FindInMemo(memo, find, options);
  while (found) {
    const int start = memo.SelStart();
    const long long next = down ? memo.GetTextLen() - start - memo.SelLength() : start;
    if (next >= left) return true;
    memo.SetSelText(replace);
    if (!down) memo.SetSelStart(start);
    left = next;
    found = FindInMemo(memo, find, options);
  }
  return false;
}

struct Case {
  std::string text;
  int selStart, selLength;
  std::string find, replace;
  TFindOptions options;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " [" << c.selStart << "," << c.selLength << ") "
      << ::testing::PrintToString(c.find) << " -> " << ::testing::PrintToString(c.replace)
      << " options " << c.options.Bits();
}

// A memo as the main window's, narrow enough that long lines wrap, its lines
// counted (so that the counts are kept edit by edit) and its changes counted.
struct CountedMemo {
  TMemo memo{nullptr};
  int changes = 0;
  explicit CountedMemo(const Case& c) {
    memo.SetBounds(0, 0, 120, 200);
    memo.SetText(c.text);
    memo.SetSelStart(c.selStart);
    memo.SetSelLength(c.selLength);
    memo.Lines().Count();
    memo.BindEvent("OnChange", [this](platform::TComponent*) { ++changes; });
  }
};

// Runs `c` both ways and expects the same outcome; the new way inside an
// update or not, as `inUpdate` says. Returns the text afterwards.
std::string ExpectSameAsOneByOne(const Case& c, bool inUpdate) {
  SCOPED_TRACE(::testing::PrintToString(c) + (inUpdate ? " in an update" : ""));
  const TDeadline deadline("a replace-all of " + ::testing::PrintToString(c));
  CountedMemo before(c);
  const bool stoppedBefore = OneByOne(before.memo, c.find, c.replace, c.options);
  CountedMemo now(c);
  std::optional<platform::TMemoUpdate> update;
  if (inUpdate) update.emplace(now.memo);
  const bool stoppedNow = ReplaceAllInMemo(now.memo, c.find, c.replace, c.options);
  update.reset();

  EXPECT_EQ(now.memo.Text(), before.memo.Text());
  EXPECT_EQ(now.memo.SelStart(), before.memo.SelStart());
  EXPECT_EQ(now.memo.SelLength(), before.memo.SelLength());
  EXPECT_EQ(stoppedNow, stoppedBefore);
  EXPECT_EQ(now.changes, before.changes > 0 ? 1 : 0);
  EXPECT_EQ(now.memo.Text(), DocumentBytes(now.memo));
  EXPECT_EQ(now.memo.Lines().Count(), LinesFromScratch(now.memo));
  // The run is one undo step.
  if (now.changes > 0) {
    now.memo.Editor()->undo();
    EXPECT_EQ(now.memo.Text(), platform::NormalizeLineBreaks(c.text));
    EXPECT_EQ(now.memo.Lines().Count(), LinesFromScratch(now.memo));
  }
  return before.memo.Text();
}

const std::string kGap(40000, ' ');

TEST(ReplaceAll, SameAsOneByOne) {
  const std::string wrapped = "une ligne assez longue pour passer sur plusieurs lignes \xE0 l'\xE9" "cran ";
  const Case cases[] = {
      // Forwards and backwards, case ignored or not.
      {"foo Foo bar", 0, 0, "foo", "x", kFwd},
      {"foo Foo bar", 11, 0, "foo", "x", kBack},
      {"foo Foo bar", 0, 0, "foo", "x", {O::frDown, O::frMatchCase}},
      {"abc def", 1, 2, "zz", "y", kFwd},
      {"abcabcabc", 2, 4, "abc", "X", kFwd},   // from the selection's end
      {"abcabcabc", 7, 1, "abc", "X", kBack},  // from its start
      // The replacement holds the find text: never found again.
      {"a a a", 0, 0, "a", "aa", kFwd},
      {"a a a", 5, 0, "a", "aa", kBack},
      {"aaaa", 0, 0, "aa", "aaa", kFwd},
      {"aaaa", 4, 0, "aa", "aaa", kBack},
      // Emptied text, and lengths that shrink.
      {"aaaa", 0, 0, "aa", "", kFwd},
      {"aaaa", 4, 0, "a", "", kBack},
      {"xaxbx", 0, 0, "x", "", kFwd},
      // Whole words: the character after a backward match is the start of the
      // text that the previous replacement inserted.
      {"cat cat ", 8, 0, "cat ", "-", kBackWord},
      {"cat cat ", 8, 0, "cat ", "X", kBackWord},
      // Nothing inserted: the character after it is the one that followed the
      // occurrence, not the one at the caret before it.
      {"b.b. a", 5, 0, "b.", "", kBackWord},
      {" cat concat cat.", 0, 0, "cat", "chien", kFwdWord},
      {"cat cat", 0, 0, "cat", "c", kFwdWord},
      {"cat cat", 7, 0, "cat", "c", kBackWord},
      {"a_a a\xE9" "a", 0, 0, "a", "bb", kFwdWord},
      {"concat cat", 3, 0, "cat", "x", kFwdWord},
      // Line breaks in the texts, and lines that wrap.
      {"un\r\ndeux\r\nun", 0, 0, "\r\n", " ", kFwd},
      {"un\r\ndeux\r\nun", 13, 0, "\r\n", "", kBack},
      {"a b c", 0, 0, " ", "\n", kFwd},
      {"a b c", 5, 0, " ", "\r", kBack},
      {"a b c", 0, 0, " ", "\r\n\r\n", kFwd},
      {wrapped + wrapped + "\r\n" + wrapped, 0, 0, "ligne", "rang\xE9" "e de mots", kFwd},
      {wrapped + wrapped + "\r\n" + wrapped, 0, 0, " ", "", kFwd},
      {wrapped + "\r\n\r\n" + wrapped, 0, 0, "\r\n", "", kFwd},
      // Find texts that begin or end inside a break, where the selection is
      // moved back before its CR.
      {"a\r\nb", 0, 0, "\nb", "x", kFwd},
      {"a\r\nb", 0, 0, "a\r", "x", kFwd},
      {"a\r\nb\r\nc", 7, 0, "\r", "x", kBack},
      {"a\r\nb\r\nc", 7, 0, "\n", "x", kBack},
      // Beyond 32,767 characters.
      {kGap + "needle" + kGap + "needle", 0, 0, "NEEDLE", "aiguille", kFwd},
      {kGap + "needle" + kGap + "needle", 80012, 0, "needle", "", kBackWord},
  };
  for (const Case& c : cases)
    for (bool inUpdate : {false, true}) ExpectSameAsOneByOne(c, inUpdate);
}

// Random small texts of letters, breaks, spaces and accents, and random
// options and selections, checked the same way.
TEST(ReplaceAll, SameAsOneByOneOnRandomTexts) {
  std::mt19937 random(20260611);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> pieces = {"a", "A", "b", " ", "_", "\xE9", "\xC9", "\r\n", "ab", "."};
  const std::vector<std::string> odd = {"\n", "\r", "\r\n"};
  auto bytes = [&](int most, bool withOdd) {
    std::string s;
    for (int n = pick(most + 1); n > 0; --n)
      s += withOdd && pick(6) == 0 ? odd[static_cast<std::size_t>(pick(3))]
                                   : pieces[static_cast<std::size_t>(pick(static_cast<int>(pieces.size())))];
    return s;
  };
  for (int i = 0; i < 400; ++i) {
    Case c;
    c.text = bytes(14, false);
    do c.find = bytes(2, true);
    while (c.find.empty());
    c.replace = bytes(3, true);
    c.options = TFindOptions{}.Set(O::frDown, pick(2)).Set(O::frMatchCase, pick(3) == 0).Set(O::frWholeWord, pick(3) == 0);
    const int length = static_cast<int>(platform::NormalizeLineBreaks(c.text).size());
    c.selStart = pick(length + 1);
    c.selLength = pick(3) == 0 ? pick(length - c.selStart + 1) : 0;
    ExpectSameAsOneByOne(c, pick(2) == 0);
    if (HasFailure()) return;  // the first differing case says enough
  }
}

// Where the run must end of its own: the expected outcomes, worked out by hand.
TEST(ReplaceAll, EndsEvenWhereAReplacementWouldNotMoveOn) {
  struct Row {
    Case c;
    std::string textAfter;
    int selStartAfter, selLengthAfter;
    bool stopped;
  };
  const Row rows[] = {
      // Backwards each search starts before the inserted text, which holds
      // the find text.
      {{"a a a", 5, 0, "a", "aa", kBack}, "aa aa aa", 0, 0, false},
      {{"foo bar foo", 11, 0, "foo", "xfoo", kBack}, "xfoo bar xfoo", 0, 0, false},
      // Forwards each starts after it.
      {{"aaa", 0, 0, "a", "aa", kFwd}, "aaaaaa", 6, 0, false},
      // A lone LF selects nothing before its CR: the first one puts "x" there
      // and moves on past it; the next would put "x" before the same break
      // again and stay where it is, so the run stops on that empty selection.
      {{"a\r\nb", 0, 0, "\n", "x", kFwd}, "ax\r\nb", 2, 0, true},
      {{"\r\n", 0, 0, "\n", "", kFwd}, "\r\n", 0, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.c));
    const TDeadline deadline("a replace-all of " + ::testing::PrintToString(row.c));
    CountedMemo m(row.c);
    EXPECT_EQ(ReplaceAllInMemo(m.memo, row.c.find, row.c.replace, row.c.options), row.stopped);
    EXPECT_EQ(m.memo.Text(), row.textAfter);
    EXPECT_EQ(m.memo.SelStart(), row.selStartAfter);
    EXPECT_EQ(m.memo.SelLength(), row.selLengthAfter);
  }
}

// Positions in the editor's text are ints: a result past 2 GB cannot be held.
TEST(ReplaceAll, AResultTooLongForTheEditorFailsAndChangesNothing) {
  const std::string text(600 * 1024, 'a');  // 614,400 times 4 KB more: 2.5 GB
  TMemo memo(nullptr);
  memo.SetText(text);
  memo.SetSelStart(0);
  int changes = 0;
  memo.BindEvent("OnChange", [&](platform::TComponent*) { ++changes; });
  try {
    ReplaceAllInMemo(memo, "a", std::string(4097, 'b'), kFwd);
    ADD_FAILURE() << "no failure";
  } catch (const platform::EError& e) {
    EXPECT_STREQ(e.what(), "M\xC3\xA9moire insuffisante");
  }
  EXPECT_EQ(memo.GetTextLen(), static_cast<int>(text.size()));
  EXPECT_EQ(memo.SelStart(), 0);
  EXPECT_EQ(changes, 0);
}

TEST(ReplaceAll, RangesThatDoNotFitTheTextChangeNothing) {
  using R = std::vector<platform::TByteRange>;
  const R rows[] = {
      {{2, 1}},          // reversed
      {{0, 2}, {1, 3}},  // overlapping
      {{3, 4}, {0, 1}},  // out of order
      {{-1, 1}},
      {{5, 12}},         // past the end
      {{3, 5}},          // between the CR and the LF
  };
  TMemo memo(nullptr);
  int changes = 0;
  memo.BindEvent("OnChange", [&](platform::TComponent*) { ++changes; });
  for (const R& ranges : rows) {
    memo.SetText("abcd\r\nefgh");
    memo.SetSelStart(1);
    changes = 0;
    EXPECT_THROW(memo.ReplaceRanges(ranges, "x", 0, 0), platform::EError);
    EXPECT_EQ(memo.Text(), "abcd\r\nefgh");
    EXPECT_EQ(memo.SelStart(), 1);
    EXPECT_EQ(changes, 0);
  }
}

}  // namespace
