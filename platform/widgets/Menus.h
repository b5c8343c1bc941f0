#pragma once
// The main menu and its items: captions with accelerator letters, separators,
// shortcuts shown beside the captions and acting as keys while enabled.
#include <QKeySequence>

#include "platform/widgets/Command.h"
#include "platform/widgets/Component.h"

class QAction;
class QMenu;
class QMenuBar;

namespace platform {

// An item of a menu; bound to a handler, it is a face of that command: its
// Enabled is the command's.
class TMenuItem : public TComponent, public TCommandFace {
 public:
  explicit TMenuItem(TOwnerForm* owner);
  ~TMenuItem() override;

  QAction* Action() const { return action_; }
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  bool Enabled() const { return FaceEnabled(); }
  void SetEnabled(bool enabled) { SetFaceEnabled(enabled); }
  const std::string& FaceName() const override { return Name(); }
  std::string ShortCutText() const;
  // The items of a sub-menu, top to bottom.
  const std::vector<TMenuItem*>& Items() const { return items_; }

  void SetProperty(const std::string& property, const TValue& value) override;
  void BindEvent(const std::string& event, TNotifyEvent handler) override;
  void AddChild(TComponent& child) override;

  bool HasEnabledShortcut(const QKeySequence& sequence) const;

 protected:
  void ShowEnabled(bool enabled) override;
  bool ShowsEnabled() const override;

 private:
  // A shortcut in the portable text of a description ("Ctrl+E").
  void SetShortCut(const std::string& text);
  void ConnectClick(TNotifyEvent handler);
  QAction* action_;
  QMenu* menu_ = nullptr;
  std::vector<TMenuItem*> items_;
};

class TMainMenu : public TComponent {
 public:
  explicit TMainMenu(TOwnerForm* owner);
  ~TMainMenu() override;

  QMenuBar* MenuBar() const { return bar_; }
  const std::vector<TMenuItem*>& Items() const { return items_; }
  void AddChild(TComponent& child) override;
  // True when an enabled item anywhere in the menu has this shortcut.
  bool HasEnabledShortcut(const QKeySequence& sequence) const;

 private:
  QMenuBar* bar_;
  std::vector<TMenuItem*> items_;
};

}  // namespace platform
