/*
 * Turns a failure's stage, errno, refusal and path into French text. The constructor builds the
 * exception's message once, through MessageOf, which gives the cause only in some cases. Reason
 * and CannotCreateMessage work from the stored fields afterwards, so a caller can still show the
 * cause the message left out.
 */
#include "platform/files/FileError.h"

#include <cerrno>

#include "platform/files/FileNames.h"

namespace platform::files {
namespace {

// The cause of a failure in French, as a message gives it after " : ".
std::string ReasonOf(int error, TRefusal refusal) {
  // The refusal goes before the errno, which may be a mere companion: CheckWritable reports a
  // folder as EINVAL with kNotRegular, and the errno alone would show only as a system error
  // number.
  switch (refusal) {
    case TRefusal::kNotRegular: return "ce n'est pas un fichier ordinaire";
    case TRefusal::kForeignLink: return "lien symbolique d'un autre utilisateur dans un dossier partagé";
    case TRefusal::kReadOnly: return "fichier en lecture seule";
    case TRefusal::kNoCopyPlace: return "aucun dossier où conserver une copie de son contenu";
    case TRefusal::kControlName: return "caractère nul ou de contrôle dans le nom";
    case TRefusal::kNone: break;
  }
  if (IsOutOfSpace(error)) return "espace disque insuffisant";
  switch (error) {
    case ENOENT:
    case ENOTDIR: return "dossier introuvable";
    case EACCES:
    case EPERM: return "accès refusé";
    case EROFS: return "disque en lecture seule";
    case ENAMETOOLONG: return "nom trop long";
    case ELOOP: return "trop de liens symboliques";
    case EISDIR: return "c'est un dossier";
    default: return "erreur du système n° " + std::to_string(error);
  }
}

std::string CannotCreate(const std::string& path, int error, TRefusal refusal) {
  return "Ne peut créer le fichier " + ShownWithoutControls(path) + " : " + ReasonOf(error, refusal);
}

// The message an EFileError shows when no caller gives it another: the save's,
// with the cause where the save's own text would leave the user guessing.
std::string MessageOf(TFileStage stage, int error, TRefusal refusal, const std::string& path) {
  if (stage == TFileStage::kWrite) return CannotWriteMessage(path, error);
  if (refusal == TRefusal::kNoCopyPlace || refusal == TRefusal::kControlName) return CannotCreate(path, error, refusal);
  return "Ne peut créer le fichier " + path;
}

}  // namespace

// The base class is initialised before the members, so MessageOf reads `path` before it is moved
// into path_.
EFileError::EFileError(TFileStage stage, int error, TRefusal refusal, std::string path)
    : EError(MessageOf(stage, error, refusal, path)),
      stage_(stage),
      error_(error),
      refusal_(refusal),
      path_(std::move(path)) {}

// A refusal of the layer's own gives false even when its errno is EACCES, as with kReadOnly and
// kForeignLink in FileRules.cpp.
bool EFileError::Refused() const {
  return stage_ == TFileStage::kCreate && refusal_ == TRefusal::kNone && (error_ == EACCES || error_ == EPERM);
}

std::string EFileError::Reason() const { return ReasonOf(error_, refusal_); }

std::string CannotCreateMessage(const EFileError& failure) {
  return CannotCreate(failure.Path(), failure.Errno(), failure.Refusal());
}

}  // namespace platform::files
