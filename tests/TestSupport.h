#pragma once
// Small helpers shared by the tests.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Modal.h"

inline std::string TestDataPath(const std::string& name) {
  return std::string(SCRIVORA_TEST_DATA) + "/" + name;
}

// Runs `action` on the modal widget as soon as one is shown, however slow the
// machine: polls the event loop the modal dialog runs. A modal that never
// shows, or that the action leaves open, fails the test instead of hanging it.
// It announces itself, so that the dialog may run for real in scripted mode.
inline void WhenModal(std::function<void(QWidget*)> action, int deadlineMs = 30000) {
  platform::AllowRealModal();
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, deadlineMs, action = std::move(action)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
      if (clock->elapsed() > deadlineMs) {
        ADD_FAILURE() << "no modal dialog appeared";
        timer->stop();
        timer->deleteLater();
      }
      return;
    }
    timer->stop();
    timer->deleteLater();
    QPointer<QWidget> answered = modal;
    action(modal);
    QTimer::singleShot(deadlineMs, [answered] {
      if (answered && answered->isVisible()) {
        ADD_FAILURE() << "the modal dialog stayed open";
        if (auto* dialog = qobject_cast<QDialog*>(answered.data())) dialog->reject();
      }
    });
  });
  timer->start();
}
