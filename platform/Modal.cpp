/*
 * Runs modal dialogs through ExecModal, which takes the oldest waiting reply if there is one and
 * otherwise enters the dialog's own loop. The reply queue and the watch are function-local
 * statics, so they last from one dialog to the next. A watch covers only dialogs started after it
 * is installed, since ExecModal decides on entry whether to arm the timer.
 */
#include "Modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include "Application.h"
#include "Form.h"

namespace platform {
namespace {
std::deque<TModalAnswer>& Answers() {
  static std::deque<TModalAnswer> answers;
  return answers;
}

struct Watch {
  int deadlineMs = 0;
  TModalOverdue overdue;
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

void WatchModals(int deadlineMs, TModalOverdue overdue) {
  TheWatch() = Watch{deadlineMs, std::move(overdue)};
}

void PushModalAnswer(TModalAnswer answer) { Answers().push_back(std::move(answer)); }
int PendingModalAnswers() { return static_cast<int>(Answers().size()); }
void ClearModalAnswers() { Answers().clear(); }

QWidget* DialogParent() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  TForm* main = Application().MainForm();
  return main ? main->Widget() : nullptr;
}

int ExecModal(QDialog& dialog) {
  if (!Answers().empty()) {
    TModalAnswer answer = std::move(Answers().front());
    // Removed before it runs, so a reply that opens another dialog hands that one the next reply
    // in the queue.
    Answers().pop_front();
    return answer(dialog);
  }
  if (!TheWatch().overdue) return dialog.exec();
  QTimer deadline;
  deadline.setSingleShot(true);
  QPointer<QDialog> watched = &dialog;
  // The timer is local to this call: a dialog that closes in time destroys it, and the deadline
  // never fires.
  QObject::connect(&deadline, &QTimer::timeout, [watched] {
    if (!watched || !watched->isVisible()) return;
    // Checked again because the watch may have been removed while the dialog was open; the
    // rejection happens either way.
    if (TheWatch().overdue) TheWatch().overdue(*watched);
    RejectFromTheTop(*watched);
  });
  deadline.start(TheWatch().deadlineMs);
  return dialog.exec();
}

}  // namespace platform
