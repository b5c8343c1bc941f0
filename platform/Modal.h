#pragma once
// The one seam through which every modal dialog and message box runs, so that a
// test can answer it with a scripted reply instead of a user.
#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace platform {

// A scripted reply: receives the dialog (built and filled in, not shown) and
// returns its result code as exec() would (QDialog::Accepted / Rejected, or for
// a message box the TModalResult of the button "pressed").
using TModalAnswer = std::function<int(QDialog& dialog)>;

// Queues a reply for the next modal dialog run through ExecModal.
void PushModalAnswer(TModalAnswer answer);
// Number of replies not yet used (a test checks it is 0 at its end).
int PendingModalAnswers();
// Drops every queued reply.
void ClearModalAnswers();

// The window a new dialog or box belongs to: the modal dialog on top, else the
// active window, else the main window.
QWidget* DialogParent();

// Called when a dialog that ran for real (no queued reply) is still open after
// the watch's deadline: the dialog is then rejected, with any modal on top of it.
using TModalOverdue = std::function<void(QDialog& dialog)>;

// Tests install a watch so that a missing scripted reply, or a driver that never
// closes its dialog, fails the test after `deadlineMs` instead of waiting for
// the test runner's timeout. An empty `overdue` removes the watch.
void WatchModals(int deadlineMs, TModalOverdue overdue);

// Runs `dialog` modally: with the next queued reply when there is one,
// otherwise with the dialog's own exec() (under the watch's deadline, if any).
int ExecModal(QDialog& dialog);

}  // namespace platform
