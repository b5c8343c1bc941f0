// The search engine on plain bytes, and find-next and replace-all on the main
// window from 32 KB up to a 10 MB paste, until the window has painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <chrono>
#include <memory>
#include <string>

#include "config/Config.h"
#include "edit/Edit.h"
#include "platform/forms/Application.h"
#include "search/FindInBuffer.h"
#include "search/FindInMemo.h"

namespace {

// 65,536 characters of Pascal-like source with CR LF line breaks.
const std::string& PascalText() {
  static const std::string text = [] {
    static const char* const kLines[] = {
        "unit Edit;",
        "",
        "interface",
        "",
        "uses SysUtils, WinTypes, WinProcs, Messages, Classes, Graphics, Controls;",
        "",
        "procedure TFrmEdit.CmdOuvrirClick(Sender: TObject);",
        "var",
        "  I, Count: Integer;",
        "begin",
        "  if DocModified and not ConfirmSave then Exit;",
        "  for I := 0 to MmoEdit.Lines.Count - 1 do",
        "    Inc(Count, Length(MmoEdit.Lines[I]));  { compte les caract\xE8res }",
        "  PnlLignes.Caption := IntToStr(Count) + ' lignes';",
        "end;",
    };
    std::string s;
    for (std::size_t i = 0; s.size() < 65536; ++i) {
      s += kLines[i % std::size(kLines)];
      s += "\r\n";
    }
    s.resize(65536);
    return s;
  }();
  return text;
}

// Runs FindInBuffer over the whole text from `selStart` and reports the time per character.
void ScanAbsent(benchmark::State& state, int selStart, TFindOptions options) {
  const std::string& text = PascalText();  // c_str() supplies the terminating zero
  const int length = static_cast<int>(text.size());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const char* hit = FindInBuffer(text.c_str(), length, selStart, 0, "Introuvable", options);
    benchmark::DoNotOptimize(hit);
  }
  const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
  state.SetItemsProcessed(state.iterations() * length);
  state.counters["ns_per_char"] =
      elapsed.count() / (static_cast<double>(state.iterations()) * length);
}

void BM_FindInBuffer_CaseIgnored(benchmark::State& state) {
  ScanAbsent(state, 0, TFindOptions{TFindOption::frDown});
}
void BM_FindInBuffer_WholeWord(benchmark::State& state) {
  ScanAbsent(state, 0, TFindOptions{TFindOption::frDown, TFindOption::frWholeWord});
}
void BM_FindInBuffer_MatchCase(benchmark::State& state) {
  ScanAbsent(state, 0, TFindOptions{TFindOption::frDown, TFindOption::frMatchCase});
}
void BM_FindInBuffer_BackwardWholeWord(benchmark::State& state) {
  ScanAbsent(state, static_cast<int>(PascalText().size()), TFindOptions{TFindOption::frWholeWord});
}

BENCHMARK(BM_FindInBuffer_CaseIgnored);
BENCHMARK(BM_FindInBuffer_WholeWord);
BENCHMARK(BM_FindInBuffer_MatchCase);
BENCHMARK(BM_FindInBuffer_BackwardWholeWord);

// --- on the main window ------------------------------------------------------

constexpr long kKB = 1024;
constexpr long kMB = 1024 * kKB;

// `bytes` of Pascal-like source in lines of 71 bytes (CR LF included), each
// holding the word "Valeur" once: 29,537 of them in 2 MB. With `sparse`, only
// the first and the last line hold it.
std::string SourceOf(long bytes, bool sparse = false) {
  static const char* const kLines[] = {
      "  Somme := Somme + Valeur * Coefficient;   { ajoute le terme lu }",
      "  if Valeur > Maximum then Maximum := Plafond;  { garde le plus }",
      "  Ecrire(Fichier, IntToStr(Valeur), ' lignes');  { compte rendu }",
      "  Tableau[I] := Valeur div Diviseur + Reste;   { r\xE9partition }",
  };
  std::string text;
  text.reserve(static_cast<std::size_t>(bytes) + 80);
  for (std::size_t i = 0; static_cast<long>(text.size()) < bytes; ++i) {
    std::string line = kLines[i % std::size(kLines)];
    line.resize(69, ' ');
    if (sparse && i > 0 && static_cast<long>(text.size()) + 71 < bytes) line.replace(line.find("Valeur"), 6, "Nombre");
    text += line + "\r\n";
  }
  return text;
}

// The main window shown, with its text set and the caret at the start.
struct MainWindow {
  explicit MainWindow(const std::string& text) {
    platform::TApplication::Initialize();
    platform::Application().CreateForm(FrmEdit);
    platform::Application().CreateForm(FrmConfig);
    FrmEdit->Show();
    FrmEdit->MmoEdit->SetText(text);
    QApplication::processEvents();
  }
  ~MainWindow() {
    platform::Application().DestroyForms();
    QApplication::processEvents();
  }
};

// "Remplacer tout" clicked in the open Replace dialog, from the caret at the
// start (or the end, backwards), until the window has painted the result;
// the text is set again, untimed, before each run.
void ReplaceAllUntilPainted(benchmark::State& state, const std::string& text, TFindOptions options) {
  MainWindow window(text);
  TFrmEdit& f = *FrmEdit;
  f.ReplaceDialog->SetFindText("valeur");
  f.ReplaceDialog->SetReplaceText("Montant");
  f.ReplaceDialog->SetOptions(options);
  f.ReplaceDialog->Execute();
  auto* button = f.ReplaceDialog->Dialog()->findChild<QPushButton*>("ReplaceAllButton");
  const bool down = options.Contains(TFindOption::frDown);
  int replacements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.MmoEdit->SetText(text);
    f.MmoEdit->SetSelStart(down ? 0 : f.MmoEdit->GetTextLen());
    QApplication::processEvents();
    state.ResumeTiming();
    button->click();
    QApplication::processEvents();
    state.PauseTiming();
    replacements = f.MmoEdit->GetTextLen() - static_cast<int>(text.size());  // one byte more each
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["replacements"] = replacements;
  state.counters["lines"] = f.MmoEdit->Lines().Count();
}

void BM_ReplaceAllUntilPainted(benchmark::State& state) {
  ReplaceAllUntilPainted(state, SourceOf(state.range(0)), {TFindOption::frDown});
}
BENCHMARK(BM_ReplaceAllUntilPainted)
    ->Arg(32 * kKB)->Arg(256 * kKB)->Arg(1 * kMB)->Arg(2 * kMB)->Arg(10 * kMB)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Backwards with whole words, where every search starts at the inserted text.
void BM_ReplaceAllBackwardWholeWordUntilPainted(benchmark::State& state) {
  ReplaceAllUntilPainted(state, SourceOf(state.range(0)), {TFindOption::frWholeWord});
}
BENCHMARK(BM_ReplaceAllBackwardWholeWordUntilPainted)
    ->Arg(2 * kMB)->Arg(10 * kMB)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Two occurrences, on the first and the last line: the lines between stay as
// they were laid out.
void BM_ReplaceAllSparseUntilPainted(benchmark::State& state) {
  ReplaceAllUntilPainted(state, SourceOf(state.range(0), true), {TFindOption::frDown});
}
BENCHMARK(BM_ReplaceAllSparseUntilPainted)
    ->Arg(10 * kMB)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// The same text as one paragraph (a paste without line breaks), which Qt
// lays out whole at every change of it.
void BM_ReplaceAllOneParagraphUntilPainted(benchmark::State& state) {
  std::string text = SourceOf(state.range(0));
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r') text.replace(i, 2, "  ");
  ReplaceAllUntilPainted(state, text, {TFindOption::frDown});
}
BENCHMARK(BM_ReplaceAllOneParagraphUntilPainted)
    ->Arg(256 * kKB)->Arg(2 * kMB)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// F3 through a text: each find-next selects the occurrence on the next line
// and the window paints it.
void BM_FindNextUntilPainted(benchmark::State& state) {
  MainWindow window(SourceOf(state.range(0)));
  TFrmEdit& f = *FrmEdit;
  f.FindDialog->SetFindText("valeur");
  f.FindDialog->SetOptions({TFindOption::frDown, TFindOption::frFindNext});
  const int middle = f.MmoEdit->GetTextLen() / 2;
  f.MmoEdit->SetSelStart(middle);
  for (auto _ : state) {
    if (f.MmoEdit->SelStart() > middle + middle / 2) {  // not near the end, where it finds nothing
      state.PauseTiming();
      f.MmoEdit->SetSelStart(middle);
      state.ResumeTiming();
    }
    f.CmdSuivantClick(f.CmdSuivant);
    QApplication::processEvents();
  }
  state.counters["bytes"] = static_cast<double>(f.MmoEdit->GetTextLen());
}
BENCHMARK(BM_FindNextUntilPainted)->Arg(32 * kKB)->Arg(10 * kMB)->Unit(benchmark::kMicrosecond);

// FindInMemo alone, half-way through the text, the occurrence one line ahead.
void BM_FindInMemo(benchmark::State& state) {
  MainWindow window(SourceOf(state.range(0)));
  platform::TMemo& memo = *FrmEdit->MmoEdit;
  const int middle = memo.GetTextLen() / 2;
  for (auto _ : state) {
    memo.SetSelStart(middle);
    benchmark::DoNotOptimize(FindInMemo(memo, "valeur", {TFindOption::frDown}));
  }
  state.counters["bytes"] = static_cast<double>(memo.GetTextLen());
}
BENCHMARK(BM_FindInMemo)->Arg(32 * kKB)->Arg(10 * kMB)->Unit(benchmark::kMicrosecond);

}  // namespace
