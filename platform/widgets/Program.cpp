/*
 * Takes the path from Qt, which needs the application object to exist first, and cuts it after the
 * last slash.
 */
#include "platform/widgets/Program.h"

#include <QCoreApplication>

#include "platform/widgets/QtText.h"

namespace platform {

std::string ProgramFilePath() { return U(QCoreApplication::applicationFilePath()); }

std::string ProgramFileName() {
  std::string path = ProgramFilePath();
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
