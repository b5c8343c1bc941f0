/*
 * Wraps Qt actions and menus as components whose properties and events are set by name. A
 * TMenuItem holds one QAction; TMainMenu puts its items' actions on a QMenuBar, and an item given
 * children gets a QMenu of its own. Both also list their children, and HasEnabledShortcut walks
 * those lists recursively to tell whether a key sequence belongs to an enabled item.
 */
#include "platform/widgets/Menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/core/Error.h"
#include "platform/widgets/QtText.h"

namespace platform {

TMenuItem::TMenuItem(TOwnerForm* owner) : TComponent(owner), action_(new QAction) {
  action_->setShortcutContext(Qt::WindowShortcut);
}

TMenuItem::~TMenuItem() {
  // The action does not own the menu set on it, so both are deleted here.
  delete menu_;
  delete action_;
}

std::string TMenuItem::Caption() const { return U(action_->text()); }

void TMenuItem::SetCaption(const std::string& caption) {
  if (caption == "-") {
    action_->setSeparator(true);
    return;
  }
  action_->setText(Q(caption));
}

bool TMenuItem::ShowsEnabled() const { return action_->isEnabled(); }
void TMenuItem::ShowEnabled(bool enabled) { action_->setEnabled(enabled); }

std::string TMenuItem::ShortCutText() const {
  return U(action_->shortcut().toString(QKeySequence::PortableText));
}

void TMenuItem::SetShortCut(const std::string& text) {
  QKeySequence sequence = QKeySequence::fromString(Q(text), QKeySequence::PortableText);
  // Empty text also parses to an empty sequence, so it throws rather than clearing the shortcut;
  // the one already set stays.
  if (sequence.isEmpty()) throw EError("Raccourci inconnu : " + text);
  action_->setShortcut(sequence);
}

void TMenuItem::ConnectClick(TNotifyEvent handler) {
  // With action_ as context, the connection ends when the destructor deletes the action, so the
  // captured this is not used after that.
  QObject::connect(action_, &QAction::triggered, action_,
                   [this, handler = std::move(handler)] { handler(this); });
}

void TMenuItem::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TMenuItem> table{SCRIVORA_TMENUITEM(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!table.Apply(*this, property, value)) TComponent::SetProperty(property, value);
}

void TMenuItem::BindEvent(const std::string& event, TNotifyEvent handler) {
  static const TEventTable<TMenuItem> table{SCRIVORA_TMENUITEM(SCRIVORA_NO_ENTRY, SCRIVORA_NO_ENTRY, SCRIVORA_BINDER)};
  if (!table.Bind(*this, event, handler)) UnknownEvent(event);
}

void TMenuItem::AddChild(TComponent& child) {
  auto* item = dynamic_cast<TMenuItem*>(&child);
  if (!item) CannotContain(*this, child);
  if (!menu_) {
    menu_ = new QMenu;
    action_->setMenu(menu_);
  }
  menu_->addAction(item->Action());
  items_.push_back(item);
}

bool TMenuItem::HasEnabledShortcut(const QKeySequence& sequence) const {
  // Without the isEmpty test, an empty sequence would match an item that has no shortcut. A
  // disabled item does not match itself, but its children are still searched.
  if (action_->isEnabled() && !action_->shortcut().isEmpty() && action_->shortcut() == sequence)
    return true;
  for (TMenuItem* item : items_)
    if (item->HasEnabledShortcut(sequence)) return true;
  return false;
}

TMainMenu::TMainMenu(TOwnerForm* owner) : TComponent(owner), bar_(new QMenuBar) {}

TMainMenu::~TMainMenu() {
  // The window owns the bar once it is set; a bar never set is ours to delete.
  if (!bar_->parent()) delete bar_;
}

void TMainMenu::AddChild(TComponent& child) {
  auto* item = dynamic_cast<TMenuItem*>(&child);
  if (!item) CannotContain(*this, child);
  bar_->addAction(item->Action());
  items_.push_back(item);
}

bool TMainMenu::HasEnabledShortcut(const QKeySequence& sequence) const {
  for (TMenuItem* item : items_)
    if (item->HasEnabledShortcut(sequence)) return true;
  return false;
}

}  // namespace platform
