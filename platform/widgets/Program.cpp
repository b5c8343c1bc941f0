/*
 * Reports the program's own path and name and the user's folders as UTF-8 strings, with Qt doing
 * the lookups.
 */
#include "platform/widgets/Program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/widgets/QtText.h"

namespace platform {

std::string ProgramFilePath() { return U(QCoreApplication::applicationFilePath()); }

std::string ProgramFileName() {
  std::string path = ProgramFilePath();
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {
// A directory of "/" stays "/" instead of becoming "//".
std::string Slashed(const QString& dir) { return U(dir.endsWith('/') ? dir : dir + '/'); }
}  // namespace

std::string UserDocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Qt may name a Documents folder that does not exist, hence the isDir test.
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return Slashed(documents);
  return UserHomeFolder();
}

std::string UserHomeFolder() { return Slashed(QDir::homePath()); }

}  // namespace platform
