/*
 * Keeps a command and its faces in one enabled state: a bound face reads and sets its command's
 * state, an unbound one its own widget's, and the command passes each change on to its faces.
 */
#include "platform/widgets/Command.h"

#include "platform/core/Error.h"

namespace platform {

TCommand& TCommandFace::Command() const {
  if (!command_) throw EError("Le composant " + FaceName() + " ne déclenche aucune commande");
  return *command_;
}

bool TCommandFace::FaceEnabled() const { return command_ ? command_->Enabled() : ShowsEnabled(); }

void TCommandFace::SetFaceEnabled(bool enabled) {
  if (command_)
    command_->SetEnabled(enabled);
  else
    ShowEnabled(enabled);
}

void TCommand::SetEnabled(bool enabled) {
  enabled_ = enabled;
  for (TCommandFace* face : faces_) face->ShowEnabled(enabled);
}

void TCommand::AddFace(TCommandFace& face) {
  // Checked before anything is recorded, so a refused face leaves the command's state and list as
  // they were.
  if (faces_.empty())
    enabled_ = face.ShowsEnabled();
  else if (face.ShowsEnabled() != enabled_)
    throw EError(face.FaceName() + " et " + faces_.front()->FaceName() + " déclenchent " + name_ +
                 " mais diffèrent par Enabled");
  faces_.push_back(&face);
  face.command_ = this;
}

}  // namespace platform
