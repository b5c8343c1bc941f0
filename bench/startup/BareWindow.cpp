/*
 * Stacks toolbar, editor and label in one column under the menus; the window ends up owning every
 * widget, so the returned editor lives no longer than it.
 */
#include "bench/startup/BareWindow.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPlainTextEdit* BuildBareWindow(QMainWindow& window) {
  window.setWindowTitle("Bare [ ]");
  for (const char* title : {"&Fichiers", "&Edition", "C&hercher"}) {
    QMenu* menu = window.menuBar()->addMenu(title);
    for (int i = 0; i < 4; ++i) menu->addAction("Article");
  }
  auto* client = new QWidget;
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QWidget;
  // The buttons sit in no layout, so the height is set by hand: 4 above, 25 of button, 4 below.
  toolbar->setFixedHeight(33);
  for (int i = 0; i < 13; ++i) {
    auto* b = new QPushButton(toolbar);
    b->setGeometry(8 + 32 * i, 4, 25, 25);
  }
  layout->addWidget(toolbar);
  auto* editor = new QPlainTextEdit;
  layout->addWidget(editor);
  layout->addWidget(new QLabel("Nb lignes : 0"));
  window.setCentralWidget(client);
  window.resize(548, 360);
  return editor;
}
