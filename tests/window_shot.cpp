// Writes a picture of another program's X window:  window_shot WINDOW-ID FILE.png
// Its own small window takes the input focus first, so that the window
// pictured shows no blinking caret and looks the same from one shot to the next.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_shot WINDOW-ID FILE.png\n");
    return 2;
  }
  const WId id = std::strtoul(argv[1], nullptr, 0);
  const char* file = argv[2];
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  QWindow focus;
  focus.setGeometry(0, 0, 8, 8);
  focus.show();
  focus.requestActivate();
  int status = 1;
  QTimer::singleShot(700, [&] {
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(id);
    if (!shot.isNull() && shot.save(QString::fromLocal8Bit(file), "PNG")) status = 0;
    QGuiApplication::quit();
  });
  app.exec();
  return status;
}
