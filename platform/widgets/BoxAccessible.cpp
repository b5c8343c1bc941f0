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
  explicit BoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  int childCount() const override { return box()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(box()->view());
    if (index == 1 && box()->isEditable()) return QAccessible::queryAccessibleInterface(box()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child->object() == box()->view()) return 0;
    if (box()->isEditable() && child->object() == box()->lineEdit()) return 1;
    return -1;
  }
  // An editable box hands its focus to its field.
  QAccessibleInterface* focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Name: {
        QString name = box()->accessibleName();
        if (name.isEmpty()) name = LabelOf(*box());
        return name.isEmpty() ? text(QAccessible::Value) : name;
      }
      case QAccessible::Value:
        return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
      case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = box()->isEditable();
    state.expandable = true;
    state.expanded = box()->view()->isVisible();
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
    if (box()->view()->isVisible()) box()->hidePopup();
    else box()->showPopup();
  }

 private:
  // Read from the object each time, as Qt's own interfaces do: the box may be gone.
  QComboBox* box() const { return static_cast<QComboBox*>(object()); }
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
