#pragma once
// Base classes of the platform's components: a component has a name, takes its
// settings from a stored form description (SetProperty) and raises named events
// (BindEvent). Controls own one Qt widget each.
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/core/Error.h"
#include "platform/core/FormLoader.h"

namespace platform {

class TComponent;
class TOwnerForm;

// A handler of an event: receives the component that raised it.
using TNotifyEvent = std::function<void(TComponent* sender)>;

class TComponent {
 public:
  explicit TComponent(TOwnerForm* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  TOwnerForm* Owner() const { return owner_; }

  // Applies one setting of the stored description; throws EError on an
  // unknown property or a value of the wrong kind.
  virtual void SetProperty(const std::string& property, const TValue& value);
  // Connects a named event to an already guarded handler; throws EError on an
  // unknown event.
  virtual void BindEvent(const std::string& event, TNotifyEvent handler);
  // Makes `child` a child of this component (controls inside panels, items in menus).
  virtual void AddChild(TComponent& child);
  // Called once every property of the description has been applied.
  virtual void Loaded() {}

 private:
  TOwnerForm* owner_;
  std::string name_;
};

// A visual control: owns its Qt widget.
class TControl : public TComponent {
 public:
  TControl(TOwnerForm* owner, QWidget* widget);
  ~TControl() override;

  QWidget* Widget() const { return widget_; }

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int v);
  void SetTop(int v);
  void SetWidth(int v);
  void SetHeight(int v);
  void SetBounds(int left, int top, int width, int height);
  virtual bool Enabled() const;
  virtual void SetEnabled(bool enabled);
  void SetVisible(bool visible);
  std::string Hint() const;
  void SetHint(const std::string& hint);
  // The name a screen reader announces for the control.
  std::string AccessibleName() const;
  void SetAccessibleName(const std::string& name);
  // Gives the control the keyboard focus, activating its window first.
  void SetFocus();
  bool Focused() const;

  void SetProperty(const std::string& property, const TValue& value) override;
  void AddChild(TComponent& child) override;

 protected:
  void SetWidget(QWidget* widget) { widget_ = widget; }

 private:
  QPointer<QWidget> widget_;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The form that owns components, as they see it; TForm, a layer above them, is
// one.
class TOwnerForm : public TControl {
 public:
  using TControl::TControl;
  // Registers an aligned control (called by controls whose Align is set).
  virtual void SetControlAlign(TControl* control, TAlign align) = 0;
  // Sets the modal result, which closes a modally shown form.
  virtual void SetModalResult(int result) = 0;
};

// Throws EError("Propriété inconnue : NAME") for a property no class knows.
[[noreturn]] void UnknownProperty(const std::string& property);
[[noreturn]] void UnknownEvent(const std::string& event);
// Throws EError("Le composant NAME ne peut contenir CHILD").
[[noreturn]] void CannotContain(const TComponent& parent, const TComponent& child);
// Throws EError("Valeur incorrecte pour la propriété NAME : VALUE").
[[noreturn]] void BadValue(const std::string& property, const TValue& value);

// The enumeration value that an identifier setting names among `names`; throws
// EError("UNKNOWN : NAME") for any other identifier.
template <class E>
E IdentifierValue(const TValue& value, std::initializer_list<std::pair<std::string_view, E>> names,
                  const char* unknown) {
  const std::string& name = value.AsIdentifier();
  for (const auto& [known, member] : names)
    if (known == name) return member;
  throw EError(std::string(unknown) + " : " + name);
}

// A setting a class accepts and ignores: its value must be an integer, or, when
// `only` is given, that identifier.
struct TIgnoredProperty {
  const char* name;
  const char* only = nullptr;
};

// True when `ignored` names `property`, after checking its value.
bool IgnoreProperty(const std::vector<TIgnoredProperty>& ignored, const std::string& property,
                    const TValue& value);

// The settings one class takes from a form description: each name with what
// applies it, and the names it accepts and ignores. A class's table lists only
// its own; what it does not name goes on to its base class.
template <class C>
struct TPropertyTable {
  std::map<std::string, void (*)(C& self, const TValue& value), std::less<>> setters;
  std::vector<TIgnoredProperty> ignored = {};

  // Applies `property` to `self`; false when the table does not name it.
  bool Apply(C& self, const std::string& property, const TValue& value) const {
    if (auto found = setters.find(property); found != setters.end()) {
      found->second(self, value);
      return true;
    }
    return IgnoreProperty(ignored, property, value);
  }
};
}  // namespace platform
