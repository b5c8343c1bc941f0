// TMemo: bytes and breaks, positions, display lines, the change event,
// clipboard, keys, and the incremental caches against from-scratch results.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Error.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/QtText.h"
#include "MemoSupport.h"

using platform::TMemo;

namespace {

// Bytes 1 to 255 but CR and LF, which SetText turns into breaks.
std::string EveryByteButBreaks() {
  // The loop starts at 1 because a NUL ends the text, as the "ab\0cd" row below shows. That leaves
  // 253 bytes, 255 less CR and LF.
  std::string s;
  // The counter is an int because a char can't hold 256, so a loop on a char would not end.
  for (int b = 1; b <= 255; ++b)
    if (b != '\r' && b != '\n') s += static_cast<char>(b);
  return s;
}

// Fixture with one memo and a recording of its last change event. The members are public because
// the row tables hold lambdas that reach them through a MemoTest&, which protected access would
// not allow from the derived test classes.
class MemoTest : public ::testing::Test {
 public:
  MemoTest() {
    // The width of 300 is a given for the wrapping tests, which size their text to it.
    memo.SetBounds(0, 0, 300, 200);
    // The handler reads the text and the line count while the event is being raised. A cache
    // brought up to date only afterwards would leave wrong values in these copies, even if the
    // memo answers correctly later.
    memo.BindEvent("OnChange", [this](platform::TComponent* sender) {
      ++changes;
      lastSender = sender;
      textInHandler = memo.Text();
      linesInHandler = memo.Lines().Count();
    });
  }
  QPlainTextEdit* Editor() { return memo.Editor(); }
  // The start has to come first: setting it drops the selection, so a length set before it would
  // be lost. Both numbers are byte offsets, with a break counted as two.
  void Select(int start, int length) {
    memo.SetSelStart(start);
    memo.SetSelLength(length);
  }

  TMemo memo{nullptr};
  int changes = 0;
  platform::TComponent* lastSender = nullptr;
  std::string textInHandler;
  // No line count can be -1, so this value shows that the handler has not run.
  int linesInHandler = -1;
};

// --- bytes ----------------------------------------------------------------

TEST_F(MemoTest, SetTextNormalizesBreaksAndRoundTripsEveryByte) {
  struct Row {
    std::string in, out;
  };
  const std::string everyByte = EveryByteButBreaks();
  // A CR followed by LF is one break, and any other CR or LF is a break by itself. So "a\r\r\nb"
  // is a lone CR and then a pair, two breaks, and "a\n\rb" also gives two, since LF CR is not a
  // pair.
  const std::vector<Row> rows = {
      {"", ""},
      {"a\r\nb", "a\r\nb"},
      {"a\rb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\r\r\nb", "a\r\n\r\nb"},
      {"a\n\rb", "a\r\n\r\nb"},
      {"ab\r\n", "ab\r\n"},
      {"\n", "\r\n"},
      {std::string("ab\0cd", 5), "ab"},
      {"\xA0 \xA0\x1A", "\xA0 \xA0\x1A"},
      {everyByte, everyByte},
      {"x" + everyByte + "\r\n" + everyByte, "x" + everyByte + "\r\n" + everyByte},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.in));
    memo.SetText(row.in);
    EXPECT_EQ(memo.Text(), row.out);
    // The length counts the normalized bytes, not those passed in: "a\nb" goes in as 3 bytes and
    // is reported as 4.
    EXPECT_EQ(memo.GetTextLen(), static_cast<int>(row.out.size()));
    EXPECT_EQ(memo.Text(), DocumentBytes(memo));
  }
}

// --- positions and selection ----------------------------------------------

TEST_F(MemoTest, PositionsCountCrLfAsTwo) {
  // Bytes: a b CR LF é nbsp CR LF CR LF z (11); document: ab|é·|(empty)|z.
  memo.SetText("ab\r\n\xE9\xA0\r\n\r\nz");
  // The first two numbers are byte offsets, asked for and read back. The third is Qt's position,
  // where a break is one character, so it is smaller by one for each break before it: byte 4 is
  // position 3, and byte 11, after three breaks, is position 8.
  struct Row {
    int set, selStart, qtPosition;
  };
  // An offset between CR and LF moves back to before the CR, so 3 reads back as 2 and 7 as 6.
  // Offsets outside the text stop at its ends: 50 becomes 11 and -3 becomes 0.
  const std::vector<Row> rows = {
      {0, 0, 0},  {2, 2, 2},  // caret before the first break
      {3, 2, 2},              // between CR and LF: before the break
      {4, 4, 3},              // caret after the break
      {6, 6, 5},  {7, 6, 5},  {8, 8, 6}, {9, 8, 6}, {10, 10, 7},
      {11, 11, 8}, {50, 11, 8}, {-3, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.set);
    // Something is selected before each row, so that the zero length checked below proves that
    // SetSelStart drops a selection.
    Select(0, 5);
    memo.SetSelStart(row.set);
    EXPECT_EQ(memo.SelStart(), row.selStart);
    EXPECT_EQ(memo.SelLength(), 0);
    EXPECT_EQ(Editor()->textCursor().position(), row.qtPosition);
  }
}

TEST_F(MemoTest, SelLengthExtendsFromTheStart) {
  memo.SetText("ab\r\n\xE9\xA0\r\n\r\nz");
  struct Row {
    int start, length, selLength;
    std::string selText;
  };
  // The end of the selection follows the same rule as a caret. Start 1 with length 2 would end at
  // byte 3, inside the break, so it moves back to 2 and one byte stays selected. Lengths past the
  // end are cut: from 10, only the final z is left.
  const std::vector<Row> rows = {
      {1, 3, 3, "b\r\n"},
      {1, 2, 1, "b"},  // would end inside the break
      {4, 7, 7, "\xE9\xA0\r\n\r\nz"},
      {0, 100, 11, "ab\r\n\xE9\xA0\r\n\r\nz"},
      {10, 5, 1, "z"},
      {6, 0, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.start);
    Select(row.start, row.length);
    EXPECT_EQ(memo.SelStart(), row.start);
    EXPECT_EQ(memo.SelLength(), row.selLength);
    EXPECT_EQ(memo.SelText(), row.selText);
  }
}

TEST_F(MemoTest, SetSelTextReplacesSelectionAndLeavesCaretAfter) {
  memo.SetText("un deux trois");
  // Bytes 3 to 6 are "deux"; the spaces on both sides stay.
  Select(3, 4);
  memo.SetSelText("2\n2");
  EXPECT_EQ(memo.Text(), "un 2\r\n2 trois");
  // The caret counts the inserted text after its break was normalized: "2\n2" becomes 4 bytes, so
  // the caret is at 3 + 4 = 7, not 6.
  EXPECT_EQ(memo.SelStart(), 7);
  EXPECT_EQ(memo.SelLength(), 0);
}

TEST_F(MemoTest, SetSelLengthScrollsSelectionIntoView) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "ligne " + std::to_string(i) + "\r\n";
  memo.SetText(text);
  // The editor has to be shown and its events processed before the scroll bar has a range to move
  // in.
  Editor()->show();
  QApplication::processEvents();
  // Without a view that starts at the top, a value above 0 further down would prove nothing.
  ASSERT_EQ(Editor()->verticalScrollBar()->value(), 0);
  Select(static_cast<int>(text.rfind("ligne 190")), 9);
  // No events are processed after the selection, so the scroll has to happen within the call
  // itself.
  EXPECT_GT(Editor()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(Editor()->viewport()->rect().intersects(Editor()->cursorRect()));
}

TEST_F(MemoTest, WidgetFollowsTheMemoSelection) {
  QPlainTextEdit* widget = Editor();  // kept, as the window's focus chain keeps it
  memo.SetText("abc\r\ndef");
  // The first line and its break take 5 bytes, so this selects "de" and leaves the f.
  Select(5, 2);
  QTest::keyClick(widget, Qt::Key_X);  // the key replaces the memo's selection
  EXPECT_EQ(memo.Text(), "abc\r\nxf");
  memo.SetSelStart(1);
  QApplication::processEvents();
  // Read through the pointer taken at the start, after a pass of the event loop, so the result
  // can't come from a fresh call of Editor().
  EXPECT_EQ(widget->textCursor().position(), 1);
  EXPECT_FALSE(widget->textCursor().hasSelection());
}

// --- display lines --------------------------------------------------------

TEST_F(MemoTest, LineCountIgnoresFinalEmptyLine) {
  struct Row {
    std::string text;
    int count;
  };
  // A final break ends its line and starts no other, so "a\r\n" is one line and "a\r\n\r\n" is
  // two. An empty line before other text does count: "\r\n\r\nb" is three.
  const std::vector<Row> rows = {
      {"", 0}, {"a", 1}, {"a\r\n", 1}, {"a\r\n\r\n", 2}, {"\r\n", 1}, {"a\r\nb", 2}, {"\r\n\r\nb", 3},
  };
  for (const Row& row : rows) {
    memo.SetText(row.text);
    EXPECT_EQ(memo.Lines().Count(), row.count) << ::testing::PrintToString(row.text);
    // The list and the count are separate readings and have to agree, also for the empty text.
    EXPECT_EQ(static_cast<int>(memo.Lines().All().size()), row.count);
  }
}

TEST_F(MemoTest, WrappedLineCountsEachPieceShownOrNot) {
  // About two and a half widths of words: three pieces for any viewport of
  // 230 to 345 pixels; the memo is 300 wide.
  const QFontMetricsF metrics(memo.Font().ToQFont());
  std::string line;
  while (metrics.horizontalAdvance(QString::fromLatin1(line.c_str())) < 690) line += "mot ";
  // The last word has no space after it.
  line += "fin";
  // The final break adds a block to the document but no line to the count, so the three pieces
  // remain the whole answer.
  memo.SetText(line + "\r\n");

  ASSERT_EQ(memo.Lines().Count(), 3);  // never shown: laid out at the memo's own width
  const std::vector<std::string> pieces = memo.Lines().All();
  ASSERT_EQ(pieces.size(), 3u);
  // Joined without separators, the pieces give back the line exactly: wrapping neither adds a
  // break nor drops a space.
  EXPECT_EQ(pieces[0] + pieces[1] + pieces[2], line);
  EXPECT_EQ(pieces[0].back(), ' ');  // the space at the wrap stays on the line

  Editor()->show();
  QApplication::processEvents();
  EXPECT_EQ(memo.Lines().Count(), 3);

  memo.SetWidth(2000);
  QApplication::processEvents();
  // The text is a little over 690 pixels wide, so it fits in 2000 on one line. The count has to
  // follow the width although the text is unchanged.
  EXPECT_EQ(memo.Lines().Count(), 1);

  memo.SetWidth(300);
  memo.Font().SetHeight(-30);
  // At 30 pixels instead of 13 the line grows to more than five widths of the memo. No events are
  // processed after the font change, so the count must not come from the old face.
  EXPECT_GT(memo.Lines().Count(), 3);
  EXPECT_EQ(memo.Lines().Count(), LinesFromScratch(memo));
}

// The count and the pieces as Qt's own layout of each block gives them, on
// texts that wrap every way Qt wraps, from a word's width to no wrap at all,
// in two faces; each width or face follows the one before on the same text.
TEST_F(MemoTest, DisplayLinesAsQtLaysOutEachBlockAtEveryWidthAndFace) {
  // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
  // and the d of the next word is one.
  const std::string prose = "le texte est d\xE9j\xE0 enregistr\xE9 dans une fen\xEAtre de l'\xE9" "diteur ";
  std::string paragraph;
  for (int i = 0; i < 6; ++i) paragraph += prose;
  std::string nonBreaking;
  for (int i = 0; i < 40; ++i) nonBreaking += "mot\xA0";
  const std::vector<std::string> texts = {
      paragraph,
      std::string(300, 'm') + " " + std::string(120, 'w'),          // words longer than a line
      nonBreaking + "fin",                                             // no break but anywhere
      "a" + std::string(200, ' ') + "b" + std::string(100, ' '),      // spaces where the line ends
      "\tcol\tcolonne\t\tc\t" + paragraph + "\tx\r\n\t\t\tfin", // tab stops
      "\x01\x02\x1F \x80\x85\x97\x99 \x8C\x9C\xFF " + prose + "\x7F\xAD\xAD\xAD" + prose,
      "\r\n\r\n" + prose + "\r\n\r\nx\r\n" + paragraph + "\r\n",
      std::string("a\r\nb\r\nc"),
  };
  // 300 is used twice, once coming from a narrower width and once from a wider one, so lines kept
  // from the width before would show in either direction.
  const int widths[] = {60, 150, 300, 548, 1500, 300};
  struct Face {
    const char* name;
    int height;
  };
  for (const Face face : {Face{"Arial", -13}, Face{"Liberation Mono", -20}}) {
    memo.Font().SetName(face.name);
    memo.Font().SetHeight(face.height);
    for (std::size_t t = 0; t < texts.size(); ++t) {
      memo.SetText(texts[t]);
      for (const int width : widths) {
        SCOPED_TRACE(std::string(face.name) + ", text " + std::to_string(t) + ", width " + std::to_string(width));
        memo.SetWidth(width);
        // The count is read before the pieces, and both before the from-scratch results for this
        // width, so that the count has to be right by itself.
        const int count = memo.Lines().Count();
        const std::vector<std::string> pieces = memo.Lines().All();
        EXPECT_EQ(count, LinesFromScratch(memo));
        EXPECT_EQ(pieces, PiecesFromScratch(memo));
      }
    }
  }
}

// Counting every line keeps no block's layout: Qt keeps the lines of what it
// shows, the memo only numbers. Glyphs are kept for the blocks in view and the
// block last edited, and go when they leave. Qt's document still learns each
// block's count, so that its scroll bar spans the display lines.
TEST_F(MemoTest, KeepsLayoutsAndGlyphsOnlyForWhatShows) {
  // The text ends with a break, so the document has 2001 blocks, numbered 0 to 2000, the last one
  // empty.
  std::string text;
  for (int i = 0; i < 2000; ++i)
    text += "ligne " + std::to_string(i) + " assez longue pour passer \xE0 la ligne dans le m\xE9mo\r\n";
  memo.SetText(text);
  Editor()->show();
  QApplication::processEvents();
  const int count = memo.Lines().Count();
  // This pointer is used to the end of the test, after SetText as well, so the test relies on the
  // memo keeping the same document object.
  QTextDocument* doc = Editor()->document();
  ASSERT_GE(count, 2 * 2000);  // every line wraps
  EXPECT_EQ(doc->lineCount(), count + 1);  // Qt counts the final empty line
  // A block whose layout has lines is one that Qt holds laid out; a block that was only counted
  // has none.
  auto laidOut = [&] {
    int n = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) n += b.layout()->lineCount() > 0;
    return n;
  };
  // The numbers come out in ascending order, so the first and last of them bound the range of
  // blocks that keep glyphs.
  auto keepingGlyphs = [&] {
    std::vector<int> numbers;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
      if (b.layout()->cacheEnabled()) numbers.push_back(b.blockNumber());
    return numbers;
  };
  // The count above has already covered all 2001 blocks, so a small number here shows that
  // counting left no layouts behind. A memo 200 pixels high shows only a few blocks, and the
  // limits of 100 and 30 leave room.
  EXPECT_LT(laidOut(), 100);
  const std::vector<int> top = keepingGlyphs();
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(top.front(), 0);
  EXPECT_LT(top.back(), 30);

  QScrollBar* bar = Editor()->verticalScrollBar();
  bar->setValue(bar->maximum());
  // The move takes effect on the glyphs when the new view is painted, so events are processed
  // before looking.
  QApplication::processEvents();
  const std::vector<int> bottom = keepingGlyphs();
  ASSERT_FALSE(bottom.empty());
  EXPECT_GT(bottom.front(), 1970);
  EXPECT_EQ(bottom.back(), 2000);
  EXPECT_LT(laidOut(), 100);

  // An edit or a selection out of view keeps its block's glyphs until the next goes elsewhere.
  auto blockKeeps = [&](int number) { return doc->findBlockByNumber(number).layout()->cacheEnabled(); };
  // The memo still holds the original text here, so offsets found in it are valid. The edit below
  // shifts what follows by one byte, which is why the later searches read memo.Text().
  memo.SetSelStart(static_cast<int>(text.find("ligne 10 ")));
  memo.SetSelText("x");
  EXPECT_TRUE(blockKeeps(10));
  memo.SetSelStart(static_cast<int>(memo.Text().find("ligne 20 ")));
  memo.SetSelText("y");
  EXPECT_FALSE(blockKeeps(10));
  EXPECT_TRUE(blockKeeps(20));
  memo.SetSelStart(static_cast<int>(memo.Text().find("ligne 30 ")));
  // Moving the caret is enough to pass the glyphs on; nothing was edited in block 30.
  EXPECT_FALSE(blockKeeps(20));
  EXPECT_TRUE(blockKeeps(30));

  // Blocks that kept glyphs and go with an edit: joined by Backspace, or all at once by a new text.
  memo.SetSelStart(static_cast<int>(memo.Text().find("ligne 1998 ")));
  QApplication::processEvents();
  ASSERT_TRUE(blockKeeps(1998));
  // The caret is at the start of block 1998, so Backspace removes the break before it and joins
  // the block to 1997. One of the blocks keeping glyphs disappears, and the memo must not go on
  // using it.
  QTest::keyClick(Editor(), Qt::Key_Backspace);
  QApplication::processEvents();
  EXPECT_EQ(memo.Text(), DocumentBytes(memo));
  EXPECT_EQ(memo.Lines().Count(), LinesFromScratch(memo));
  memo.SetText("court");
  QApplication::processEvents();
  // One block is left, so no number from the old text may remain.
  EXPECT_EQ(keepingGlyphs(), std::vector<int>{0});
}

// --- the change event -----------------------------------------------------

TEST_F(MemoTest, ChangeEventOncePerChangeOfTheText) {
  // Events are counted for act alone; what prepare raises is wiped before it runs.
  struct Row {
    const char* name;
    std::function<void(MemoTest&)> prepare;
    std::function<void(MemoTest&)> act;
    int events;
  };
  auto none = [](MemoTest&) {};
  // SetText compares after normalizing, so "abc\ndef" equals the text already held and raises
  // nothing. An edit that replaces a selection is one event, not one for the removal and another
  // for the insertion.
  const std::vector<Row> rows = {
      {"SetText", none, [](MemoTest& t) { t.memo.SetText("autre"); }, 1},
      {"SetText same", none, [](MemoTest& t) { t.memo.SetText("abc\ndef"); }, 0},
      {"SetSelText", none, [](MemoTest& t) { t.memo.SetSelText("x\r\ny"); }, 1},
      {"SetSelText empty at caret", none, [](MemoTest& t) { t.memo.SetSelText(""); }, 0},
      {"selection", none, [](MemoTest& t) { t.Select(1, 4); }, 0},
      {"cut", [](MemoTest& t) { t.Select(1, 4); }, [](MemoTest& t) { t.memo.CutToClipboard(); }, 1},
      {"cut nothing", none, [](MemoTest& t) { t.memo.CutToClipboard(); }, 0},
      {"copy", [](MemoTest& t) { t.Select(0, 8); }, [](MemoTest& t) { t.memo.CopyToClipboard(); }, 0},
      {"paste", [](MemoTest&) { QApplication::clipboard()->setText("p\nq"); },
       [](MemoTest& t) { t.memo.PasteFromClipboard(); }, 1},
      {"paste without text", [](MemoTest&) { QApplication::clipboard()->clear(); },
       [](MemoTest& t) { t.memo.PasteFromClipboard(); }, 0},
      {"typing", none, [](MemoTest& t) { QTest::keyClick(t.Editor(), Qt::Key_X); }, 1},
      {"typing over a selection", [](MemoTest& t) { t.Select(1, 4); },
       [](MemoTest& t) { QTest::keyClick(t.Editor(), Qt::Key_X); }, 1},
      {"backspace", [](MemoTest& t) { t.memo.SetSelStart(4); },
       [](MemoTest& t) { QTest::keyClick(t.Editor(), Qt::Key_Backspace); }, 1},
      {"undo", [](MemoTest& t) { QTest::keyClick(t.Editor(), Qt::Key_X); },
       [](MemoTest& t) { QTest::keyClick(t.Editor(), Qt::Key_Z, Qt::ControlModifier); }, 1},
      {"format only",
       none,
       [](MemoTest& t) {
         QTextCursor c(t.Editor()->document());
         c.setPosition(1);
         c.setPosition(5, QTextCursor::KeepAnchor);
         QTextCharFormat bold;
         bold.setFontWeight(QFont::Bold);
         // Qt's document signals a change for formatting too, though no character differs, so the
         // memo's event can't simply repeat that signal.
         c.mergeCharFormat(bold);
       },
       0},
      {"font", none, [](MemoTest& t) { t.memo.Font().SetHeight(-20); }, 0},
      {"settings", none,
       [](MemoTest& t) {
         platform::TValue text;
         text.text = "chargé";
         // Text given through SetProperty counts as loading, so it raises no event, while SetText
         // in the first row does.
         t.memo.SetProperty("Text", text);
       },
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    memo.SetText("abc\r\ndef");
    // The "selection" row leaves the text as it was with a part selected, and SetText then has
    // nothing to change. Setting the start drops that selection, so each row begins with a bare
    // caret at 0.
    memo.SetSelStart(0);
    row.prepare(*this);
    changes = 0;
    lastSender = nullptr;
    row.act(*this);
    EXPECT_EQ(changes, row.events);
    // Without an event the recorded text and count are left over from an earlier change and can't
    // be compared.
    if (changes > 0) {
      EXPECT_EQ(lastSender, &memo);
      EXPECT_EQ(textInHandler, memo.Text());  // consistent when the handler runs
      EXPECT_EQ(linesInHandler, memo.Lines().Count());
    }
  }
}

// A run of the program's own edits on one long wrapped line, as replace-all
// makes it: every edit raises its event, readings inside are exact, the run is
// one undo step, and what waits for its end runs once.
TEST_F(MemoTest, UpdateKeepsEveryChangeEventAndExactReadings) {
  // 900 bytes without a break make a single block, so each edit below changes the wrapping of the
  // same long line.
  std::string line;
  for (int i = 0; i < 300; ++i) line += "x0 ";
  memo.SetText(line);
  Editor()->show();
  QApplication::processEvents();
  const int linesBefore = memo.Lines().Count();
  changes = 0;
  int pending = 0;
  {
    platform::TMemoUpdate update(memo);
    EXPECT_TRUE(memo.Updating());
    // The two actions add different amounts: 1 would mean that the first was kept, 11 that both
    // ran, and 10 that only the last one did.
    memo.AfterUpdate([&] { pending += 1; });
    memo.AfterUpdate([&] { pending += 10; });  // replaces the first
    for (int i = 0; i < 120; ++i) {
      // Word i starts at 3 * i in the original, and each of the i words before it has gained a
      // byte, which makes 4 * i. Word 2 moves from 6 to 8.
      Select(4 * i, 1);  // the words before this one have grown by one
      memo.SetSelText("yy");
      ASSERT_EQ(changes, i + 1);
      ASSERT_EQ(textInHandler, DocumentBytes(memo)) << i;
      ASSERT_EQ(linesInHandler, LinesFromScratch(memo)) << i;
    }
    // The last edit starts at 4 * 119 = 476 and inserts two bytes, so the caret is at 478.
    EXPECT_EQ(memo.SelStart(), 4 * 119 + 2);
    EXPECT_EQ(pending, 0);
  }
  EXPECT_FALSE(memo.Updating());
  EXPECT_EQ(changes, 120);  // the end of the run is no change of its own
  EXPECT_EQ(pending, 10);
  EXPECT_GT(memo.Lines().Count(), linesBefore);
  EXPECT_EQ(memo.Lines().Count(), LinesFromScratch(memo));
  // With no update open the action runs at once, before the call returns.
  memo.AfterUpdate([&] { pending = -1; });
  EXPECT_EQ(pending, -1);

  // One undo takes back all 120 replacements but not the SetText before them, so the text is the
  // original line and not empty.
  Editor()->undo();
  EXPECT_EQ(memo.Text(), line);
  EXPECT_EQ(memo.Lines().Count(), linesBefore);
}

TEST_F(MemoTest, CachesFollowEveryOperationInsideAnUpdate) {
  struct Row {
    const char* name;
    std::function<void(MemoTest&)> act;
  };
  // Each operation selects first and edits through the memo. The first one takes 9 bytes from
  // offset 2, from the c to the no-break space, and so removes two breaks and inserts one.
  const std::vector<Row> rows = {
      {"replacement across breaks", [](MemoTest& t) { t.Select(2, 9); t.memo.SetSelText("Z\r\nZZ"); }},
      {"cut", [](MemoTest& t) { t.Select(1, 6); t.memo.CutToClipboard(); }},
      {"paste of several lines",
       [](MemoTest& t) {
         QApplication::clipboard()->setText("p\nq\r\nr\n");
         t.Select(3, 2);
         t.memo.PasteFromClipboard();
       }},
      {"paste without text",
       [](MemoTest& t) {
         QApplication::clipboard()->clear();
         t.Select(3, 2);
         t.memo.PasteFromClipboard();
       }},
      {"new text, then an edit",
       [](MemoTest& t) {
         // The whole text is replaced while the update is open. The edit then works on new
         // offsets: bytes 5 and 6 are the break, and removing it leaves one line.
         t.memo.SetText("autre\r\ntexte");
         t.Select(5, 2);
         t.memo.SetSelText("");
       }},
      {"nested update",
       [](MemoTest& t) {
         // The inner update ends when this lambda returns, with the outer one still open, so the
         // checks that follow read the memo between the two ends.
         platform::TMemoUpdate inner(t.memo);
         t.Select(0, 3);
         t.memo.SetSelText("\xA0");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    memo.SetText("abc\r\ndef\r\n\xA0gh\r\n\r\nij");
    // Reading the count here also fills the cache before the update, so a count that fails to
    // follow the edit would be noticed.
    ASSERT_EQ(memo.Lines().Count(), 5);
    {
      platform::TMemoUpdate update(memo);
      row.act(*this);
      // The checks run twice, here with the update open and again after it has closed, since the
      // end of an update must not upset what was right inside it.
      EXPECT_EQ(memo.Text(), DocumentBytes(memo));
      EXPECT_EQ(memo.Lines().Count(), LinesFromScratch(memo));
    }
    EXPECT_EQ(memo.Text(), DocumentBytes(memo));
    EXPECT_EQ(memo.Lines().Count(), LinesFromScratch(memo));
  }
}

TEST(MemoLoading, CreatingAndApplyingSettingsRaiseNothing) {
  TMemo memo(nullptr);
  int changes = 0;
  memo.BindEvent("OnChange", [&](platform::TComponent*) { ++changes; });
  // Names such as True or alNone are passed as identifiers, while str below leaves the kind at its
  // default for text.
  auto id = [](const char* s) {
    platform::TValue v;
    v.kind = platform::TValue::Kind::Identifier;
    v.text = s;
    return v;
  };
  auto str = [](const char* s) {
    platform::TValue v;
    v.text = s;
    return v;
  };
  platform::TValue height;
  height.kind = platform::TValue::Kind::Integer;
  height.number = -13;
  memo.SetProperty("Font.Name", str("Arial"));
  memo.SetProperty("Font.Height", height);
  memo.SetProperty("Font.Color", id("clWindowText"));
  memo.SetProperty("ParentFont", id("False"));
  memo.SetProperty("HideSelection", id("False"));
  memo.SetProperty("ScrollBars", id("ssVertical"));
  memo.SetProperty("WantTabs", id("True"));
  memo.SetProperty("WordWrap", id("True"));
  memo.SetProperty("WantReturns", id("True"));
  memo.SetProperty("Align", id("alNone"));
  memo.SetProperty("Lines", str(""));
  memo.SetProperty("Left", height);  // the control's own settings still apply
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(memo.Left(), -13);
  EXPECT_EQ(memo.Font().Name(), "Arial");
  EXPECT_FALSE(memo.Editor()->tabChangesFocus());
  EXPECT_EQ(memo.Editor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  // Unsupported values, unknown settings and unknown events are refused with an EError, not
  // skipped. Align itself is accepted above with alNone, so here it is the value that fails.
  EXPECT_THROW(memo.SetProperty("Align", id("alClient")), platform::EError);
  EXPECT_THROW(memo.SetProperty("Couleur", id("clRed")), platform::EError);
  EXPECT_THROW(memo.BindEvent("OnClick", [](platform::TComponent*) {}), platform::EError);
}

TEST(MemoLook, DefaultsOfTheEditControl) {
  TMemo memo(nullptr);
  QPlainTextEdit* e = memo.Editor();
  EXPECT_EQ(memo.Font().Name(), "Arial");
  EXPECT_EQ(memo.Font().Height(), -13);
  // A negative height gives the font size in pixels, so -13 becomes a pixel size of 13.
  EXPECT_EQ(e->font().pixelSize(), 13);
  EXPECT_EQ(e->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(e->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The selection stays highlighted without the focus.
  const QPalette p = e->palette();
  EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Highlight), p.color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(p.color(QPalette::Inactive, QPalette::HighlightedText),
            p.color(QPalette::Active, QPalette::HighlightedText));
  // The change is made on the font object alone and has to reach the widget without another call
  // on the memo.
  memo.Font().SetHeight(-20);
  EXPECT_EQ(e->font().pixelSize(), 20);
}

// --- clipboard ------------------------------------------------------------

TEST_F(MemoTest, CopyAndCutPutLfTextOnTheClipboard) {
  QClipboard* clipboard = QApplication::clipboard();
  memo.SetText("un\r\ndeux\xA0trois");
  Select(0, 14);
  memo.CopyToClipboard();
  // The break becomes a single LF, and byte A0 has to arrive as U+00A0. Qt's toPlainText turns
  // that character into an ordinary space, so the copied text can't come from there unchanged.
  EXPECT_EQ(clipboard->text(), QString::fromUtf8("un\ndeux\u00A0trois"));
  EXPECT_EQ(memo.Text(), "un\r\ndeux\xA0trois");

  Select(4, 4);
  memo.CutToClipboard();
  EXPECT_EQ(clipboard->text(), "deux");
  EXPECT_EQ(memo.Text(), "un\r\n\xA0trois");

  // An empty selection leaves text and clipboard alone.
  clipboard->setText("avant");
  memo.SetSelStart(2);
  memo.CutToClipboard();
  memo.CopyToClipboard();
  EXPECT_EQ(clipboard->text(), "avant");
  EXPECT_EQ(memo.Text(), "un\r\n\xA0trois");
}

TEST_F(MemoTest, PastedTextPassesThroughTheCodePage) {
  struct Row {
    QString clipboard;
    std::string inserted;
  };
  // Unicode line and paragraph separators become breaks like CR and LF. A character outside the
  // code page gives its equivalent if it has one, as the ligature gives "fi", and otherwise one
  // question mark, also for the emoji, which is two UTF-16 units.
  const std::vector<Row> rows = {
      {"1\n2\n3", "1\r\n2\r\n3"},
      {"1\r\n2\r\n", "1\r\n2\r\n"},
      {"1\r2", "1\r\n2"},
      {QString::fromUtf8("1\u20282\u20293"), "1\r\n2\r\n3"},
      {QString::fromUtf8("\u20AC\u00E9\u03B1\U0001F600"), "\x80\xE9??"},
      {QString::fromUtf8("Quoi\u202F? \uFB01n \u2192"), "Quoi\xA0? fin ->"},  // equivalents, longer
      {"a\tb", "a\tb"},
      {QString("1") + QChar(u'\0') + "2", "1"},  // a NUL ends the pasted text
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.clipboard.toStdString());
    // The paste goes between two brackets, so a byte lost or added on either side would show.
    memo.SetText("[]");
    memo.SetSelStart(1);
    QApplication::clipboard()->setText(row.clipboard);
    memo.PasteFromClipboard();
    EXPECT_EQ(memo.Text(), "[" + row.inserted + "]");
    // The caret moves by the bytes inserted, not by the characters on the clipboard: the "Quoi"
    // row has 11 characters but inserts 13 bytes, so the caret is at 14.
    EXPECT_EQ(memo.SelStart(), 1 + static_cast<int>(row.inserted.size()));
    EXPECT_EQ(memo.Text(), DocumentBytes(memo));
    EXPECT_EQ(memo.Lines().Count(), LinesFromScratch(memo));
  }
  // The pasted text replaces the selection; a clipboard without text changes nothing.
  memo.SetText("abcd");
  Select(1, 2);
  QApplication::clipboard()->setText("X\nY");
  memo.PasteFromClipboard();
  EXPECT_EQ(memo.Text(), "aX\r\nYd");
  EXPECT_EQ(memo.Lines().Count(), 2);
  Select(0, 2);
  QApplication::clipboard()->clear();
  memo.PasteFromClipboard();
  EXPECT_EQ(memo.Text(), "aX\r\nYd");
}

// --- keys -----------------------------------------------------------------

TEST(MemoKeys, ClipboardKeysGoToTheWindowShortcutsFirst) {
  // The window is declared before the memo and so destroyed after it. It deletes its child
  // widgets, and the editor becomes one of them below.
  QWidget window;
  TMemo memo(nullptr);
  memo.Editor()->setParent(&window);
  memo.SetText("abc");
  int cuts = 0;
  QAction cut(&window);
  cut.setShortcut(QKeySequence::Cut);
  QObject::connect(&cut, &QAction::triggered, [&] { ++cuts; });
  window.addAction(&cut);
  window.show();
  window.activateWindow();
  // A window shortcut fires only while its window is active, so without this wait the key could
  // miss the action.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  memo.Editor()->setFocus();
  memo.SetSelStart(0);
  memo.SetSelLength(2);

  QTest::keyClick(memo.Editor(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(cuts, 1);
  EXPECT_EQ(memo.Text(), "abc");  // the window's command decides, not the editor
  QTest::keyClick(memo.Editor(), Qt::Key_C, Qt::ControlModifier);  // no shortcut: the editor copies
  EXPECT_EQ(QApplication::clipboard()->text(), "ab");
}

TEST_F(MemoTest, KeysTypeTabsBreaksAndCodePageCharacters) {
  QTest::keyClick(Editor(), Qt::Key_A);
  QTest::keyClick(Editor(), Qt::Key_Tab);
  QTest::keyClick(Editor(), Qt::Key_B);
  // A plain QPlainTextEdit puts a line separator into the block for Shift+Return; here it has to
  // be a real break like that of Return.
  QTest::keyClick(Editor(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(Editor(), Qt::Key_C);
  QTest::keyClick(Editor(), Qt::Key_Return);
  // Keys of a keyboard layout: é, €, a narrow no-break space, a ligature, a
  // character without equivalent, an emoji.
  for (const char* typed : {"\u00E9", "\u20AC", "\u202F", "\uFB01", "\u03B1", "\U0001F600"}) {
    // The key code says nothing, so the character can come only from the event's text.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(typed));
    QApplication::sendEvent(Editor(), &key);
  }
  QInputMethodEvent composed;  // an input method's text goes the same way
  composed.setCommitString(QString::fromUtf8("\u00E0\u03B2\u2192"));
  QApplication::sendEvent(Editor(), &composed);
  // The literal is split after \xA0 because the f that follows is a hex digit. From there the
  // ligature gives "fi", the Greek letter and the emoji one question mark each, and the composed
  // text E0, a question mark and "->".
  EXPECT_EQ(memo.Text(), "a\tb\r\nc\r\n\xE9\x80\xA0" "fi??\xE0?->");
  EXPECT_EQ(Editor()->document()->blockCount(), 3);  // no line separator inside a block
  EXPECT_EQ(memo.Text(), DocumentBytes(memo));
  EXPECT_EQ(memo.SelStart(), memo.GetTextLen());
}

// --- the caches against from-scratch results ------------------------------

TEST_F(MemoTest, CachesFollowEveryKindOfEdit) {
  using Edit = std::function<void(MemoTest&)>;
  // Builds a cursor straight on the document, past the memo's own methods. Its positions are Qt's,
  // with a break as one character, so 3 to 4 is exactly the first break.
  auto at = [](MemoTest& t, int from, int to) {
    QTextCursor c(t.Editor()->document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return c;
  };
  struct Row {
    const char* name;
    Edit edit;
  };
  const std::vector<Row> rows = {
      {"insert at start", [&](MemoTest& t) { at(t, 0, 0).insertText("X\nY"); }},
      {"insert at end",
       [&](MemoTest& t) {
         // characterCount includes the separator that ends the last block, so the last position
         // for a cursor is one less.
         const int end = t.Editor()->document()->characterCount() - 1;
         at(t, end, end).insertText("fin\n");
       }},
      {"remove across breaks", [&](MemoTest& t) { at(t, 2, 9).removeSelectedText(); }},
      {"join two lines", [&](MemoTest& t) { at(t, 3, 4).removeSelectedText(); }},
      {"undo of a removal",
       [&](MemoTest& t) {
         at(t, 2, 9).removeSelectedText();
         t.Editor()->undo();
       }},
      {"paste of several lines",
       [&](MemoTest& t) {
         QApplication::clipboard()->setText("p\nq\r\nr\n");
         t.memo.SetSelStart(5);
         t.memo.PasteFromClipboard();
       }},
      {"remove everything", [&](MemoTest& t) { at(t, 0, t.Editor()->document()->characterCount() - 1).removeSelectedText(); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    memo.SetText("abc\r\ndef\r\n\xA0gh\r\n\r\nij");
    // Besides checking the start, this fills the line cache, so that the edit has something to
    // invalidate.
    ASSERT_EQ(memo.Lines().Count(), 5);
    row.edit(*this);
    EXPECT_EQ(memo.Text(), DocumentBytes(memo));
    EXPECT_EQ(memo.Lines().Count(), LinesFromScratch(memo));
  }
}

TEST_F(MemoTest, CachesSurviveRandomEdits) {
  // The seed is fixed and mt19937 is defined exactly by the C++ standard, so every run draws the
  // same numbers and a failing step can be repeated.
  std::mt19937 random(20240611);
  // Gives 0 to n - 1. n must be at least 1, as the remainder by zero is undefined, which is why
  // lengths are passed with 1 added.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // CR and LF are also pieces of their own, so they can meet by chance and form one break, or
  // stand alone and make one each.
  const std::vector<std::string> pieces = {"a", "mot ", "\r\n", "\xE9", "\xA0", "\t", "\n",
                                           "une ligne assez longue pour passer a la ligne ", "\r"};
  // Joins 0 to 5 pieces, so the result may be empty and a replacement may be a plain removal.
  auto randomBytes = [&] {
    std::string s;
    for (int n = pick(6); n > 0; --n) s += pieces[static_cast<std::size_t>(pick(static_cast<int>(pieces.size())))];
    return s;
  };
  memo.SetText(randomBytes() + randomBytes() + randomBytes());
  // Shown and painted after each step, so that the blocks in view keep their
  // glyphs while edits delete, split and join them.
  Editor()->show();
  for (int step = 0; step < 400; ++step) {
    QApplication::processEvents();
    const int length = memo.GetTextLen();
    // The start can be any offset from 0 to the end, and the count stays within what is left.
    // Either may fall inside a break, where the memo has to adjust it.
    const int start = pick(length + 1);
    const int count = pick(length - start + 1);
    switch (pick(6)) {
      case 0:  // the memo's own replacement
        memo.SetSelStart(start);
        memo.SetSelLength(count);
        memo.SetSelText(randomBytes());
        break;
      case 1: {  // edits straight on the document, several before the memo looks
        // This silences the signals of the widget only; the document is another object and still
        // sends its own.
        const QSignalBlocker quiet(Editor());
        for (int n = 1 + pick(3); n > 0; --n) {
          QTextCursor c(Editor()->document());
          // Taken anew on each pass, because the edit before may have made the document shorter
          // and the old end would be out of range.
          const int end = Editor()->document()->characterCount() - 1;
          c.setPosition(pick(end + 1));
          c.setPosition(pick(end + 1), QTextCursor::KeepAnchor);
          c.insertText(platform::QFromBytes(randomBytes()));
        }
        break;
      }
      case 2:
        // There may be nothing left to undo; the text must then still match.
        Editor()->undo();
        break;
      case 3:
        QApplication::clipboard()->setText(platform::QFromBytes(randomBytes()));
        memo.SetSelStart(start);
        memo.SetSelLength(count);
        memo.PasteFromClipboard();
        break;
      case 4: {
        memo.SetSelStart(start);
        const Qt::Key keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Q, Qt::Key_Space};
        QTest::keyClick(Editor(), keys[pick(5)]);
        break;
      }
      default:
        memo.SetSelStart(start);
        memo.SetSelLength(count);
        memo.CutToClipboard();
        break;
    }
    // The assertion stops the test at the first step that differs, before later edits can hide
    // where it went wrong.
    ASSERT_EQ(memo.Text(), DocumentBytes(memo)) << "step " << step;
    // The line count is compared at steps 0, 8, 16 and so on. In between, the fixture's handler
    // still reads it at each change event, so the cache is in use all along.
    if (step % 8 == 0) {
      ASSERT_EQ(memo.Lines().Count(), LinesFromScratch(memo)) << "step " << step;
    }
  }
}

}  // namespace
