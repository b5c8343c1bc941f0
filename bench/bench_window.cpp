// Constructing and showing the main window (with the hidden configuration
// dialog), as start-up does, on the offscreen platform.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "config/Config.h"
#include "edit/Edit.h"
#include "platform/forms/Application.h"

static void BM_CreateAndShowMainWindow(benchmark::State& state) {
  platform::TApplication::Initialize();
  for (auto _ : state) {
    platform::Application().CreateForm(FrmEdit);
    platform::Application().CreateForm(FrmConfig);
    FrmEdit->Show();
    QApplication::processEvents();
    state.PauseTiming();
    platform::Application().DestroyForms();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateAndShowMainWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

namespace {

// A 32 KB text of 800 Pascal-like lines of 40 bytes each (CR LF included);
// `word` (three letters) occurs `occurrences` times, spread over the lines.
std::string PascalText(const std::string& word, int occurrences) {
  std::string text;
  int placed = 0;
  for (int line = 0; line < 800; ++line) {
    int here = occurrences * (line + 1) / 800 - placed;
    placed += here;
    std::string s = "  Total := Total + Valeur" + std::to_string(line) + " * Coefficient;";
    s.resize(38 - 4 * here, ' ');
    for (int i = 0; i < here; ++i) s += " " + word;
    text += s + "\r\n";
  }
  return text;
}

// 32,758 bytes of generated data, 'x' every `step` bytes, words of `step`
// bytes; `lineLength` > 0 breaks it into lines of that many characters
// (CR LF after each), 0 keeps it on one wrapped line.
std::string DataText(int step, int lineLength) {
  constexpr int kBytes = 32758;
  std::string text;
  for (int i = 0; i < kBytes; ++i) {
    if (lineLength > 0 && i > 0 && i % lineLength == 0) text += "\r\n";
    const int inWord = i % step;
    text += inWord == 0 ? 'x' : inWord == step - 1 ? ' ' : '0';
  }
  return text;
}

}  // namespace

namespace {

struct MainWindow {
  MainWindow() {
    platform::TApplication::Initialize();
    platform::Application().CreateForm(FrmEdit);
    platform::Application().CreateForm(FrmConfig);
    FrmEdit->Show();
    QApplication::processEvents();
  }
  ~MainWindow() {
    platform::Application().DestroyForms();
    QApplication::processEvents();
  }
};

}  // namespace

// Keystrokes typed into the editor of the main window at byte 16000 of
// `text`, each inserted with its change event marking the document and
// refreshing the line count: a letter, then Backspace, so the text stays as
// long as it was. With `paint`, until the window has painted each one.
static void TypeInMainWindow(benchmark::State& state, const std::string& text, bool paint) {
  MainWindow window;
  FrmEdit->MmoEdit->SetText(text);
  FrmEdit->MmoEdit->SetSelStart(16000);
  FrmEdit->MmoEdit->SetFocus();
  QApplication::processEvents();
  QWidget* editor = FrmEdit->MmoEdit->Editor();
  bool letter = true;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, letter ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                    letter ? QStringLiteral("a") : QString());
    QApplication::sendEvent(editor, &press);
    if (paint) QApplication::processEvents();
    letter = !letter;
  }
  state.counters["lines"] = FrmEdit->MmoEdit->Lines().Count();
}

static void BM_KeystrokeInMainWindow(benchmark::State& state) {
  TypeInMainWindow(state, PascalText("x", 0), false);
}
BENCHMARK(BM_KeystrokeInMainWindow)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// On a 32 KB text that is one wrapped line: Qt lays the whole paragraph out
// again for each key.
static void BM_KeystrokeOnOneLongLineInMainWindow(benchmark::State& state) {
  TypeInMainWindow(state, DataText(8, 0), true);
}
BENCHMARK(BM_KeystrokeOnOneLongLineInMainWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Replace all of `find` by `replace` in `text` through the Replace dialog's
// event, from the start; with `paint`, until the window has painted again.
static void ReplaceAllInMainWindow(benchmark::State& state, const std::string& text,
                                   const char* find, const char* replace, bool paint) {
  MainWindow window;
  int replacements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    FrmEdit->MmoEdit->SetText(text);
    FrmEdit->MmoEdit->SetSelStart(0);
    if (paint) QApplication::processEvents();
    FrmEdit->ReplaceDialog->SetFindText(find);
    FrmEdit->ReplaceDialog->SetReplaceText(replace);
    FrmEdit->ReplaceDialog->SetOptions({TFindOption::frDown, TFindOption::frReplaceAll});
    state.ResumeTiming();
    FrmEdit->Replace(FrmEdit->ReplaceDialog);
    if (paint) QApplication::processEvents();
    state.PauseTiming();
    replacements = (FrmEdit->MmoEdit->GetTextLen() - static_cast<int>(text.size())) /
                   static_cast<int>(std::strlen(replace) - std::strlen(find));
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["replacements"] = replacements;
  state.counters["lines"] = FrmEdit->MmoEdit->Lines().Count();
}

static void BM_ReplaceAll2000InMainWindow(benchmark::State& state) {
  ReplaceAllInMainWindow(state, PascalText("foo", 2000), "foo", "barre", false);
}
BENCHMARK(BM_ReplaceAll2000InMainWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 'x' by 'yy' in generated data: args are the step between occurrences (8, 4,
// 2: 4,095, 8,190, 16,379 replacements) and the line length (0: one line).
static void BM_ReplaceAllLongLinesInMainWindow(benchmark::State& state) {
  ReplaceAllInMainWindow(state, DataText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))),
                         "x", "yy", true);
}
BENCHMARK(BM_ReplaceAllLongLinesInMainWindow)
    ->ArgsProduct({{8, 4, 2}, {0, 64}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
