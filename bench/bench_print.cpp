// Printing a 32 KB, 800-line listing to a PDF file: layout and rendering.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/widgets/Font.h"
#include "platform/printer/Printer.h"
#include "print/PrintText.h"

namespace {

// 800 lines of 38 bytes, indented with tabs and spaces like a source file.
std::vector<std::string> SourceLines() {
  const char* const words[] = {"begin", "end;", "if", "then", "Result", ":=", "Ligne", "(Index)",
                               "while", "do", "Inc(Compte);", "procedure", "TFrmEdit.", "\xE9" "crit"};
  std::vector<std::string> lines;
  unsigned seed = 1;
  for (int i = 0; i < 800; ++i) {
    std::string line(i % 3 == 0 ? "\t" : "  ");
    while (line.size() < 38) {
      seed = seed * 1103515245u + 12345u;
      line += words[(seed >> 16) % std::size(words)];
      line += ' ';
    }
    line.resize(38);  // with CR LF, 40 bytes a line: 32,000 bytes in all
    lines.push_back(line);
  }
  return lines;
}

void BM_PrintListingToPdf(benchmark::State& state) {
  QTemporaryDir dir;
  const std::vector<std::string> lines = SourceLines();
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  platform::TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  platform::Printer().SetOutputFileName(dir.filePath("bench.pdf").toStdString());
  for (auto _ : state) PrintListing(platform::Printer(), font, lines, 1, true);
  state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PrintListingToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
