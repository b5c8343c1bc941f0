#include "platform/widgets/BoxAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>

#include "platform/widgets/QtText.h"

namespace platform {
namespace {

// The text of the label that names `widget` as Qt finds it for a field: a label
// beside it whose buddy it is, else the title of the group box it sits in; an
// empty text when there is none. Without its mnemonic mark.
QString LabelOf(const QWidget& widget) {
  QString label;
  if (const QWidget* parent = widget.parentWidget()) {
    for (const QObject* sibling : parent->children())
      if (const auto* l = qobject_cast<const QLabel*>(sibling); l && l->buddy() == &widget) label = l->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(parent); label.isEmpty() && group) label = group->title();
  }
  return WithoutMnemonic(label);
}

// Qt's own combo box reads on Linux as the choice it shows ("Tous", "Couleur du
// thème"), leaving its label to a relation some screen readers pass over. This
// one is Qt's otherwise: its list (and its field, when editable) as children,
// its choice as value, the actions that open its list.
class BoxAccessible : public QAccessibleWidget {
 public:
  explicit BoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox), box_(box) {}

  int childCount() const override { return box_->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box_->view());
    if (index == 1 && box_->isEditable()) return QAccessible::queryAccessibleInterface(box_->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child->object() == box_->view()) return 0;
    if (box_->isEditable() && child->object() == box_->lineEdit()) return 1;
    return -1;
  }
  // An editable box hands its focus to its field.
  QAccessibleInterface* focusChild() const override { return box_->isEditable() ? child(1) : nullptr; }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: {
        QString name = box_->accessibleName();
        if (name.isEmpty()) name = LabelOf(*box_);
        return name.isEmpty() ? text(QAccessible::Value) : name;
      }
      case QAccessible::Value:
        return box_->isEditable() ? box_->lineEdit()->text() : box_->currentText();
      case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = box_->isEditable();
    state.expandable = true;
    state.expanded = box_->view()->isVisible();
    state.collapsed = !state.expanded;
    return state;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    if (box_->view()->isVisible()) box_->hidePopup();
    else box_->showPopup();
  }

 private:
  QComboBox* box_;
};

QAccessibleInterface* BoxFactory(const QString&, QObject* object) {
  if (auto* box = qobject_cast<QComboBox*>(object)) return new BoxAccessible(box);
  return nullptr;
}

}  // namespace

void NameBoxesByTheirLabels() {
  static const bool installed = (QAccessible::installFactory(BoxFactory), true);
  (void)installed;
}

}  // namespace platform
