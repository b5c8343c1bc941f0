// A 2 MB paste into the memo, beside the same paste into a bare Qt editor: the
// code page conversion that every pasted character goes through, on French
// text with its typographic spaces, ligatures and arrows, and on a text whose
// every character lies outside the code page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>

#include <string>

#include "platform/widgets/Memo.h"
#include "platform/widgets/QtText.h"

namespace {

constexpr qsizetype kPasteChars = 2 * 1024 * 1024;

// `line` again and again, until the text holds a paste's characters.
QString Repeated(const char* line) {
  const QString piece = QString::fromUtf8(line);
  QString text;
  text.reserve(kPasteChars + piece.size());
  while (text.size() < kPasteChars) text += piece;
  return text;
}

// French prose as a French keyboard types it: narrow no-break spaces before
// ; : ! ? and inside « », a ligature, an arrow, a minus sign, line breaks.
QString FrenchText() {
  return Repeated(
      "\u00AB\u202FQuoi\u202F?\u202F\u00BB dit-il\u202F; la \uFB01n du fichier \u2192 "
      "l\u2019unit\u00E9 suivante, x \u2212 1, 10\u2009000 octets.\n");
}

// Greek, Cyrillic, Chinese and emoji: nothing of it is in the code page.
QString ForeignText() { return Repeated("\u03B1\u03B2\u03B3 \u0416\u0417\u0418 \u4E2D\u6587 \U0001F600\n"); }

void Fit(benchmark::State& state, const QString& text) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::FitToCodePage(text, platform::TBreaks::AsNewline));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
void BM_FitFrenchPaste2MB(benchmark::State& state) { Fit(state, FrenchText()); }
void BM_FitForeignPaste2MB(benchmark::State& state) { Fit(state, ForeignText()); }
BENCHMARK(BM_FitFrenchPaste2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitForeignPaste2MB)->Unit(benchmark::kMillisecond);

// The whole paste, into an empty memo and into an empty bare editor.
void BM_PasteFrench2MBIntoMemo(benchmark::State& state) {
  QApplication::clipboard()->setText(FrenchText());
  for (auto _ : state) {
    platform::TMemo memo(nullptr);
    memo.SetBounds(0, 0, 548, 460);
    memo.PasteFromClipboard();
    benchmark::DoNotOptimize(memo.GetTextLen());
  }
}
void BM_PasteFrench2MBIntoBareEditor(benchmark::State& state) {
  QApplication::clipboard()->setText(FrenchText());
  for (auto _ : state) {
    QPlainTextEdit editor;
    editor.resize(548, 460);
    editor.paste();
    benchmark::DoNotOptimize(editor.document()->characterCount());
  }
}
BENCHMARK(BM_PasteFrench2MBIntoMemo)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PasteFrench2MBIntoBareEditor)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
