// The bare Qt window alone, for start-up time (measure.sh).
#include <QApplication>
#include <QMainWindow>

#include "bench/startup/BareWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  BuildBareWindow(window);
  window.show();
  return app.exec();
}
