/*
 * Runs a modal dialog either through a queued scripted reply or through its own event loop.
 * Replies are used in the order queued, before any watch setting is looked at. With no reply left,
 * an installed watch can refuse the dialog in scripted mode or put a deadline on it. The queue,
 * the watch and the main window are static, so they carry over from one dialog to the next.
 */
#include "platform/dialogs/Modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "platform/dialogs/DialogWindow.h"

namespace platform {
namespace {
std::deque<TModalAnswer>& Answers() {
  static std::deque<TModalAnswer> answers;
  return answers;
}

struct Watch {
  int deadlineMs = 0;
  TModalUnanswered unanswered;
  bool scriptedOnly = false;
  int realAllowed = 0;
};
Watch& TheWatch() {
  static Watch watch;
  return watch;
}

// Rejects every modal dialog shown above `dialog` (their loops end first), then it.
void RejectFromTheTop(QDialog& dialog) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* other = qobject_cast<QDialog*>(w);
    if (other && other != &dialog && other->isVisible() && other->isModal()) other->reject();
  }
  dialog.reject();
}
}  // namespace

void WatchModals(int deadlineMs, TModalUnanswered unanswered) {
  TheWatch().deadlineMs = deadlineMs;
  TheWatch().unanswered = std::move(unanswered);
}

void RequireScriptedModals(bool on) {
  TheWatch().scriptedOnly = on;
  TheWatch().realAllowed = 0;  // a driver announced before does not carry over
}
void AllowRealModal() { ++TheWatch().realAllowed; }

void PushModalAnswer(TModalAnswer answer) { Answers().push_back(std::move(answer)); }
int PendingModalAnswers() { return static_cast<int>(Answers().size()); }
void ClearModalAnswers() {
  Answers().clear();
  TheWatch().realAllowed = 0;
}

namespace {
// Becomes null when the window is destroyed, so DialogParent() then returns null and not a
// dangling pointer.
QPointer<QWidget>& MainWindow() {
  static QPointer<QWidget> window;
  return window;
}
}  // namespace

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return MainWindow();
}

void SetMainWindow(QWidget* window) { MainWindow() = window; }

int ExecModal(QDialog& dialog) {
  if (!Answers().empty()) {
    // Taken off the queue before it runs, so a dialog opened from inside the reply gets the next
    // one.
    TModalAnswer answer = std::move(Answers().front());
    Answers().pop_front();
    return answer(dialog);
  }
  Watch& watch = TheWatch();
  // Without a callback, scripted mode has no effect either and no announcement is used up.
  if (!watch.unanswered) {
    PrepareDialogWindow(dialog);
    return dialog.exec();
  }
  if (watch.scriptedOnly) {
    if (watch.realAllowed == 0) {
      watch.unanswered(dialog, "no scripted reply");
      return QDialog::Rejected;
    }
    --watch.realAllowed;
  }
  // Destroyed when exec() returns, so it cannot fire for a later dialog.
  QTimer deadline;
  deadline.setSingleShot(true);
  QPointer<QDialog> watched = &dialog;
  QObject::connect(&deadline, &QTimer::timeout, [watched] {
    if (!watched || !watched->isVisible()) return;
    // The watch may have been removed while the dialog was open. The division drops fractions:
    // 2500 ms reads as 2 s.
    if (TheWatch().unanswered)
      TheWatch().unanswered(*watched, "still open after " + std::to_string(TheWatch().deadlineMs / 1000) +
                                          " s: no scripted reply and no driver answered it");
    RejectFromTheTop(*watched);
  });
  deadline.start(TheWatch().deadlineMs);
  PrepareDialogWindow(dialog);
  return dialog.exec();
}

}  // namespace platform
