#pragma once
// Base classes of the platform's components: a component has a name, takes its
// settings from a stored form description (SetProperty) and raises named events
// (BindEvent). Controls own one Qt widget each.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/core/Error.h"
#include "platform/core/FormClasses.h"
#include "platform/core/FormLoader.h"

namespace platform {

class TComponent;
class TOwnerForm;

// A handler of an event: receives the component that raised it.
using TNotifyEvent = std::function<void(TComponent* sender)>;

// What happens to a window once its close was accepted.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// The handler kinds a form description can bind, one for each THandlerShape.
using TCloseQueryEvent = std::function<void(TComponent* sender, bool& canClose)>;
using TCloseEvent = std::function<void(TComponent* sender, TCloseAction& action)>;
using THandler = std::variant<TNotifyEvent, TCloseQueryEvent, TCloseEvent>;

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
  // Whether Tab stops on the control.
  void SetTabStop(bool tabStop);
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

// Applies a value that CheckValue passed against Type through `setter`, a
// member function that takes it, or stores it in the data member `field`.
template <const TPropertyType& Type, class Self, class Owner, class A>
void ApplyValue(Self& self, void (Owner::*setter)(A), const TValue& value) {
  (self.*setter)(ValueAs<Type, std::remove_cvref_t<A>>(value));
}
template <const TPropertyType& Type, class Self, class Owner, class T>
  requires(!std::is_function_v<T>)
void ApplyValue(Self& self, T Owner::*field, const TValue& value) {
  self.*field = ValueAs<Type, T>(value);
}

// Stores `handler` in `field`, or passes it to `bind`; false, binding nothing,
// when the handler is not of the shape the event takes.
template <class Self, class Owner, class H>
  requires(!std::is_function_v<H>)
bool BindHandlerTo(Self& self, H Owner::*field, THandler& handler) {
  if (!std::holds_alternative<H>(handler)) return false;
  self.*field = std::get<H>(std::move(handler));
  return true;
}
template <class Self, class Owner>
bool BindHandlerTo(Self& self, void (Owner::*bind)(TNotifyEvent), THandler& handler) {
  if (!std::holds_alternative<TNotifyEvent>(handler)) return false;
  (self.*bind)(std::get<TNotifyEvent>(std::move(handler)));
  return true;
}

// The properties of one class of the vocabulary (platform/core/FormClasses.h),
// each bound to what applies it; what it does not name goes on to its base
// class. Built from the class's list:
//   static const TPropertyTable<TPanel> table{SCRIVORA_TPANEL(SCRIVORA_SETTER,
//       SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
template <class C>
class TPropertyTable {
 public:
  struct TEntry {
    std::string_view name;
    const TPropertyType* type;
    void (*apply)(C& self, const TValue& value);
  };
  TPropertyTable(std::initializer_list<TEntry> entries) : entries_(entries) {}

  // Checks `value` and applies `property` to `self`; false when the table does
  // not name it.
  bool Apply(C& self, const std::string& property, const TValue& value) const {
    for (const TEntry& entry : entries_) {
      if (entry.name != property) continue;
      CheckValue(property, *entry.type, value);
      entry.apply(self, value);
      return true;
    }
    return false;
  }

 private:
  std::vector<TEntry> entries_;
};

// The events of one class, built the same way with SCRIVORA_NO_ENTRY,
// SCRIVORA_NO_ENTRY, SCRIVORA_BINDER.
template <class C>
class TEventTable {
 public:
  struct TEntry {
    std::string_view name;
    bool (*bind)(C& self, THandler& handler);
  };
  TEventTable(std::initializer_list<TEntry> entries) : entries_(entries) {}

  // Binds `handler` to `event` of `self`; false when the table does not name
  // it, or names it with handlers of another shape.
  bool Bind(C& self, const std::string& event, THandler handler) const {
    for (const TEntry& entry : entries_)
      if (entry.name == event) return entry.bind(self, handler);
    return false;
  }

 private:
  std::vector<TEntry> entries_;
};

// A class's list (P, I, E) as table entries: P as SCRIVORA_SETTER, I as
// SCRIVORA_IGNORED, E as SCRIVORA_BINDER; SCRIVORA_NO_ENTRY for what a table
// leaves out. An entry whose member the class lacks does not compile.
#define SCRIVORA_SETTER(name, type, apply)                                          \
  {name, &type, [](auto& self, const ::platform::TValue& value) {                   \
     using Self = std::remove_reference_t<decltype(self)>;                          \
     ::platform::ApplyValue<::platform::type>(self, &Self::apply, value);           \
   }},
#define SCRIVORA_IGNORED(name, type) {name, &type, [](auto&, const ::platform::TValue&) {}},
#define SCRIVORA_BINDER(name, shape, member)                                        \
  {name, [](auto& self, ::platform::THandler& handler) {                            \
     using Self = std::remove_reference_t<decltype(self)>;                          \
     return ::platform::BindHandlerTo(self, &Self::member, handler);                \
   }},
#define SCRIVORA_NO_ENTRY(...)

}  // namespace platform
