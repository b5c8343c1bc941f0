// Program entry: Qt, then the program's run.
#include "StartUp.h"
#include "platform/forms/QtStart.h"

int main(int argc, char** argv) {
  // No command-line arguments are read: Qt is handed the program's name alone.
  platform::TQtStart qt(argc > 0 ? argv[0] : nullptr);
  return RunScrivora();
}
