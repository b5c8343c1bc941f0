// Constructing and showing the main window (with the hidden configuration
// dialog), as start-up does, on the offscreen platform.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include "config/Config.h"
#include "edit/Edit.h"
#include "platform/Application.h"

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

// One keystroke typed into the editor of the main window: the character is
// inserted, the change event marks the document and refreshes the line count.
static void BM_KeystrokeInMainWindow(benchmark::State& state) {
  MainWindow window;
  FrmEdit->MmoEdit->SetText(PascalText("x", 0));
  FrmEdit->MmoEdit->SetSelStart(16000);
  FrmEdit->MmoEdit->SetFocus();
  QWidget* editor = FrmEdit->MmoEdit->Editor();
  // A letter, then Backspace, so the line stays as long as it was.
  bool letter = true;
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, letter ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                    letter ? QStringLiteral("a") : QString());
    QApplication::sendEvent(editor, &press);
    letter = !letter;
  }
  state.counters["lines"] = FrmEdit->MmoEdit->Lines().Count();
}
BENCHMARK(BM_KeystrokeInMainWindow)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Replace all of 2,000 occurrences through the Replace dialog's event.
static void BM_ReplaceAll2000InMainWindow(benchmark::State& state) {
  MainWindow window;
  const std::string text = PascalText("foo", 2000);
  for (auto _ : state) {
    state.PauseTiming();
    FrmEdit->MmoEdit->SetText(text);
    FrmEdit->MmoEdit->SetSelStart(0);
    FrmEdit->ReplaceDialog->SetFindText("foo");
    FrmEdit->ReplaceDialog->SetReplaceText("barre");
    FrmEdit->ReplaceDialog->SetOptions({TFindOption::frDown, TFindOption::frReplaceAll});
    state.ResumeTiming();
    FrmEdit->Replace(FrmEdit->ReplaceDialog);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReplaceAll2000InMainWindow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
