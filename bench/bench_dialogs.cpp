// The file dialogs on a large folder: the type column, the program's names
// from a file's name alone against Qt's own provider, which opens every file;
// the list, with the names that are not UTF-8, against Qt's model alone.
#include <QAbstractProxyModel>
#include <QCoreApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Application.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileList.h"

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

namespace {

// A folder of 2000 files named in UTF-8 and `others` more whose names are not
// UTF-8, as the open dialog's list reads it; those go first at the end, as
// Qt cannot remove what it cannot list.
struct TMixedFolder {
  QTemporaryDir dir;
  std::vector<std::string> others;
  ~TMixedFolder() {
    for (const std::string& name : others) std::remove((dir.path().toStdString() + "/" + name).c_str());
  }
};
const QString& MixedFolder(int others) {
  static std::map<int, std::unique_ptr<TMixedFolder>> folders;
  std::unique_ptr<TMixedFolder>& folder = folders[others];
  if (!folder) {
    folder = std::make_unique<TMixedFolder>();
    for (int i = 0; i < 2000; ++i) {
      QFile file(folder->dir.path() + QString("/unite%1.pas").arg(i));
      if (file.open(QIODevice::WriteOnly)) file.write("unit Unite;\r\n");
    }
    for (int i = 0; i < others; ++i) {
      folder->others.push_back("\xe9t\xe9" + std::to_string(i) + ".pas");
      std::ofstream(folder->dir.path().toStdString() + "/" + folder->others.back()) << "unit Ete;\r\n";
    }
  }
  static QString path;
  path = folder->dir.path();
  return path;
}

// Lists the folder through `shown` (Qt's model itself, or a list over it)
// until all its `rows` rows are there.
void ListUntilComplete(QFileSystemModel& files, const QAbstractItemModel& shown, const QString& folder, int rows) {
  files.setRootPath(folder);
  const auto count = [&] {
    const QModelIndex source = files.index(folder);
    if (&shown == &files) return files.rowCount(source);
    return shown.rowCount(static_cast<const QAbstractProxyModel&>(shown).mapFromSource(source));
  };
  while (count() < rows) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Qt's model alone, with the program's file icons, as a dialog without the
// program's list would list a folder.
void BM_Folder2000Listed_QtModelAlone(benchmark::State& state) {
  platform::TApplication::Initialize();
  const QString& folder = MixedFolder(0);
  for (auto _ : state) {
    QFileSystemModel files;
    files.setIconProvider(&platform::FileIcons());
    ListUntilComplete(files, files, folder, 2000);
  }
}
BENCHMARK(BM_Folder2000Listed_QtModelAlone)->Unit(benchmark::kMillisecond);

// The program's list over it, reading the names that are not UTF-8 too: none,
// or 500 of them sorted among the 2000 others.
void BM_Folder2000Listed_FileList(benchmark::State& state) {
  platform::TApplication::Initialize();
  const int others = static_cast<int>(state.range(0));
  const QString& folder = MixedFolder(others);
  for (auto _ : state) {
    QFileSystemModel files;
    files.setIconProvider(&platform::FileIcons());
    platform::TFileList list(nullptr, platform::TOtherNames::kListed);
    list.setSourceModel(&files);
    ListUntilComplete(files, list, folder, 2000 + others);
  }
}
BENCHMARK(BM_Folder2000Listed_FileList)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
