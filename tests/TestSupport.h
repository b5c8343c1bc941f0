#pragma once
// Small helpers shared by the tests.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

inline std::string TestDataPath(const std::string& name) {
  return std::string(SCRIVORA_TEST_DATA) + "/" + name;
}

// Runs `action` on the modal widget as soon as one is shown, however slow the
// machine: polls the event loop the modal dialog runs.
inline void WhenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    action(modal);
  });
  timer->start();
}
