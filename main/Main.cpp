// Program entry: Qt, then the program's run.
#include <QApplication>

#include "StartUp.h"

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  return RunScrivora();
}
