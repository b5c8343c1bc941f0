/*
 * Sends each setting of a form description down a chain of classes: a class looks the name up in
 * its own table and hands what it lacks to its base, until TComponent refuses it with an EError.
 * TControl keeps no copy of position, state or hint: its getters read the Qt widget, which must
 * therefore still exist.
 */
#include "platform/widgets/Component.h"

#include <QWidget>

#include "platform/core/Error.h"
#include "platform/widgets/QtText.h"

namespace platform {

void UnknownProperty(const std::string& property) {
  throw EError("Propriété inconnue : " + property);
}

void UnknownEvent(const std::string& event) { throw EError("Événement inconnu : " + event); }

TComponent::TComponent(TOwnerForm* owner) : owner_(owner) {}
TComponent::~TComponent() = default;

void TComponent::SetProperty(const std::string& property, const TValue&) {
  UnknownProperty(property);
}

void TComponent::BindEvent(const std::string& event, TNotifyEvent) { UnknownEvent(event); }

void CannotContain(const TComponent& parent, const TComponent& child) {
  throw EError("Le composant " + parent.Name() + " ne peut contenir " + child.Name());
}

void TComponent::AddChild(TComponent& child) { CannotContain(*this, child); }

TControl::TControl(TOwnerForm* owner, QWidget* widget) : TComponent(owner), widget_(widget) {}

// Qt deletes a widget along with its parent widget, so this one may already be gone; the QPointer
// is then null and the delete does nothing.
TControl::~TControl() { delete widget_.data(); }

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
void TControl::SetLeft(int v) { widget_->move(v, widget_->y()); }
void TControl::SetTop(int v) { widget_->move(widget_->x(), v); }
void TControl::SetWidth(int v) { widget_->resize(v, widget_->height()); }
void TControl::SetHeight(int v) { widget_->resize(widget_->width(), v); }

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_->setGeometry(left, top, width, height);
}

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
void TControl::SetVisible(bool visible) { widget_->setVisible(visible); }
std::string TControl::Hint() const { return U(widget_->toolTip()); }
void TControl::SetHint(const std::string& hint) { widget_->setToolTip(Q(hint)); }
std::string TControl::AccessibleName() const { return U(widget_->accessibleName()); }
void TControl::SetAccessibleName(const std::string& name) { widget_->setAccessibleName(Q(name)); }

void TControl::SetFocus() {
  QWidget* window = widget_->window();
  if (!window->isActiveWindow()) window->activateWindow();
  widget_->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const { return widget_->hasFocus(); }

// Without a tab stop the control refuses focus from a click as well, since NoFocus rules out both.
void TControl::SetTabStop(bool tabStop) { widget_->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus); }

void TControl::SetProperty(const std::string& property, const TValue& value) {
  // Built on the first call and shared by all controls; a value of the wrong kind throws in Apply,
  // before its setter runs.
  static const TPropertyTable<TControl> table{SCRIVORA_TCONTROL(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!table.Apply(*this, property, value)) TComponent::SetProperty(property, value);
}

void TControl::AddChild(TComponent& child) {
  auto* control = dynamic_cast<TControl*>(&child);
  // A component that is not a control has no widget to place inside this one.
  if (!control) CannotContain(*this, child);
  control->Widget()->setParent(widget_);
  // Qt hides a widget when its parent changes, so it must be shown again; a child meant to stay
  // hidden has to be hidden after this call.
  control->Widget()->show();
}

}  // namespace platform
