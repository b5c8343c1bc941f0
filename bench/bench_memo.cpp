// The memo under editing load: a keystroke with its change event and line
// count, replacing the whole text, and a replace-all-like run of small edits,
// on a 32 KB, 800-line Pascal-like text wrapped at the main window's width.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets/Memo.h"

namespace {

constexpr int kMemoWidth = 548;  // the editor's width in the main window at start
constexpr int kLines = 800;

// About 32 KB in 800 lines of varied length, some of them wrapped.
std::string PascalText(char variant) {
  static const char* const kPieces[] = {
      "begin", "end;", "if Assigned(Sender) then", "for I := 0 to Count - 1 do",
      "Result := FindInBuffer(Buffer, Len, SelStart, SelLength, S, Options);",
      "{ retourne la position de l'occurrence trouv\xE9" "e, ou nil }",
      "procedure TFrmEdit.MmoEditChange(Sender: TObject);", "var", "  I, N: Integer;",
      "MessageDlg('La chaine \"' + FindText + '\" n''\xE9" "xiste pas.', mtCustom, [mbOK], 0);"};
  std::string text;
  for (int i = 0; i < kLines; ++i) {
    std::string line(static_cast<std::size_t>((i * 3) % 6), ' ');
    line += kPieces[i % 10];
    if (i % 18 == 0) line += " { une remarque assez longue pour que la ligne passe au-del\xE0 de la largeur }";
    if (i == kLines / 2) line += variant;
    text += line + "\r\n";
  }
  return text;
}

// The memo as the main window shows it, its change handler counting the lines
// as the line-count pane does.
struct ShownMemo {
  platform::TMemo memo{nullptr};
  int lineCount = 0;
  explicit ShownMemo(bool countOnChange = true) {
    memo.SetBounds(0, 0, kMemoWidth, 460);
    if (countOnChange)
      memo.BindEvent("OnChange", [this](platform::TComponent*) { lineCount = memo.Lines().Count(); });
    memo.SetText(PascalText('a'));
    memo.Editor()->show();
    QApplication::processEvents();
    lineCount = memo.Lines().Count();
  }
};

void SendKey(QWidget* w, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

// One keystroke: the character typed, the change event, the line count.
// Alternates a letter and Backspace so the text stays the same size.
void BM_MemoKeystroke(benchmark::State& state) {
  ShownMemo m;
  m.memo.SetSelStart(m.memo.GetTextLen() / 2);
  QWidget* editor = m.memo.Editor();
  std::vector<double> micros;
  bool letter = true;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (letter)
      SendKey(editor, Qt::Key_X, QStringLiteral("x"));
    else
      SendKey(editor, Qt::Key_Backspace, QString());
    benchmark::DoNotOptimize(m.lineCount);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    letter = !letter;
  }
  std::nth_element(micros.begin(), micros.begin() + static_cast<long>(micros.size() / 2), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["lines"] = m.lineCount;
  state.counters["bytes"] = m.memo.GetTextLen();
}
BENCHMARK(BM_MemoKeystroke)->Unit(benchmark::kMicrosecond);

// The same keystroke followed by the repaint it causes.
void BM_MemoKeystrokeAndPaint(benchmark::State& state) {
  ShownMemo m;
  m.memo.SetSelStart(m.memo.GetTextLen() / 2);
  QWidget* editor = m.memo.Editor();
  bool letter = true;
  for (auto _ : state) {
    if (letter)
      SendKey(editor, Qt::Key_X, QStringLiteral("x"));
    else
      SendKey(editor, Qt::Key_Backspace, QString());
    QApplication::processEvents();
    letter = !letter;
  }
}
BENCHMARK(BM_MemoKeystrokeAndPaint)->Unit(benchmark::kMicrosecond);

// Replacing the whole 32 KB text (as a file load does), alone and with the
// full line count that follows it.
void SetTextRuns(benchmark::State& state, bool count) {
  ShownMemo m(false);
  const std::string texts[] = {PascalText('b'), PascalText('c')};
  int i = 0;
  for (auto _ : state) {
    m.memo.SetText(texts[i++ & 1]);
    if (count) benchmark::DoNotOptimize(m.memo.Lines().Count());
  }
  state.counters["bytes"] = static_cast<double>(texts[0].size());
}
void BM_MemoSetText(benchmark::State& state) { SetTextRuns(state, false); }
void BM_MemoSetTextAndCount(benchmark::State& state) { SetTextRuns(state, true); }
BENCHMARK(BM_MemoSetText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoSetTextAndCount)->Unit(benchmark::kMillisecond);

// 2,000 small replacements as replace-all makes them: select, replace (change
// event with the line count), copy the whole text out.
void BM_MemoReplaceCycles(benchmark::State& state) {
  ShownMemo m;
  const std::string text = PascalText('a');
  std::vector<char> buffer(text.size() * 2 + 16);
  for (auto _ : state) {
    state.PauseTiming();
    m.memo.SetText(text);
    m.memo.Lines().Count();
    state.ResumeTiming();
    int position = 0;
    for (int i = 0; i < 2000; ++i) {
      position = (position + 15) % (m.memo.GetTextLen() - 8);
      m.memo.SetSelStart(position);
      m.memo.SetSelLength(3);
      m.memo.SetSelText(i % 2 ? "abcd" : "ab");
      const std::string_view now = m.memo.TextView();
      benchmark::DoNotOptimize(std::copy(now.begin(), now.end(), buffer.begin()));
    }
    benchmark::DoNotOptimize(m.lineCount);
  }
}
BENCHMARK(BM_MemoReplaceCycles)->Unit(benchmark::kMillisecond);

}  // namespace
