// Opening a file of the largest loadable size into the memo (the Open command
// after its dialog) and saving it again; the look for copies of old contents.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/widgets/Memo.h"
#include "textfile/FileAccess.h"
#include "textfile/TextConvert.h"
#include "textfile/TextFile.h"

namespace {

// Pascal-like source with CR LF breaks, exactly kMaxLoadSize bytes long.
std::string LargestSource() {
  const std::string lines[] = {
      "procedure TFrmEdit.CmdOuvrirClick(Sender: TObject);\r\n",
      "begin\r\n",
      "  if DocModified and not ConfirmSave then Exit;\r\n",
      "  { Ouvre le fichier choisi et remet l'état à zéro. }\r\n",
      "  LoadTextFile(OpenDialog.FileName);\r\n",
      "  DocModified := False;\r\n",
      "end;\r\n",
      "\r\n",
  };
  std::string text;
  for (size_t i = 0; text.size() < static_cast<size_t>(kMaxLoadSize); ++i) text += lines[i % std::size(lines)];
  text.resize(kMaxLoadSize);
  return text;
}

struct BenchFolder {
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "scrivora-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path = pattern;
  }
  ~BenchFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

void BM_LoadLargestFileIntoMemo(benchmark::State& state) {
  BenchFolder folder;
  // Two files that differ in one byte, opened in turn: the memo skips a text
  // equal to its own, so each load must bring a different one.
  const std::string files[] = {folder.path + "/un.pas", folder.path + "/deux.pas"};
  std::string source = LargestSource();
  std::ofstream(files[0], std::ios::binary) << source;
  source[0] = 'P';
  std::ofstream(files[1], std::ios::binary) << source;
  platform::TMemo memo(nullptr);
  size_t next = 0;
  for (auto _ : state) {
    memo.SetText(ConvertLoadedBytes(ReadTextFileBytes(files[next])));
    next ^= 1;
  }
  state.SetBytesProcessed(state.iterations() * kMaxLoadSize);
}
BENCHMARK(BM_LoadLargestFileIntoMemo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveLargestTextFromMemo(benchmark::State& state) {
  BenchFolder folder;
  const std::string file = folder.path + "/largest.pas";
  platform::TMemo memo(nullptr);
  memo.SetText(LargestSource());
  for (auto _ : state) SaveTextFile(memo, file);
  state.SetBytesProcessed(state.iterations() * kMaxLoadSize);
}
BENCHMARK(BM_SaveLargestTextFromMemo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A hard-linked file keeps its inode: rewritten in place, with a copy of the
// old content synced beside it first.
void BM_SaveLargestTextInPlace(benchmark::State& state) {
  BenchFolder folder;
  const std::string file = folder.path + "/largest.pas";
  platform::TMemo memo(nullptr);
  memo.SetText(LargestSource());
  SaveTextFile(memo, file);
  std::filesystem::create_hard_link(file, folder.path + "/lien.pas");
  for (auto _ : state) SaveTextFile(memo, file);
  state.SetBytesProcessed(state.iterations() * kMaxLoadSize);
}
BENCHMARK(BM_SaveLargestTextInPlace)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The look for copies of old contents at each opening reads the file's whole
// folder: here one of 10,000 files, three of them copies kept for the user.
void BM_LeftoverCopiesInALargeFolder(benchmark::State& state) {
  BenchFolder folder;
  for (int i = 0; i < 10000; ++i) std::ofstream(folder.path + "/f" + std::to_string(i) + ".pas");
  const std::string file = folder.path + "/unit1.pas";
  for (const char* end : {"", "-2", "-3"})
    std::ofstream(file + ".scrivora-copie" + end) << "ancien";
  for (auto _ : state) benchmark::DoNotOptimize(LeftoverCopiesOf(file));
}
BENCHMARK(BM_LeftoverCopiesInALargeFolder)->Unit(benchmark::kMillisecond);

// A hard-linked file saved in place while 100 copies kept for the user take the
// first names of the copies' series.
void BM_SaveInPlaceBesideKeptCopies(benchmark::State& state) {
  BenchFolder folder;
  const std::string file = folder.path + "/largest.pas";
  platform::TMemo memo(nullptr);
  memo.SetText(LargestSource());
  SaveTextFile(memo, file);
  std::filesystem::create_hard_link(file, folder.path + "/lien.pas");
  std::ofstream(file + ".scrivora-copie") << "ancien";
  for (int i = 2; i <= 100; ++i) std::ofstream(file + ".scrivora-copie-" + std::to_string(i)) << "ancien";
  for (auto _ : state) SaveTextFile(memo, file);
  state.SetBytesProcessed(state.iterations() * kMaxLoadSize);
}
BENCHMARK(BM_SaveInPlaceBesideKeptCopies)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
