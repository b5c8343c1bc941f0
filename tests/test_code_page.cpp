// Characters outside Windows-1252, typed or pasted: each becomes the code
// page's text of the same meaning, the same under every locale of the user.
#include <gtest/gtest.h>

#include <QString>

#include <locale.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/CodePage.h"
#include "platform/widgets/QtText.h"

namespace {

using platform::EquivalentBytes;

struct TMapped {
  char32_t c;
  std::string bytes;
};

// French typography, signs and letters the code page lacks, and its own.
const std::vector<TMapped>& MappedCharacters() {
  static const std::vector<TMapped> rows = {
      {0x202F, "\xA0"},  // narrow no-break space, before ; : ! ? and inside « »
      {0x2007, "\xA0"},  // figure space
      {0x2009, " "},     // thin space
      {0x2002, " "},     // en space
      {0x2003, " "},     // em space
      {0xFB01, "fi"},
      {0xFB02, "fl"},
      {0x2192, "->"},
      {0x2190, "<-"},
      {0x2212, "-"},     // minus sign: the sign a compiler reads, not an en dash
      {0x2011, "-"},     // non-breaking hyphen
      {0x2010, "-"},     // hyphen
      {0x2264, "<="},
      {0x2260, "!="},
      {0x0101, "a"},     // a letter whose accent the code page lacks
      {0x0142, "l"},
      {0x200B, ""},      // zero-width space: nothing to show
      {0x03B1, "?"},     // Greek, Chinese, emoji: no equivalent
      {0x4E2D, "?"},
      {0x1F600, "?"},
      {0x00E9, "\xE9"},  // the code page's own characters stay themselves
      {0x00A0, "\xA0"},
      {0x20AC, "\x80"},
      {0x0153, "\x9C"},
      {0x2019, "\x92"},
      {0x2026, "\x85"},
  };
  return rows;
}

// Each row under `locale` as the thread's locale, in a thread of its own so
// that nothing remembered from another locale answers for it. Empty when the
// locale is not on this system.
std::vector<std::string> MappedUnder(const char* locale) {
  std::vector<std::string> mapped;
  std::thread([&] {
    const locale_t user = ::newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    if (user == nullptr) return;
    const locale_t before = ::uselocale(user);
    for (const TMapped& row : MappedCharacters()) mapped.push_back(EquivalentBytes(row.c));
    ::uselocale(before);
    ::freelocale(user);
  }).join();
  return mapped;
}

TEST(CodePageEquivalents, EveryCharacterMapsAlikeUnderEveryLocale) {
  // Plain C maps U+202F to a space, and a French locale may have tables of its own.
  for (const char* locale : {"C", "C.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(locale);
    const std::vector<std::string> mapped = MappedUnder(locale);
    if (mapped.empty()) {
      ASSERT_STRNE(locale, "C.UTF-8") << "C.UTF-8 comes with every glibc system";
      continue;  // a locale this machine lacks is no user's here
    }
    for (std::size_t i = 0; i < mapped.size(); ++i)
      EXPECT_EQ(mapped[i], MappedCharacters()[i].bytes) << std::hex << "U+" << int(MappedCharacters()[i].c);
  }
}

// Typed and pasted text: a letter and its combining marks are one character,
// an expansion moves the caret after it, line breaks as asked.
TEST(CodePageEquivalents, TextFitsWithComposedLettersAndTheCaretAfterAnExpansion) {
  using platform::TBreaks;
  struct Row {
    const char* in;
    int cursor;
    TBreaks breaks;
    const char* out;  // UTF-8 of the code page's characters
    int movedCursor;
  };
  const Row rows[] = {
      {"Quoi\u202F?", 5, TBreaks::Keep, "Quoi\u00A0?", 5},
      {"\uFB01n", 1, TBreaks::Keep, "fin", 2},
      {"a\u2192b", 3, TBreaks::Keep, "a->b", 4},
      {"e\u0301t\u00E9", 2, TBreaks::Keep, "\u00E9t\u00E9", 1},  // decomposed é, as some files hold it
      {"c\u0327a", 0, TBreaks::Keep, "\u00E7a", 0},
      {"a\u0304", 2, TBreaks::Keep, "a", 1},                  // ā, then without its accent
      {"\u03B1\u0301", 0, TBreaks::Keep, "?", 0},             // ά has no equivalent
      {"x\u200By", 2, TBreaks::Keep, "xy", 1},
      {"un\u2009\u2028deux", 8, TBreaks::AsSpace, "un  deux", 8},
      {"\u00AB\u202Foui\u202F\u00BB\r\nnon", 0, TBreaks::AsNewline, "\u00AB\u00A0oui\u00A0\u00BB\nnon", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    int cursor = row.cursor;
    const QString fit = platform::FitToCodePage(QString::fromUtf8(row.in), row.breaks, &cursor);
    EXPECT_EQ(fit.toStdString(), row.out);
    EXPECT_EQ(cursor, row.movedCursor);
    if (row.breaks == TBreaks::Keep) {  // the texts of boxes and forms convert alike
      EXPECT_EQ(platform::BytesFromQ(QString::fromUtf8(row.in)), platform::BytesFromQ(fit));
    }
  }
  // However many marks follow a letter, the work stays linear and the letter stays.
  const QString marks = "e" + QString(100000, QChar(0x0301));
  EXPECT_EQ(platform::FitToCodePage(marks, TBreaks::Keep), QString::fromUtf8("\u00E9"));
}

}  // namespace
