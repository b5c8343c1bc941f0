// Writes a picture of another program's X window:  window_shot WINDOW-ID FILE.png
// Its own small window takes the input focus first, so that the window
// pictured shows no blinking caret; the picture is taken once two shots in a
// row agree, so that it is the same from one run to the next.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_shot WINDOW-ID FILE.png\n");
    return 2;
  }
  const WId id = std::strtoul(argv[1], nullptr, 0);
  const QString file = QString::fromLocal8Bit(argv[2]);
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  QWindow focus;
  focus.setGeometry(0, 0, 8, 8);
  focus.show();
  focus.requestActivate();
  QElapsedTimer clock;
  clock.start();
  while (!focus.isActive() && clock.elapsed() < 5000) QGuiApplication::processEvents(QEventLoop::AllEvents, 50);
  QImage last;
  for (int shot = 0; shot < 20; ++shot) {
    QThread::msleep(300);
    QGuiApplication::processEvents();
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(id).toImage();
    if (!image.isNull() && image == last) return image.save(file, "PNG") ? 0 : 1;
    last = image;
  }
  std::fprintf(stderr, "window_shot: the window never held still\n");
  return 1;
}
