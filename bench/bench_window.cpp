// Constructing and showing the main window (with the hidden configuration
// dialog), as start-up does, on the offscreen platform.
#include <QApplication>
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
