// The search engine on plain bytes: options, word breaks, FindInBuffer.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/CodePage.h"
#include "platform/core/FindOptions.h"
#include "search/FindInBuffer.h"
#include "search/WordBreakChars.h"

namespace {

using O = TFindOption;

// Runs the byte-level search through tables of cases and checks the option set, case folding and
// word-break table that go with it. Find does one search on a private copy of the text and turns
// the hit into an offset; Walk repeats it, feeding each hit back as the selection, and the table
// rows compare the whole list of hits. Direction rests on frDown alone, so the empty set kBack
// means backward, and case is ignored unless frMatchCase is present.
const TFindOptions kFwd{O::frDown};
const TFindOptions kBack{};
const TFindOptions kFwdWord{O::frDown, O::frWholeWord};
const TFindOptions kBackWord{O::frWholeWord};
const TFindOptions kFwdCase{O::frDown, O::frMatchCase};

// FindInBuffer over a buffer of exactly T + 1 bytes ending in a zero; -1 when nothing.
int Find(const std::string& text, int selStart, int selLength, std::string_view what,
         TFindOptions options) {
  const TDeadline deadline("a search");
  // A heap block of the exact size lets a memory checker notice a read past the final zero, which
  // spare capacity in a std::string could hide.
  auto buffer = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(buffer.get(), text.data(), text.size());
  buffer[text.size()] = 0;
  const char* hit = FindInBuffer(buffer.get(), static_cast<int>(text.size()), selStart,
                                 selLength, what, options);
  if (hit == nullptr) return -1;
  EXPECT_GE(hit, buffer.get());
  // The bound leaves out the final zero, so a hit must start on a real character. These checks are
  // not fatal: the offset is still returned and compared by the caller.
  EXPECT_LT(hit, buffer.get() + text.size());
  return static_cast<int>(hit - buffer.get());
}

// Searches again and again, each hit becoming the selection, as repeated finds
// do; returns the positions found, in order, until nothing more is found.
std::vector<int> Walk(const std::string& text, int selStart, int selLength,
                      std::string_view what, TFindOptions options) {
  std::vector<int> hits;
  // The size test comes first, so no search is made after 50 hits. A search that kept returning
  // the same place would therefore end here with a list that matches no row, instead of looping
  // for ever.
  for (int hit; hits.size() < 50 && (hit = Find(text, selStart, selLength, what, options)) >= 0;) {
    hits.push_back(hit);
    // The hit becomes the selection, so a forward search resumes behind it and a backward one must
    // end before it. With "aaaa" and "aa" going forward, the hit at 0 selects 0 to 2, the next is
    // at 2, and from 4 nothing fits: {0, 2}.
    selStart = hit;
    selLength = static_cast<int>(what.size());
  }
  return hits;
}

struct WalkCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
  // digits and underscores.
  const char* name;
  std::string text;
  int selStart;
  int selLength;
  std::string what;
  TFindOptions options;
  std::vector<int> hits;  // successive occurrences, then nothing
};

class FindInBufferWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FindInBufferWalk, FindsSuccessiveOccurrences) {
  const WalkCase& c = GetParam();
  EXPECT_EQ(Walk(c.text, c.selStart, c.selLength, c.what, c.options), c.hits);
}

// At 40000 characters, one gap already pushes offsets past what a signed 16-bit integer holds. Two
// gaps around a six-letter word put the second word at 40000 + 6 + 40000 = 80006.
const std::string kLongGap(40000, ' ');

// Each list of hits must be complete, since Walk goes on until a search fails. For whole words,
// the character really standing before the candidate decides, not the place where the search
// starts: in "catcat cat" with 0 to 3 selected, the "cat" at 3 follows a "t" and is passed over
// for the one at 7, while in "x cat" the word at the caret is found. Both ends of the text count
// as breaks. Backward, the whole match must lie before the selection: from 7 in "abcabcabc" the
// match at 6 would end at 9, so 3 comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindInBufferWalk,
    ::testing::Values(
        // Plain matching.
        WalkCase{"MatchAtLastCharacter", "abc", 0, 0, "c", kFwd, {2}},
        WalkCase{"BackwardsMatchAtZero", "abc", 3, 0, "a", kBack, {0}},
        WalkCase{"StartsAfterSelection", "abcabc", 0, 3, "ABC", kFwd, {3}},
        WalkCase{"MatchCaseRejects", "abcabc", 0, 3, "ABC", kFwdCase, {}},
        WalkCase{"MatchCaseAccepts", "abcABC", 0, 0, "ABC", kFwdCase, {3}},
        WalkCase{"ForwardNeverOverlaps", "aaaa", 0, 0, "aa", kFwd, {0, 2}},
        WalkCase{"BackwardNeverOverlapsSelection", "aaaa", 2, 2, "aa", kBack, {0}},
        WalkCase{"BackwardFirstCandidateNegative", "xyz", 1, 2, "yz", kBack, {}},
        WalkCase{"DoesNotFitAfterCaret", "abc", 1, 0, "abc", kFwd, {}},
        WalkCase{"BackwardFromMiddle", "abcabcabc", 7, 0, "abc", kBack, {3, 0}},
        WalkCase{"LineBreaksAreCharacters", "ab\r\ncd\r\ncd", 0, 0, "\ncd", kFwd, {3, 7}},
        // Whole words.
        WalkCase{"WordInsideWordSkipped", " cat concat cat.", 0, 0, "cat", kFwdWord, {1, 12}},
        WalkCase{"UnderscoreBreaks", " my_var", 0, 0, "my", kFwdWord, {1}},
        WalkCase{"AccentedLetterBreaks", " caf\xE9ine", 0, 0, "caf", kFwdWord, {1}},
        WalkCase{"StringStartingWithBreak", " a (b) c", 0, 0, "(b", kFwdWord, {}},
        WalkCase{"EndOfTextIsBreak", " cat cat", 0, 0, "cat", kFwdWord, {1, 5}},
        WalkCase{"BackwardWords", " cat cat", 8, 0, "cat", kBackWord, {5, 1}},
        WalkCase{"CharAfterMatchMustBreak", "cats cat", 0, 0, "cat", kFwdWord, {5}},
        WalkCase{"BackwardCharAfterMatchMustBreak", " cat catx", 9, 0, "cat", kBackWord, {1}},
        WalkCase{"WholeWordMatchCase", " Cat cat", 0, 0, "cat",
                 TFindOptions{O::frDown, O::frWholeWord, O::frMatchCase}, {5}},
        WalkCase{"StartInsideWordSkipsIt", "concat cat", 3, 0, "cat", kFwdWord, {7}},
        WalkCase{"StartOneIntoFirstWordSkipsIt", "xcat cat", 1, 0, "cat", kFwdWord, {5}},
        // Word starts at the start of the text and at the starting position.
        WalkCase{"FirstWordOfText", "cat cat", 0, 0, "cat", kFwdWord, {0, 4}},
        WalkCase{"WordRightAfterCaret", "x cat", 2, 0, "cat", kFwdWord, {2}},
        WalkCase{"WordRightAfterSelection", "catcat cat", 0, 3, "cat", kFwdWord, {7}},
        WalkCase{"BackwardToWordAtZero", "cat x", 5, 0, "cat", kBackWord, {0}},
        WalkCase{"BackwardWholeTextIsWord", "cat", 3, 0, "cat", kBackWord, {0}},
        WalkCase{"BackwardOnlyBreaksBefore", "   cat", 3, 0, "cat", kBackWord, {}},
        // Beyond 32,767 characters.
        WalkCase{"LongForward", kLongGap + "needle" + kLongGap + "needle", 0, 0, "NEEDLE", kFwd,
                 {40000, 80006}},
        WalkCase{"LongBackward", kLongGap + "needle" + kLongGap + "needle", 80012, 0, "needle",
                 kBack, {80006, 40000}},
        WalkCase{"LongWholeWord", kLongGap + "needles" + kLongGap + "needle", 0, 0, "needle",
                 kFwdWord, {80007}},
        WalkCase{"LongBackwardWholeWord", "needle" + kLongGap + "needles", 40013, 0, "needle",
                 kBackWord, {0}},
        WalkCase{"LongSelectionStart", kLongGap + "ab" + kLongGap + "ab", 40001, 0, "ab", kFwd,
                 {80002}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty search string must not count as a match of length zero at the caret, in either
// direction.
TEST(FindInBuffer, EmptyStringOrTextFindsNothing) {
  EXPECT_EQ(Find("abc", 0, 0, "", kFwd), -1);
  EXPECT_EQ(Find("abc", 3, 0, "", kBack), -1);
  EXPECT_EQ(Find("", 0, 0, "a", kFwd), -1);
  EXPECT_EQ(Find("", 0, 0, "a", kBack), -1);
}

// A caret at 3, just behind "abc", is still valid, as the backward rows above use it; 4 is the
// first position outside.
TEST(FindInBuffer, SelectionOutsideTextFindsNothing) {
  EXPECT_EQ(Find("abc", -1, 0, "a", kFwd), -1);
  EXPECT_EQ(Find("abc", 4, 0, "c", kFwd), -1);
  EXPECT_EQ(Find("abc", 5, 0, "c", kBack), -1);
  // Start plus length would overflow an int here, so the start has to be rejected before the two
  // are added.
  EXPECT_EQ(Find("abc", 0x7FFFFFFF, 0x7FFFFFFF, "a", kFwd), -1);
  EXPECT_EQ(Find("abc", -0x7FFFFFFF, 0, "a", kBack), -1);
}

// The search string arrives as a view of the caller's bytes, so folding it in place would turn the
// caller's E9 into C9.
TEST(FindInBuffer, LeavesCallersStringAlone) {
  const std::string what = "caf\xE9";
  EXPECT_EQ(Find("CAF\xC9", 0, 0, what, kFwd), 0);
  EXPECT_EQ(what, "caf\xE9");
}

struct FoldCase {
  std::string text;
  std::string what;
  bool found;  // with case ignored; with frMatchCase only identical bytes match
};

// GoogleTest finds this function by its name and argument type when it prints a parameter.
// PrintToString escapes the bytes that would not be valid UTF-8 in the output.
void PrintTo(const FoldCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " / " << ::testing::PrintToString(c.what);
}

class CaseFolding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(CaseFolding, FoldsOneByteToOneByte) {
  const FoldCase& c = GetParam();
  // The text and the string are compared from offset 0, so any other result, -1 included, counts
  // as not found.
  EXPECT_EQ(Find(c.text, 0, 0, c.what, kFwd) == 0, c.found);
  EXPECT_EQ(Find(c.text, 0, 0, c.what, kFwdCase) == 0, c.text == c.what);
}

// The distance between a small letter and its capital varies: 0x20 for E9 and C9, 0x10 for 9A and
// 8A, 0x60 for FF and 9F. D7 and F7 also lie 0x20 apart without being a pair, so no single offset
// can replace the table.
INSTANTIATE_TEST_SUITE_P(
    Windows1252, CaseFolding,
    ::testing::Values(FoldCase{"\xC9", "\xE9", true},         // É é
                      FoldCase{"\xE9", "\xC9", true},
                      FoldCase{"\x9F", "\xFF", true},         // Ÿ ÿ
                      FoldCase{"\xDE", "\xFE", true},         // Þ þ, the last of the run
                      FoldCase{"\x8A", "\x9A", true},         // Š š
                      FoldCase{"\x8C", "\x9C", true},         // Œ œ
                      FoldCase{"ZOO", "zoo", true},
                      FoldCase{"\xDF", "\xDF", true},         // ß only matches itself
                      FoldCase{"SS", "\xDF", false},
                      FoldCase{"s", "\xDF", false},
                      FoldCase{"\xB5", "\xB5", true},         // µ stays µ
                      FoldCase{"M", "\xB5", false},
                      FoldCase{"\xD7", "\xF7", false}));      // × and ÷ are no pair

// 60 bytes of the code page have a capital of their own: a-z, š œ ž ÿ and the
// small letters from à to þ but ÷. Each folds onto a byte that stays as it is.
TEST(CaseFolding, SixtyBytesHaveACapital) {
  std::uint8_t table[256];
  // Starting from the identity, table[i] holds the capital of byte i after the call, and a byte
  // without one still equals its index.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
  platform::AnsiUpperBuff(table, sizeof table);
  int changed = 0;
  for (int i = 0; i < 256; ++i) {
    if (table[i] == i) continue;
    ++changed;
    // Looking up the result again must change nothing: 97 gives 65, and 65 gives 65.
    EXPECT_EQ(table[table[i]], table[i]) << "the capital of " << i << " folds again";
  }
  // 26 ASCII letters, 4 single ones, and the 31 bytes from E0 to FE less F7: 26 + 4 + 30 = 60.
  EXPECT_EQ(changed, 60);
}

TEST(FindOptions, MembersAreTheirBits) {
  const std::pair<TFindOption, std::uint16_t> members[] = {
      {O::frDown, 0x0001},          {O::frFindNext, 0x0002},
      {O::frHideMatchCase, 0x0004}, {O::frHideWholeWord, 0x0008},
      {O::frHideUpDown, 0x0010},    {O::frMatchCase, 0x0020},
      {O::frDisableMatchCase, 0x0040}, {O::frDisableUpDown, 0x0080},
      {O::frDisableWholeWord, 0x0100}, {O::frReplace, 0x0200},
      {O::frReplaceAll, 0x0400},    {O::frWholeWord, 0x0800},
      {O::frShowHelp, 0x1000}};
  for (auto [member, bit] : members) {
    SCOPED_TRACE(static_cast<int>(member));
    const TFindOptions one{member};
    EXPECT_EQ(one.Bits(), bit);
    EXPECT_TRUE(one.Contains(member));
    EXPECT_EQ(TFindOptions::FromBits(bit), one);
    // 0x1FFF is the full set of 13 members; taking frDown out must leave 0x1FFE, with no
    // neighbouring bit disturbed.
    EXPECT_EQ(TFindOptions::FromBits(0x1FFF).Exclude(member).Bits(), 0x1FFF & ~bit);
  }
}

TEST(FindOptions, BehavesAsASet) {
  EXPECT_EQ(TFindOptions{O::frDown}.Bits(), 1);
  EXPECT_TRUE(TFindOptions{}.Empty());
  EXPECT_EQ(TFindOptions::FromBits(0xFFFF).Bits(), 0x1FFF);  // bits 13 to 15 stay clear

  TFindOptions s{O::frDown};
  // Adding a member twice, or removing it twice below, must have the effect of doing it once; an
  // exclusive-or would undo the first call.
  s.Include(O::frWholeWord).Include(O::frWholeWord);
  EXPECT_EQ(s.Bits(), 0x0801);
  s.Exclude(O::frDown).Exclude(O::frDown);
  EXPECT_EQ(s, TFindOptions{O::frWholeWord});
  EXPECT_FALSE(s.Contains(O::frDown));
  EXPECT_EQ((s | O::frReplace).Bits(), 0x0A00);
  EXPECT_EQ((TFindOptions{O::frDown} | TFindOptions{O::frMatchCase}).Bits(), 0x0021);
  // From 0x0800, adding frMatchCase gives 0x0820, and removing frWholeWord leaves 0x0020.
  EXPECT_EQ(s.Set(O::frMatchCase, true).Set(O::frWholeWord, false), TFindOptions{O::frMatchCase});
  EXPECT_NE(TFindOptions{O::frDown}, TFindOptions{});
}

TEST(WordBreakChars, HoldsEveryByteButAsciiLettersAndDigits) {
  int count = 0;
  for (std::uint8_t byte : WordBreakChars) count += std::popcount(byte);
  // One bit for each byte value, set for a break: 256 less 10 digits and 52 letters.
  EXPECT_EQ(count, 194);
  EXPECT_EQ(WordBreakChars[0], 0xFF);   // 0-7
  EXPECT_EQ(WordBreakChars[6], 0x00);   // '0'-'7'
  // Value v is bit v % 8 of byte v / 8, lowest bit first. '8' and '9' are 56 and 57, bits 0 and 1
  // of byte 7, so clearing them gives 0xFC.
  EXPECT_EQ(WordBreakChars[7], 0xFC);   // '8' '9' then : ; < = > ?
  EXPECT_EQ(WordBreakChars[8], 0x01);   // '@' then A-G
  EXPECT_EQ(WordBreakChars[11], 0xF8);  // X-Z, then [ \ ] ^ _
  for (int v = 0; v < 256; ++v) {
    const bool wordChar = (v >= '0' && v <= '9') || (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
    EXPECT_EQ(IsWordBreak(static_cast<std::uint8_t>(v)), !wordChar) << v;
  }
  // The values are ints because char may be signed, which would make 0xE9 negative. Accented
  // letters count as breaks, which is why "caf" is found as a whole word before E9 in the rows
  // above.
  for (int v : std::initializer_list<int>{0, '\t', '\r', '\n', ' ', '_', '-', '.', 0x7F, 0x80, 0xE9, 0xC9, 0xFF})
    EXPECT_TRUE(IsWordBreak(static_cast<std::uint8_t>(v))) << v;
  for (char v : {'0', '9', 'A', 'Z', 'a', 'z', 'm'}) EXPECT_FALSE(IsWordBreak(v)) << v;
}

}  // namespace
