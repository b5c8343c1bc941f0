// The file dialogs' type column on a large folder: the program's names from a
// file's name alone, against Qt's own provider, which opens every file.
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/dialogs/Dialogs.h"

namespace {

// A folder of 2000 small text files of a few kinds.
const std::vector<QFileInfo>& LargeFolder() {
  static std::unique_ptr<QTemporaryDir> dir;
  static std::vector<QFileInfo> files;
  if (!dir) {
    dir = std::make_unique<QTemporaryDir>();
    const char* suffixes[] = {".pas", ".dpr", ".txt", ""};
    for (int i = 0; i < 2000; ++i) {
      QFile file(dir->path() + QString("/unite%1").arg(i) + suffixes[i % 4]);
      if (file.open(QIODevice::WriteOnly)) file.write("unit Unite;\r\ninterface\r\nend.\r\n");
      files.emplace_back(file.fileName());
    }
  }
  return files;
}

void RunTypes(benchmark::State& state, const QAbstractFileIconProvider& provider) {
  const std::vector<QFileInfo>& files = LargeFolder();
  for (auto _ : state)
    for (const QFileInfo& info : files) {
      QFileInfo fresh(info.filePath());  // a listing brings new file information each time
      benchmark::DoNotOptimize(provider.type(fresh));
    }
  state.SetItemsProcessed(state.iterations() * int64_t(files.size()));
}

void BM_FileTypes2000_NameOnly(benchmark::State& state) {
  platform::TApplication::Initialize();
  RunTypes(state, platform::FileIcons());
}
BENCHMARK(BM_FileTypes2000_NameOnly)->Unit(benchmark::kMillisecond);

void BM_FileTypes2000_QtProvider(benchmark::State& state) {
  platform::TApplication::Initialize();
  QFileIconProvider qt;
  RunTypes(state, qt);
}
BENCHMARK(BM_FileTypes2000_QtProvider)->Unit(benchmark::kMillisecond);

}  // namespace
