#include "platform/forms/Application.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>

#include <unistd.h>

#include "platform/dialogs/Dialogs.h"
#include "platform/widgets/BoxAccessible.h"
#include "platform/forms/Form.h"
#include "platform/dialogs/Modal.h"
#include "platform/forms/StopSignals.h"

namespace platform {

namespace {
// Qt's French translation, with the texts Qt 6 moved to a context it does not
// translate: the names of file types ("Folder", "Drive"...) that the file
// dialogs' list shows while it is filled by Qt's own icon provider, before the
// program's takes over. They come from the context that held them before
// (QFileDialog), in the translation's own words.
class TQtFrenchTexts : public QTranslator {
 public:
  bool Load() {
    return qt_.load(QLocale(QLocale::French), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  }
  QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
    QString text = qt_.translate(context, source, disambiguation, n);
    if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
      text = qt_.translate("QFileDialog", source, disambiguation, n);
    return text;
  }
  bool isEmpty() const override { return qt_.isEmpty(); }

 private:
  QTranslator qt_;
};

// The thread Qt runs on: only there may the rescue read the forms.
std::thread::id gGuiThread;
}  // namespace

TApplication& Application() {
  // Never destroyed: an exit handler must never destroy forms against a
  // platform that may be gone (the forms go in DestroyForms).
  static TApplication* application = new TApplication;
  return *application;
}

TApplication::TApplication() = default;

TApplication::~TApplication() { DestroyForms(); }

void TApplication::Initialize() {
  static bool done = false;
  if (done) return;
  done = true;
  // A write past the file size limit must fail like a full disk, not end the
  // program with the unsaved text.
  std::signal(SIGXFSZ, SIG_IGN);
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  // The translator lives as long as the program: Qt keeps a pointer to it.
  auto* translator = new TQtFrenchTexts;
  translator->setParent(qApp);
  if (translator->Load()) QCoreApplication::installTranslator(translator);
  QApplication::setQuitOnLastWindowClosed(false);
  KeepNoDialogState();
  // Before any dialog: Qt's hold combo boxes (printers, file types, scripts, colours).
  NameBoxesByTheirLabels();
  // The desktop session's request to end asks the main window's close query.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp,
                   [](QSessionManager& manager) { Application().CommitData(manager); });
  // A desktop or terminal asking the program to end must not lose the text.
  WatchStopSignals([] { Application().RequestClose(); });
  // Registered once Qt is up, so that it runs before Qt's own exit handlers.
  gGuiThread = std::this_thread::get_id();
  ::on_exit(&TApplication::EndingFromInside, nullptr);
}

void TApplication::SetRescue(std::function<bool()> rescue) {
  rescue_ = std::move(rescue);
  rescued_ = false;
}

bool TApplication::Rescue() {
  if (rescued_ || !rescue_ || !mainForm_) return true;
  rescued_ = true;
  try {
    return rescue_();
  } catch (...) {
    return false;
  }
}

void TApplication::EndingFromInside(int status, void*) {
  TApplication& app = Application();
  if (app.forms_.empty()) return;  // the run is over: an ordinary end
  // Qt calls exit(1) from its event loop when the X display goes: the
  // windows are there, their close never asked.
  if (!app.terminated_ && std::this_thread::get_id() == gGuiThread) app.Rescue();
  std::fflush(nullptr);
  ::_exit(status);
}

void TApplication::SetTitle(const std::string& title) { title_ = title; }

// While the session's answer holds: forgets it at the user's next key or mouse
// press in one of the forms. Installed only then, so that no other event pays
// for it; a child of the main window, gone with it.
class TApplication::SessionWatch : public QObject {
 public:
  SessionWatch(TApplication& app, QWidget* mainWindow) : QObject(mainWindow), app_(app) {
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && app_.IsFormWindow(widget->window())) app_.ForgetSessionAnswer();
    }
    return false;
  }

 private:
  TApplication& app_;
};

// While a close request waits for a modal dialog: when the main window is no
// longer blocked, the request runs again from the event loop (the dialog's
// caller has gone on by then). A child of the main window, gone with it.
class TApplication::UnblockWatch : public QObject {
 public:
  explicit UnblockWatch(QWidget* mainWindow) : QObject(mainWindow) { mainWindow->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::WindowUnblocked) {
      deleteLater();
      QTimer::singleShot(0, qApp, [] { Application().RequestClose(); });
    }
    return false;
  }
};

void TApplication::RequestClose() {
  if (terminated_) return;
  if (!mainForm_ || !mainForm_->Showing()) {
    // A start-up error box and no document yet: the request ends the program.
    terminated_ = true;
    while (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->reject();
    return;
  }
  QWidget* modal = QApplication::activeModalWidget();
  if (modal) {
    modal->raise();
    modal->activateWindow();
  }
  // The close query's question is already the answer to this request.
  if (mainForm_->InCloseQuery()) return;
  if (modal) {
    if (!unblockWatch_) unblockWatch_ = new UnblockWatch(mainForm_->Widget());
    return;
  }
  mainForm_->Close();
}

void TApplication::Adopt(TForm* form) {
  forms_.emplace_back(form);
  if (mainForm_) return;
  mainForm_ = form;
  SetMainWindow(form->Widget());
}

bool TApplication::IsFormWindow(const QWidget* window) const {
  for (const auto& form : forms_)
    if (form->Widget() == window) return true;
  return false;
}

void TApplication::CommitData(QSessionManager& manager) {
  if (!mainForm_) return;
  const bool interactive = manager.allowsInteraction();
  if (!AnswerSessionEnd(interactive ? TSessionEnd::kMayAsk : TSessionEnd::kMayNotAsk) && interactive)
    manager.cancel();
}

bool TApplication::AnswerSessionEnd(TSessionEnd how) {
  if (!mainForm_) return true;
  if (how == TSessionEnd::kMayAsk) {
    sessionAnswered_ = mainForm_->CloseQuery();
  } else {
    // Each request rescues what is unsaved then: the user may have typed since.
    rescued_ = false;
    sessionAnswered_ = Rescue();
    rescued_ = false;
  }
  if (sessionAnswered_ && !sessionWatch_) sessionWatch_ = new SessionWatch(*this, mainForm_->Widget());
  return sessionAnswered_;
}

void TApplication::ForgetSessionAnswer() {
  sessionAnswered_ = false;
  if (!sessionWatch_) return;
  // Safe from inside the watch's own filter call.
  qApp->removeEventFilter(sessionWatch_);
  sessionWatch_->deleteLater();
  sessionWatch_ = nullptr;
}

void TApplication::Run() {
  terminated_ = false;
  if (mainForm_) mainForm_->Show();
  if (terminated_) return;
  running_ = true;
  QApplication::exec();
  running_ = false;
  // Ended by no accepted close (the loop quit from outside): nothing asked.
  if (!terminated_) Rescue();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Qt remembers an exit asked outside its loop and would end every later
  // modal loop at once: ask only while the loop runs.
  if (running_) QCoreApplication::exit(0);
}

bool TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const std::bad_alloc&) {
    // The library's own text is English and names a type, not the trouble.
    ShowException("Mémoire insuffisante");
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Erreur inconnue");
  }
  return false;
}

void TApplication::ShowException(const std::string& message) {
  // The box itself must never let a failure escape into Qt.
  try {
    ShowErrorBox(title_, message + ".");
  } catch (...) {
  }
}

void TApplication::DestroyForms() {
  while (!forms_.empty()) forms_.pop_back();
  mainForm_ = nullptr;
  SetMainWindow(nullptr);
  terminated_ = false;
  sessionAnswered_ = false;
  rescue_ = nullptr;
  rescued_ = false;
}

}  // namespace platform
