#pragma once
// TForm: a window whose controls, settings and event bindings come from a
// stored form description, loaded when the form is constructed. A derived form
// publishes its component fields and handlers; the loader binds them by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include <QSize>
#include <vector>

#include "platform/widgets/Component.h"
#include "platform/core/Error.h"
#include "platform/widgets/Font.h"

class QMainWindow;
class QWidget;

namespace platform {

class TCommand;
class TMainMenu;
struct TFormNode;

class TForm : public TOwnerForm {
 public:
  ~TForm() override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);

  // Shows the form (centred when its Position says so) without waiting.
  void Show();
  // Shows the form modally; returns its modal result (see TModalResult).
  int ShowModal();
  void SetModalResult(int result) override;
  int ModalResult() const { return modalResult_; }
  // Asks the form to close: close query, then close action.
  void Close();
  bool Showing() const;

  void SetProperty(const std::string& property, const TValue& value) override;
  void BindEvent(const std::string& event, TNotifyEvent handler) override;
  void AddChild(TComponent& child) override;

  // Places the controls aligned at the top or bottom of the client area.
  void AlignControls();
  void SetControlAlign(TControl* control, TAlign align) override;

  TComponent* FindComponent(const std::string& name) const;

  // Runs the close query (inside the guard: a failure refuses the close).
  bool CloseQuery();
  // True while the close query runs (its question may be on screen).
  bool InCloseQuery() const { return inCloseQuery_; }
  // Runs the close query and the close action; returns true when the window closes.
  bool QueryAndClose();

 protected:
  // `className` names the form's class in its description; `resource` is the
  // description's path (a Qt resource or a file).
  TForm(std::string className, std::string resource);

  // Creates the window and its controls from the description, binds the
  // handlers, then raises OnCreate. Call at the end of the derived constructor.
  void LoadDescription();

  // Publishes a component field: the loader stores the component of that name in it.
  template <class T>
  void Field(const std::string& name, T*& field) {
    fields_[name] = [&field, name](TComponent* c) {
      field = dynamic_cast<T*>(c);
      if (!field) throw EError("Le champ " + name + " n'a pas le type de son composant");
    };
  }
  // Publishes a handler under its name.
  template <class F>
  void Handler(const std::string& name, void (F::*method)(TComponent*)) {
    handlers_[name] = TNotifyEvent([this, method](TComponent* s) { (static_cast<F*>(this)->*method)(s); });
  }
  template <class F>
  void Handler(const std::string& name, void (F::*method)(TComponent*, bool&)) {
    handlers_[name] = TCloseQueryEvent(
        [this, method](TComponent* s, bool& b) { (static_cast<F*>(this)->*method)(s, b); });
  }
  template <class F>
  void Handler(const std::string& name, void (F::*method)(TComponent*, TCloseAction&)) {
    handlers_[name] = TCloseEvent(
        [this, method](TComponent* s, TCloseAction& a) { (static_cast<F*>(this)->*method)(s, a); });
  }

 private:
  friend class FormEvents;
  void CreateWindow(bool dialog);
  void Build(const TFormNode& node, TComponent* parent);
  // Makes each button and menu item that `node` and its objects bind to a
  // handler by OnClick a face of that handler's command.
  void JoinCommands(const TFormNode& root);
  void ApplyProperties(const TFormNode& node, TComponent* component);
  // Binds `event` of `component` to the handler published as `name`.
  void BindHandler(const std::string& event, const std::string& name, TComponent* component);
  // Binds one of the form's own events to a handler of its shape; false for
  // another event.
  bool BindOwnEvent(const std::string& event, THandler handler);
  // The settings of a description that have no other setter.
  void SetDesignedClientWidth(int width);
  void SetDesignedClientHeight(int height);
  // The window's icon, from the resource `name` beside the program's sizes.
  void SetIcon(const std::string& name);
  TNotifyEvent GuardedHandler(const std::string& name);
  std::string Where(int line, const std::string& what) const;
  void Resized();
  // A sizeable window's smallest client area: its top and bottom aligned
  // controls and what they hold stay whole.
  void KeepAlignedControlsWhole();
  void CenterOnScreen();
  // Shows the form's font in its window, which its controls and boxes inherit.
  void ApplyFont();

  std::string className_;
  std::string resource_;
  QWidget* window_ = nullptr;
  QWidget* client_ = nullptr;
  TMainMenu* menu_ = nullptr;
  std::string menuName_;
  QSize designedClient_;
  TFont font_;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::map<std::string, std::function<void(TComponent*)>> fields_;
  std::map<std::string, THandler> handlers_;
  // By handler name; they outlive the components, their faces.
  std::map<std::string, std::unique_ptr<TCommand>> commands_;
  std::vector<std::pair<TControl*, TAlign>> aligned_;
  TPosition position_ = TPosition::poDesigned;
  bool showHint_ = false;
  bool centred_ = false;
  bool inCloseQuery_ = false;
  int modalResult_ = 0;
  TNotifyEvent onCreate_, onResize_;
  TCloseQueryEvent onCloseQuery_;
  TCloseEvent onClose_;
};

}  // namespace platform
