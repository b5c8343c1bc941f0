#pragma once
// The application object: title, form creation (the first form created is the
// main window), the message loop, the end of the program when the main window
// closes, and the one guard through which every bound handler runs.
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <QPointer>

#include "platform/widgets/Program.h"

class QSessionManager;
class QWidget;

namespace platform {

class TForm;

class TApplication {
 public:
  TApplication();
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Sets the French locale and loads Qt's French translations (once).
  static void Initialize();

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Creates a form of class T: stores the new object in `ref` first, then runs
  // its construction, so code run from the form's creation handler reaches the
  // form through `ref`. The first form created becomes the main window.
  template <class T>
  void CreateForm(T*& ref) {
    void* memory = ::operator new(sizeof(T));
    ref = static_cast<T*>(memory);
    try {
      new (memory) T();
    } catch (...) {
      ::operator delete(memory);
      ref = nullptr;
      throw;
    }
    Adopt(ref);
  }

  TForm* MainForm() const { return mainForm_; }

  // Shows the main window and dispatches messages until Terminate.
  void Run();
  // Ends the message loop.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Runs `handler` inside the guard: a failure ends it and is shown in the
  // standard error box. Returns false when the handler failed.
  bool Guard(const std::function<void()>& handler);
  // The standard error box: caption Title, stop icon, one OK button, the
  // message followed by a full stop.
  void ShowException(const std::string& message);

  // Destroys every form, last created first.
  void DestroyForms();

  // The rescue of the text the user has not saved, for an end that cannot ask:
  // the program ending with its main window open and no close of it accepted
  // (Qt ends the process with exit() when the X display goes or drops the
  // program; the message loop ended from outside), or a session's end that
  // allows no question. Returns true when nothing unsaved is left unrescued.
  // Must not throw; runs at most once for an end of the program.
  void SetRescue(std::function<bool()> rescue);

  // How the desktop session's request to end may reach the user.
  enum class TSessionEnd { kMayAsk, kMayNotAsk };
  // The desktop session asks to end: runs the main window's close query, or
  // the rescue when no question may be put, and remembers a yes (or a rescue
  // that left nothing unsaved), so that the session's closing of the windows
  // does not ask again. Returns false when the user refused (the session is
  // then cancelled). A key or mouse press in any form afterwards forgets the
  // answer: the user went on working, and the next close must ask again.
  bool AnswerSessionEnd(TSessionEnd how = TSessionEnd::kMayAsk);
  // True when closing `form` needs no close query: it is the main window and
  // the user said yes to the session's request to end.
  bool SessionAnswered(const TForm& form) const { return sessionAnswered_ && &form == mainForm_; }

  // A request from outside to end the program (SIGTERM, SIGHUP, SIGINT): the
  // main window is closed as its close box would close it, close query and
  // question included. While a modal dialog is open the request waits for it
  // to close, as the close box cannot be reached meanwhile. While the close
  // query runs, its question is the answer: a repeated request only brings the
  // question to the front. Before the main window shows (a start-up error box
  // on screen), the request ends the start-up: every box closes, Terminated()
  // holds, and the caller does not run the message loop.
  void RequestClose();

 private:
  class SessionWatch;
  class UnblockWatch;
  void Adopt(TForm* form);
  void CommitData(QSessionManager& manager);
  void ForgetSessionAnswer();
  bool IsFormWindow(const QWidget* window) const;
  // Runs the rescue once, for an end that no close of the main window accepted.
  bool Rescue();
  // The process is ending from inside the run (exit() called with `status`):
  // rescues, then ends at once, so that no exit handler destroys a form.
  static void EndingFromInside(int status, void*);

  std::string title_;
  TForm* mainForm_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
  bool terminated_ = false;
  bool running_ = false;
  bool sessionAnswered_ = false;
  std::function<bool()> rescue_;
  bool rescued_ = false;
  QPointer<QObject> sessionWatch_;
  QPointer<QObject> unblockWatch_;
};

// The single application object (created on first use).
TApplication& Application();

}  // namespace platform
