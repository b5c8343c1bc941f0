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

// A 32 KB, 800-line Pascal-like text; `word` occurs `occurrences` times in it.
std::string PascalText(const std::string& word, int occurrences) {
  std::string text;
  int placed = 0;
  for (int line = 0; text.size() < 32000 && line < 800; ++line) {
    std::string s = "  if Valeur" + std::to_string(line) + " > Limite then Inc(Total, Valeur);";
    while (placed < occurrences * (line + 1) / 800) {
      s += " " + word;
      ++placed;
    }
    while (s.size() < 38) s += ' ';
    text += s + "\r\n";
  }
  return text;
}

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
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(editor, &press);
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
