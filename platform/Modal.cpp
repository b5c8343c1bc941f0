#include "Modal.h"

#include <QApplication>
#include <QDialog>

#include "Application.h"
#include "Form.h"

namespace platform {
namespace {
std::deque<TModalAnswer>& Answers() {
  static std::deque<TModalAnswer> answers;
  return answers;
}
}  // namespace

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
    Answers().pop_front();
    return answer(dialog);
  }
  return dialog.exec();
}

}  // namespace platform
