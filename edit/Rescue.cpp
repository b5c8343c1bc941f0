#include "edit/Rescue.h"

#include <sys/stat.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "edit/Edit.h"
#include "platform/core/CodePage.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/files/FileIo.h"
#include "platform/forms/Application.h"
#include "platform/widgets/Program.h"
#include "textfile/FileAccess.h"
#include "textfile/FileCompare.h"
#include "textfile/Rescue.h"

using namespace platform;
using platform::files::BaseName;
using platform::files::FolderOf;
using platform::files::FolderPart;

namespace {

// The name an untitled text's rescue series starts from.
constexpr const char* kUntitledName = "sans-titre";

// The user's folders a rescue falls back on, in their order, taken when the
// rescue is armed: at the end the program may no longer ask Qt for them. Never
// destroyed: exit handlers run before the rescue may have destroyed a static.
std::vector<std::string>& FallbackFolders() {
  static auto* folders = new std::vector<std::string>;
  return *folders;
}

// True when the folders `a` and `b` are one folder.
bool SameFolder(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && platform::files::IsSameFile(x, y);
}

// `line` names files as the boxes do: a name that is not UTF-8 read as
// Windows-1252, so that the line stays UTF-8 text.
void SayOnStandardError(const std::string& line) {
  std::fputs(("scrivora : " + ShownFileName(line) + "\n").c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

void ArmRescue() {
  std::vector<std::string>& folders = FallbackFolders();
  folders = {UserDocumentsFolder()};
  if (UserHomeFolder() != folders.front()) folders.push_back(UserHomeFolder());
  Application().SetRescue(&RescueUnsavedText);
}

bool RescueUnsavedText() {
  if (!FrmEdit || !FrmEdit->Document.DocModified) return true;
  const std::string& path = FrmEdit->Document.DocFileName;
  const std::string name = path.empty() ? kUntitledName : BaseName(path);
  std::vector<TRescuePlace> places;
  if (!path.empty()) places.push_back({FolderPart(path), name});
  for (const std::string& folder : FallbackFolders()) places.push_back({folder, name});
  try {
    SayOnStandardError("le texte non enregistré est conservé dans " +
                       WriteRescueFile(places, FrmEdit->MmoEdit->Text()));
    return true;
  } catch (const std::exception& failure) {
    SayOnStandardError(std::string("le texte non enregistré n'a pu être conservé : ") + failure.what());
    return false;
  }
}

void TellOfRescuedTexts(const std::string& path) {
  const std::string name = BaseName(path);
  std::vector<std::pair<std::string, std::string>> rescues;  // each with whose text it is
  for (std::string& rescue : RescuesOf(path)) rescues.emplace_back(std::move(rescue), "Un texte de " + path);
  // Where the document's folder took no new file, its rescue went to one of the
  // user's folders under the document's name alone, which another document of
  // that name may share: told as the text of a file of that name.
  for (const std::string& other : FallbackFolders())
    if (!SameFolder(other, FolderOf(path)))
      for (std::string& rescue : RescuesOf(other + name))
        rescues.emplace_back(std::move(rescue), "Un texte d'un fichier nommé " + name);
  for (const auto& [rescue, whose] : rescues) {
    std::string told = whose + ", non enregistré quand le programme s'est arrêté, est conservé dans " + rescue + ".";
    // Saved since, the same text: the rescue is only a double.
    if (CompareWithCopy(path, rescue) == TSameBytes::kSame)
      told += " Le fichier contient ce même texte : le texte conservé n'en est qu'un double.";
    if (!MayRemoveLeftoverCopy(rescue)) {
      MessageDlg(told + " Vous ne pouvez pas le supprimer.", TMsgDlgType::mtWarning, mbOK, 0);
      continue;
    }
    // Named as the text kept, never "ce fichier", which the document's file could be taken for.
    AskToRemove(told + " Supprimer le texte conservé ?", {rescue});
  }
}
