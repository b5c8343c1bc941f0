// The baseline for start-up time: a bare Qt window with the same widgets as
// the main window (menu bar with three menus, toolbar of 13 buttons, a plain
// text editor, a status pane), built without the platform layer.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Bare [ ]");
  for (const char* title : {"&Fichiers", "&Edition", "C&hercher"}) {
    QMenu* menu = window.menuBar()->addMenu(title);
    for (int i = 0; i < 4; ++i) menu->addAction("Article");
  }
  auto* client = new QWidget;
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QWidget;
  toolbar->setFixedHeight(33);
  for (int i = 0; i < 13; ++i) {
    auto* b = new QPushButton(toolbar);
    b->setGeometry(8 + 32 * i, 4, 25, 25);
  }
  layout->addWidget(toolbar);
  layout->addWidget(new QPlainTextEdit);
  layout->addWidget(new QLabel("Nb lignes : 0"));
  window.setCentralWidget(client);
  window.resize(548, 360);
  window.show();
  return app.exec();
}
