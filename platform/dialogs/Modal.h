#pragma once
// The one seam through which every modal dialog and message box runs, so that a
// test can answer it with a scripted reply instead of a user.
#include <deque>
#include <functional>
#include <string>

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
// Registers the main window (nullptr: none), which the application does for its
// main form, so that this seam needs nothing above it.
void SetMainWindow(QWidget* window);

// Tells a test that a dialog went unanswered: it is still open after the
// watch's deadline (it is then rejected, with any modal on top of it), or in
// scripted mode it had no reply (it is then not shown at all). `why` says which.
using TModalUnanswered = std::function<void(QDialog& dialog, const std::string& why)>;

// Tests install a watch so that a missing scripted reply, or a driver that never
// closes its dialog, fails the test instead of waiting for the test runner's
// timeout. An empty `unanswered` removes the watch.
void WatchModals(int deadlineMs, TModalUnanswered unanswered);

// Scripted mode: a dialog with no queued reply is never shown, unless a driver
// announced with AllowRealModal() that it will answer the real one; the watch
// hears of it at once and ExecModal returns QDialog::Rejected. Switching the
// mode either way withdraws earlier announcements.
void RequireScriptedModals(bool on);
// Lets the next dialog without a queued reply run for real in scripted mode.
// ClearModalAnswers() withdraws what is left of these.
void AllowRealModal();

// Runs `dialog` modally: with the next queued reply when there is one,
// otherwise with the dialog's own exec() (under the watch's deadline, if any).
int ExecModal(QDialog& dialog);

}  // namespace platform
