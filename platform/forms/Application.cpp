#include "platform/forms/Application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <new>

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
}  // namespace

TApplication& Application() {
  static TApplication application;
  return application;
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
  if (!mainForm_ || terminated_) return;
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
  if (!mainForm_ || !manager.allowsInteraction()) return;
  if (!AnswerSessionEnd()) manager.cancel();
}

bool TApplication::AnswerSessionEnd() {
  if (!mainForm_) return true;
  sessionAnswered_ = mainForm_->CloseQuery();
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
}

}  // namespace platform
