#pragma once
// A form's commands: the toolbar button and the menu item that a description
// binds to one OnClick handler are two faces of one command, enabled and
// disabled together by one call, as an action is.
#include <string>
#include <vector>

namespace platform {

class TCommand;

// A component that runs a command when clicked (a glyph button, a menu item).
// Once its form has loaded, its Enabled is its command's.
class TCommandFace {
 public:
  virtual ~TCommandFace() = default;
  // The command it runs; throws EError when it runs none (no OnClick).
  TCommand& Command() const;
  // Its name in the form's description.
  virtual const std::string& FaceName() const = 0;

 protected:
  // Sets or reads the face's own widget state, whatever its command.
  virtual void ShowEnabled(bool enabled) = 0;
  virtual bool ShowsEnabled() const = 0;
  // The command's enabled state where it has one, else its own.
  bool FaceEnabled() const;
  void SetFaceEnabled(bool enabled);

 private:
  friend class TCommand;
  TCommand* command_ = nullptr;
};

// One command of a form, named by its handler; it outlives its faces.
class TCommand {
 public:
  explicit TCommand(std::string name) : name_(std::move(name)) {}
  TCommand(const TCommand&) = delete;
  TCommand& operator=(const TCommand&) = delete;

  bool Enabled() const { return enabled_; }
  // Enables or disables every face.
  void SetEnabled(bool enabled);
  // Makes `face` one of its faces. The first face gives the command its state;
  // a later one that shows another throws EError naming both, since a
  // description would then say two things of one command.
  void AddFace(TCommandFace& face);

 private:
  std::string name_;
  std::vector<TCommandFace*> faces_;
  bool enabled_ = true;
};

}  // namespace platform
