// FindInBuffer scanning a 64K-character Pascal unit for a string it lacks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "search/FindInBuffer.h"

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

}  // namespace
