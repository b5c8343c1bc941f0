#include "platform/forms/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

// The application and the forms use each other: it owns them, their handlers run in its guard.
#include "platform/forms/Application.h"
#include "platform/core/FormClasses.h"
#include "platform/core/FormLoader.h"
#include "platform/widgets/Command.h"
#include "platform/widgets/Menus.h"
#include "platform/dialogs/Modal.h"
#include "platform/widgets/QtText.h"
#include "platform/forms/Registry.h"

namespace platform {
namespace {
// Reads a description from a Qt resource or file path.
std::string ReadFormResource(const std::string& path) {
  QFile file(Q(path));
  if (!file.open(QIODevice::ReadOnly)) throw EError("Ne peut lire la description " + path);
  return file.readAll().toStdString();
}

// The handler published as `name`, of kind E.
template <class E>
const E& Published(const std::map<std::string, THandler>& handlers, const std::string& name) {
  auto found = handlers.find(name);
  if (found == handlers.end()) throw EError("gestionnaire inconnu : " + name);
  const E* handler = std::get_if<E>(&found->second);
  if (!handler) throw EError("le gestionnaire " + name + " n'a pas la bonne forme");
  return *handler;
}

// The line of the object named `name` in the description, else the root's.
int LineOf(const TFormNode& root, const std::string& name) {
  std::vector<const TFormNode*> open{&root};
  while (!open.empty()) {
    const TFormNode* node = open.back();
    open.pop_back();
    if (node->name == name) return node->line;
    for (const TFormNode& child : node->children) open.push_back(&child);
  }
  return root.line;
}
}  // namespace

// Routes the Qt events a form cares about to it: close, resize of the client
// area, and menu shortcuts that must win over the focused control's own keys.
class FormEvents : public QObject {
 public:
  explicit FormEvents(TForm* form) : QObject(form->window_), form_(form) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close:
        if (watched == form_->window_) {
          if (!form_->QueryAndClose()) {
            event->ignore();
            return true;
          }
        }
        break;
      case QEvent::Resize:
        if (watched == form_->client_) form_->Resized();
        break;
      case QEvent::ToolTip:
        if (!form_->showHint_ && IsInForm(watched)) return true;
        break;
      case QEvent::ShortcutOverride:
        if (form_->menu_ && IsInForm(watched)) {
          auto* key = static_cast<QKeyEvent*>(event);
          QKeySequence sequence(key->keyCombination());
          if (form_->menu_->HasEnabledShortcut(sequence)) {
            // Not accepted: the menu's shortcut runs instead of the control's own key.
            event->ignore();
            return true;
          }
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  bool IsInForm(QObject* object) const {
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->window() == form_->window_;
  }
  TForm* form_;
};

namespace {

class MainWindow : public QMainWindow {
 public:
  MainWindow() { setAttribute(Qt::WA_DeleteOnClose, false); }
};

class DialogWindow : public QDialog {
 public:
  DialogWindow() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {}
};


}  // namespace

TForm::TForm(std::string className, std::string resource)
    : TOwnerForm(nullptr, nullptr), className_(std::move(className)), resource_(std::move(resource)) {}

TForm::~TForm() {
  // Controls first (their widgets live in the window), last created first.
  while (!components_.empty()) components_.pop_back();
  delete window_;
}

void TForm::CreateWindow(bool dialog) {
  if (dialog) {
    window_ = new DialogWindow;
    client_ = window_;
  } else {
    auto* main = new MainWindow;
    client_ = new QWidget(main);
    main->setCentralWidget(client_);
    window_ = main;
  }
  window_->setAttribute(Qt::WA_DeleteOnClose, false);
  font_.OnChange = [this] { ApplyFont(); };
  // One application-wide filter: it sees the window's events and the shortcut
  // queries sent to whichever of its controls has the focus.
  qApp->installEventFilter(new FormEvents(this));
  SetWidget(window_);
}

// "file:line: what", the form of every failure of a description.
std::string TForm::Where(int line, const std::string& what) const {
  return resource_.substr(resource_.find_last_of("/:") + 1) + ":" + std::to_string(line) + ": " + what;
}

void TForm::LoadDescription() {
  const std::string file = resource_.substr(resource_.find_last_of("/:") + 1);
  TFormNode root = ParseFormDescription(ReadFormResource(resource_), file);
  auto fail = [&](int line, const std::string& what) -> void { throw EError(Where(line, what)); };
  if (root.className != className_) fail(root.line, "classe " + className_ + " attendue");
  bool dialog = false;
  for (const TFormSetting& s : root.settings)
    if (s.name == "BorderStyle") dialog = s.value.text == "bsDialog";
  CreateWindow(dialog);
  SetName(root.name);
  ApplyProperties(root, this);
  for (const TFormNode& child : root.children) Build(child, this);
  // A field left empty would be a null member at its first use.
  for (const auto& field : fields_)
    if (!FindComponent(field.first)) fail(root.line, "champ sans composant : " + field.first);
  JoinCommands(root);
  if (!menuName_.empty()) {
    menu_ = dynamic_cast<TMainMenu*>(FindComponent(menuName_));
    if (!menu_) fail(root.line, "menu inconnu : " + menuName_);
    static_cast<QMainWindow*>(window_)->setMenuBar(menu_->MenuBar());
  }
  for (auto& component : components_) {
    try {
      component->Loaded();
    } catch (const EError& e) {
      fail(LineOf(root, component->Name()), e.what());
    }
  }
  // Sized once the menu bar is in place, so the client area gets the designed size.
  if (designedClient_.isValid()) SetClientSize(designedClient_.width(), designedClient_.height());
  AlignControls();
  if (client_ != window_) KeepAlignedControlsWhole();
  if (onCreate_) onCreate_(this);
}

void TForm::Build(const TFormNode& node, TComponent* parent) {
  TComponent* component = nullptr;
  try {
    std::unique_ptr<TComponent> created = CreateComponent(node.className, this);
    component = created.get();
    component->SetName(node.name);
    components_.push_back(std::move(created));
    auto field = fields_.find(node.name);
    if (field == fields_.end()) throw EError("composant sans champ : " + node.name);
    field->second(component);
    parent->AddChild(*component);
  } catch (const EError& e) {
    throw EError(Where(node.line, e.what()));
  }
  ApplyProperties(node, component);
  for (const TFormNode& child : node.children) Build(child, component);
}

void TForm::JoinCommands(const TFormNode& node) {
  // In the description's order, so the first face met gives the command its state.
  for (const TFormSetting& s : node.settings) {
    if (!IsEventSetting(s) || s.name != "OnClick") continue;
    auto* face = dynamic_cast<TCommandFace*>(FindComponent(node.name));
    if (!face) continue;
    std::unique_ptr<TCommand>& command = commands_[s.value.text];
    if (!command) command = std::make_unique<TCommand>(s.value.text);
    try {
      command->AddFace(*face);
    } catch (const EError& e) {
      throw EError(Where(node.line, e.what()));
    }
  }
  for (const TFormNode& child : node.children) JoinCommands(child);
}

TNotifyEvent TForm::GuardedHandler(const std::string& name) {
  TNotifyEvent handler = Published<TNotifyEvent>(handlers_, name);
  return [handler](TComponent* sender) { Application().Guard([&] { handler(sender); }); };
}

void TForm::ApplyProperties(const TFormNode& node, TComponent* component) {
  for (const TFormSetting& s : node.settings) {
    try {
      if (IsEventSetting(s)) BindHandler(s.name, s.value.text, component);
      else component->SetProperty(s.name, s.value);
    } catch (const EError& e) {
      throw EError(Where(s.line, e.what()));
    }
  }
}

void TForm::BindHandler(const std::string& event, const std::string& name, TComponent* component) {
  // The form's close events run inside the guard of their caller (CloseQuery,
  // QueryAndClose), which then knows the handler failed.
  const TEventEntry* own = component == this ? FindEvent(kTFormVocabulary, event) : nullptr;
  switch (own ? own->shape : THandlerShape::Notify) {
    case THandlerShape::CloseQuery: BindOwnEvent(event, Published<TCloseQueryEvent>(handlers_, name)); break;
    case THandlerShape::Close: BindOwnEvent(event, Published<TCloseEvent>(handlers_, name)); break;
    case THandlerShape::Notify: component->BindEvent(event, GuardedHandler(name)); break;
  }
}

void TForm::SetDesignedClientWidth(int width) { designedClient_.setWidth(width); }
void TForm::SetDesignedClientHeight(int height) { designedClient_.setHeight(height); }

void TForm::SetIcon(const std::string& name) {
  QIcon icon(":/" + Q(name));
  // The desktop asks for other sizes too: the program's icon brings them.
  const QIcon program = QGuiApplication::windowIcon();
  const QList<QSize> own = icon.availableSizes();
  for (const QSize& size : program.availableSizes())
    if (!own.contains(size)) icon.addPixmap(program.pixmap(size));
  window_->setWindowIcon(icon);
}

void TForm::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TForm> table{SCRIVORA_TFORM(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!font_.SetProperty(property, value) && !table.Apply(*this, property, value))
    TControl::SetProperty(property, value);
}

bool TForm::BindOwnEvent(const std::string& event, THandler handler) {
  static const TEventTable<TForm> table{SCRIVORA_TFORM(SCRIVORA_NO_ENTRY, SCRIVORA_NO_ENTRY, SCRIVORA_BINDER)};
  return table.Bind(*this, event, std::move(handler));
}

void TForm::BindEvent(const std::string& event, TNotifyEvent handler) {
  if (!BindOwnEvent(event, handler)) TControl::BindEvent(event, std::move(handler));
}

void TForm::AddChild(TComponent& child) {
  if (auto* control = dynamic_cast<TControl*>(&child)) {
    control->Widget()->setParent(client_);
    control->Widget()->show();
  }
  // Non-visual components (menus, dialogs) only need their owner.
}

std::string TForm::Caption() const { return U(window_->windowTitle()); }
void TForm::SetCaption(const std::string& caption) { window_->setWindowTitle(Q(caption)); }
int TForm::ClientWidth() const { return client_->width(); }
int TForm::ClientHeight() const { return client_->height(); }

void TForm::SetClientSize(int width, int height) {
  if (client_ == window_) {
    window_->setFixedSize(width, height);
    return;
  }
  // The window is the client area plus the menu bar above it.
  auto* main = static_cast<QMainWindow*>(window_);
  int menuHeight = main->menuWidget() ? main->menuWidget()->sizeHint().height() : 0;
  main->resize(width, height + menuHeight);
  client_->resize(width, height);
}

void TForm::SetControlAlign(TControl* control, TAlign align) {
  for (auto& entry : aligned_) {
    if (entry.first == control) {
      entry.second = align;
      return;
    }
  }
  aligned_.emplace_back(control, align);
}

void TForm::AlignControls() {
  int top = 0;
  int bottom = client_->height();
  int width = client_->width();
  for (auto& [control, align] : aligned_) {
    if (align == TAlign::alTop) {
      control->SetBounds(0, top, width, control->Height());
      top += control->Height();
    }
  }
  for (auto it = aligned_.rbegin(); it != aligned_.rend(); ++it) {
    if (it->second == TAlign::alBottom) {
      bottom -= it->first->Height();
      it->first->SetBounds(0, bottom, width, it->first->Height());
    }
  }
}

void TForm::KeepAlignedControlsWhole() {
  // As wide as the widest aligned control's contents need, with as much room
  // after its last control as before its first; as high as the aligned controls
  // together, so a toolbar and a status bar never lose a button or a pane.
  int width = 0;
  int height = 0;
  for (const auto& [control, align] : aligned_) {
    if (align != TAlign::alTop && align != TAlign::alBottom) continue;
    const QRect contents = control->Widget()->childrenRect();
    if (contents.isValid()) width = std::max(width, contents.right() + 1 + contents.left());
    height += control->Height();
  }
  client_->setMinimumSize(width, height);
}

void TForm::ApplyFont() {
  window_->setFont(font_.ToQFont());
  // The system's colours stay untouched unless a description asks for another.
  // A form's black was designed as the text on the system's light face: it is
  // the system's text colour, which stays readable on a dark theme's face.
  constexpr std::uint32_t black = 0x000000;
  const std::uint32_t color = font_.Color() == black ? kWindowTextColor : font_.Color();
  if (color != kWindowTextColor || window_->testAttribute(Qt::WA_SetPalette))
    ShowTextColor(*window_, color, {QPalette::WindowText, QPalette::ButtonText});
}

void TForm::Resized() {
  AlignControls();
  if (onResize_) onResize_(this);
}

TComponent* TForm::FindComponent(const std::string& name) const {
  for (auto& c : components_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

void TForm::CenterOnScreen() {
  if (position_ != TPosition::poScreenCenter) return;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    QSize size = window_->size();
    window_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
  }
}

void TForm::Show() {
  // Centred when first shown; afterwards it stays where the user put it.
  if (!centred_) {
    centred_ = true;
    CenterOnScreen();
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

bool TForm::Showing() const { return window_->isVisible(); }

int TForm::ShowModal() {
  auto* dialog = qobject_cast<QDialog*>(window_);
  if (!dialog) throw EError("La fenêtre " + Name() + " ne peut être modale");
  CenterOnScreen();
  modalResult_ = 0;
  int result = ExecModal(*dialog);
  if (modalResult_ == 0) modalResult_ = result;
  return modalResult_;
}

void TForm::SetModalResult(int result) {
  modalResult_ = result;
  if (auto* dialog = qobject_cast<QDialog*>(window_); dialog && result != 0) dialog->done(result);
}

void TForm::Close() { window_->close(); }

bool TForm::CloseQuery() {
  // The guard lets nothing escape, so the flag is always put back.
  const bool outer = inCloseQuery_;
  inCloseQuery_ = true;
  bool canClose = true;
  const bool ran = !onCloseQuery_ || Application().Guard([&] { onCloseQuery_(this, canClose); });
  inCloseQuery_ = outer;
  return ran && canClose;
}

bool TForm::QueryAndClose() {
  TApplication& app = Application();
  if (!app.SessionAnswered(*this) && !CloseQuery()) return false;
  TCloseAction action = TCloseAction::caHide;
  if (onClose_ && !app.Guard([&] { onClose_(this, action); })) return false;
  if (action == TCloseAction::caNone) return false;
  if (action == TCloseAction::caMinimize) {
    window_->showMinimized();
    return false;
  }
  if (this == app.MainForm()) app.Terminate();
  return true;
}

}  // namespace platform
