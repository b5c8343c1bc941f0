// Leaks one object of ours on purpose, from a click handler that Qt's event loop
// runs through the platform's guard: the sanitizer stage expects LeakSanitizer
// to report it, which shows its suppressions hide no leak of the program's own.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "platform/forms/Application.h"
#include "platform/widgets/Controls.h"

namespace {

struct TProbeDocument {
  std::string text;
};

// The pointer is dropped on return: nothing reaches the object any more.
[[gnu::noinline]] void LeakFromTheClickHandler() {
  auto* lost = new TProbeDocument{std::string(100, 'x')};
  asm volatile("" : : "r"(lost) : "memory");
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  platform::TBitBtn button(nullptr);
  button.BindEvent("OnClick", [](platform::TComponent*) {
    platform::Application().Guard([] { LeakFromTheClickHandler(); });
  });
  QTimer::singleShot(0, [&button] {
    button.Button()->click();
    QApplication::quit();
  });
  return app.exec();
}
