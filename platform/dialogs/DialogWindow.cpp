#include "platform/dialogs/DialogWindow.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include "platform/dialogs/Modal.h"

namespace platform {
namespace {

constexpr const char* kTitleBarName = "DialogTitleBar";

// True for a dialog whose size the user may not change: a message box (Qt
// fixes its size as it shows), a layout of fixed size, or a fixed size set.
bool HasFixedSize(const QDialog& dialog) {
  if (qobject_cast<const QMessageBox*>(&dialog)) return true;
  if (const QLayout* layout = dialog.layout(); layout && layout->sizeConstraint() == QLayout::SetFixedSize)
    return true;
  return dialog.minimumSize() == dialog.maximumSize() && !dialog.minimumSize().isEmpty();
}

// The line round a frameless dialog, which no frame draws: without it the
// dialog's edges vanish over a window of the same colour.
QColor OutlineColor(const QWidget& widget) { return widget.palette().color(QPalette::Window).darker(160); }

// The title bar of a frameless dialog: its caption, whole where it fits, and
// one close button, which closes the dialog as a frame's close button does;
// dragging the bar moves the dialog, through the compositor. It draws the
// dialog's outline too.
class TTitleBar : public QWidget {
 public:
  static constexpr int kHeight = 28;

  explicit TTitleBar(QDialog& dialog) : QWidget(&dialog), dialog_(dialog) {
    setObjectName(kTitleBarName);
    close_ = new QToolButton(this);
    close_->setObjectName("CloseButton");
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(QStringLiteral("Fermer"));
    close_->setAccessibleName(QStringLiteral("Fermer"));
    connect(close_, &QToolButton::clicked, &dialog, &QWidget::close);
    dialog.installEventFilter(this);
    Follow();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::WindowTitleChange) Follow();
    // The dialog's background is filled by now; its children paint after.
    if (event->type() == QEvent::Paint) {
      QPainter outline(&dialog_);
      outline.setPen(OutlineColor(dialog_));
      outline.drawRect(dialog_.rect().adjusted(0, 0, -1, -1));
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window).darker(112));
    // The bar covers the top of the dialog's outline: it draws that part.
    painter.setPen(OutlineColor(*this));
    painter.drawPolyline(QPolygon{{0, height()}, {0, 0}, {width() - 1, 0}, {width() - 1, height()}});
    painter.setPen(palette().color(QPalette::WindowText));
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QRect room = rect().adjusted(8, 0, -(close_->width() + 8), 0);
    const QString caption = QFontMetrics(font).elidedText(dialog_.windowTitle(), Qt::ElideRight, room.width());
    painter.drawText(room, Qt::AlignVCenter | Qt::AlignLeft, caption);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
  }

 private:
  // Across the top of the dialog, its close button at the right end.
  void Follow() {
    setGeometry(0, 0, dialog_.width(), kHeight);
    const int side = kHeight - 4;
    close_->setGeometry(width() - side - 2, 2, side, side);
    raise();
    update();
  }

  QDialog& dialog_;
  QToolButton* close_ = nullptr;
};

// Makes room for the bar above what the dialog holds.
void MakeRoomAtTheTop(QDialog& dialog, int height) {
  if (QLayout* layout = dialog.layout()) {
    QMargins margins = layout->contentsMargins();
    margins.setTop(margins.top() + height);
    layout->setContentsMargins(margins);
    return;
  }
  // A form's controls stand where its description puts them, below the bar now.
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    child->move(child->x(), child->y() + height);
  if (dialog.minimumSize() == dialog.maximumSize())
    dialog.setFixedSize(dialog.width(), dialog.height() + height);
}

}  // namespace

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void PrepareDialogWindow(QDialog& dialog) {
  if (OnWayland() && HasFixedSize(dialog) && !dialog.findChild<TTitleBar*>(kTitleBarName)) {
    dialog.setWindowFlag(Qt::FramelessWindowHint, true);
    MakeRoomAtTheTop(dialog, TTitleBar::kHeight);
    new TTitleBar(dialog);
  }
  if (dialog.parentWidget()) return;  // Qt makes it its parent's transient child
  QWidget* owner = DialogParent();
  if (!owner || owner->window() == &dialog) return;
  dialog.winId();  // its window, to be given a parent before it shows
  if (QWindow* window = dialog.windowHandle()) window->setTransientParent(owner->window()->windowHandle());
}

}  // namespace platform
