#include "Edit.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "config/Config.h"
#include "edit/Rescue.h"
#include "platform/forms/Application.h"
#include "platform/core/CodePage.h"
#include "platform/printer/Printer.h"
#include "platform/widgets/QtText.h"
#include "print/PrintText.h"
#include "search/FindInMemo.h"
#include "textfile/FileCompare.h"
#include "textfile/TextConvert.h"
#include "textfile/TextFile.h"

using namespace platform;

TFrmEdit* FrmEdit = nullptr;
std::string ProgramDir;

namespace {
constexpr const char* kUntitledCaption = "Scrivora [ ]";

// `n` with its thousands apart, as French writes them, by spaces that never
// break a line.
std::string Grouped(long long n) {
  std::string digits = std::to_string(n);
  for (auto i = static_cast<std::ptrdiff_t>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, "\xC2\xA0");
  return digits;
}

// What the `dropped` bytes from a NUL on of the file `path` mean for the text
// and for a save, in one sentence without its full stop: the opening tells it,
// a save over the file asks it.
std::string DroppedBytesStatement(const std::string& path, long long dropped) {
  const long long after = dropped - 1;
  std::string following;
  if (after == 1) following = " et celui qui le suit";
  else if (after > 1) following = " et les " + Grouped(after) + " qui le suivent";
  return "Le fichier " + path +
         " contient un octet nul : le texte s'arrête avant lui, et l'enregistrer effacera cet octet" + following;
}

// True when the text may be written to `path`: the file is as this document
// last loaded or saved it, or it is gone. When another program changed it, or
// it cannot be examined (no right to look, say), the user decides; so too when
// the file holds bytes after a NUL that the text lacks and the save would
// erase. "&Non", which leaves the file as it is, is the default.
bool MayOverwrite(const TDocument& doc, const std::string& path) {
  const std::optional<TDocumentFile>& known = doc.Known;
  if (!known || known->path != path) return true;
  const FileLookup now = LookUpFile(path);
  if (now.result == FileLookup::kMissing) return true;
  std::string question;
  if (now.result == FileLookup::kFound && now.identity == known->identity) {
    if (known->loaded.droppedAfterNul == 0) return true;
    question = DroppedBytesStatement(path, known->loaded.droppedAfterNul) + ". L'enregistrer quand même ?";
  } else {
    // "&Oui" replaces what the other program wrote: the question says so.
    question = now.result == FileLookup::kFound
                   ? "Le fichier " + path +
                         " a été modifié par un autre programme. Le remplacer par votre texte, ce qui "
                         "effacera les modifications de cet autre programme ?"
                   : "Le fichier " + path +
                         " ne peut être examiné : un autre programme l'a peut-être modifié. Le remplacer par "
                         "votre texte, ce qui effacerait ces éventuelles modifications ?";
  }
  return MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo, 0, mbNo) == mrYes;
}

// "LF", "CR" or "LF et CR": the line ends a load lengthened.
std::string LoneLineEndNames(const TLoneLineEnds& ends) {
  if (ends.cr == 0) return "LF";
  return ends.lf == 0 ? "CR" : "LF et CR";
}

// True when the text may be written to `path` although a load will refuse the
// file it makes: the user decides, "&Non" being the default. Where the file
// opened and only the CR LF its lone line ends became takes it past the limit,
// the question says so.
bool MayWriteUnloadable(const TDocument& doc, const std::string& path) {
  const long long size = FrmEdit->MmoEdit->GetTextLen();
  if (size <= kMaxLoadSize) return true;
  const std::string limit = "Scrivora n'ouvre que les fichiers d'au plus " + Grouped(kMaxLoadSize) + " octets";
  const TLoneLineEnds ends =
      doc.Known && doc.Known->path == path ? doc.Known->loaded.loneLineEnds : TLoneLineEnds{};
  const bool grownByLineEnds = ends.Count() > 0 && size - ends.Count() <= kMaxLoadSize;
  const std::string question =
      grownByLineEnds
          ? "Le fichier " + path + " fait " + Grouped(doc.Known->identity.size) + " octets, mais ses fins de ligne " +
                LoneLineEndNames(ends) + " seront enregistrées en CR LF, un octet de plus chacune : il passera à " +
                Grouped(size) + " octets. " + limit +
                " : une fois enregistré, ce fichier ne pourra pas être rouvert. L'enregistrer quand même ?"
          : "Le texte fait " + Grouped(size) + " octets, or " + limit +
                " : une fois ce texte enregistré, le fichier " + path +
                " ne pourra pas être rouvert. L'enregistrer quand même ?";
  return MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo, 0, mbNo) == mrYes;
}

// Saves the text to `path` unless the user declines replacing another
// program's change or writing a file too long to open again; true when it
// saved. Declined where the file holds what the text does not (another
// program's change, bytes after a NUL), the document counts as modified.
bool SaveDocumentTo(const std::string& path) {
  TDocument& doc = FrmEdit->Document;
  if (!MayOverwrite(doc, path)) {
    doc.DocModified = true;
    return false;
  }
  if (!MayWriteUnloadable(doc, path)) return false;
  // The file now holds the text as it is: no NUL, no line end to lengthen.
  doc.Known = TDocumentFile{path, SaveTextFile(*FrmEdit->MmoEdit, path), TLoadFacts{}};
  doc.DocModified = false;
  return true;
}

// "a", "a et b", "a, b et c"; past five copies, "a, b, c, d, e et 1 autre copie",
// "... et 9 995 autres copies",
// so that the box fits on the screen.
std::string ListedCopies(const std::vector<std::string>& copies) {
  constexpr size_t kNamed = 5;
  std::vector<std::string> items(copies.begin(), copies.begin() + std::min(copies.size(), kNamed));
  const size_t others = copies.size() - items.size();
  if (others > 0) items.push_back(Grouped(static_cast<long long>(others)) + (others == 1 ? " autre copie" : " autres copies"));
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " et " : ", ") + items[i];
  return text;
}

// What the `copies` of the file `path` tell of it. One equal to the file shows
// it whole, that copy a duplicate; with none equal (or none readable), the file
// may hold a new text with a tail of the old, and each copy the whole text as
// it was before the save that left it.
std::string WhatTheCopiesTell(const std::string& path, const std::vector<std::string>& copies) {
  std::vector<std::string> same;
  for (const std::string& copy : copies)
    if (CompareWithCopy(path, copy) == TSameBytes::kSame) same.push_back(copy);
  const std::string wholeText = " le texte entier tel qu'il était avant ";
  if (copies.size() == 1)
    return same.empty() ? " Le fichier est peut-être incomplet : la copie contient" + wholeText + "cet enregistrement."
                        : " Le fichier lui est identique : il est complet, et la copie n'en est qu'un double.";
  if (same.empty())
    return " Le fichier est peut-être incomplet : chaque copie contient" + wholeText +
           "l'enregistrement qui l'a laissée.";
  if (same.size() == copies.size())
    return " Le fichier est identique à chacune : il est complet, et ces copies n'en sont que des doubles.";
  return " Le fichier est identique à " + ListedCopies(same) + " : il est complet, et " +
         (same.size() == 1 ? "cette copie n'en est qu'un double" : "ces copies n'en sont que des doubles") +
         " ; " + (copies.size() - same.size() == 1 ? "l'autre" : "chacune des autres") + " contient" +
         wholeText + "l'enregistrement qui l'a laissée.";
}

// An in-place save killed while it rewrote the file may have left it mixed,
// its whole old content in a copy beside it that no save ever touches. Each
// opening of the file tells of the copies: the user keeps them ("&Non", the
// default) or lets go of those the user may remove; another user's copy in a
// shared folder is only told of, as its removal could but fail.
void TellOfLeftoverCopies(const std::string& path) {
  const std::vector<std::string> copies = LeftoverCopiesOf(path);
  if (copies.empty()) return;
  std::vector<std::string> removable, kept;
  for (const std::string& copy : copies) (MayRemoveLeftoverCopy(copy) ? removable : kept).push_back(copy);
  const bool one = copies.size() == 1;
  std::string text =
      one ? "L'ancien contenu de " + path + ", laissé par un enregistrement interrompu, est conservé dans " +
                copies.front() + "."
          : "Les anciens contenus de " + path +
                ", laissés par des enregistrements interrompus, sont conservés dans " + ListedCopies(copies) + ".";
  text += WhatTheCopiesTell(path, copies);
  if (removable.empty()) {
    MessageDlg(text + (one ? " Vous ne pouvez pas la supprimer." : " Vous ne pouvez pas les supprimer."),
               TMsgDlgType::mtWarning, mbOK, 0);
    return;
  }
  if (kept.empty())
    text += one ? " Supprimer cette copie ?" : " Supprimer ces copies ?";
  else
    text += " Vous ne pouvez pas supprimer " + ListedCopies(kept) + ". Supprimer " +
            (removable.size() == 1 ? "l'autre copie ?" : "les autres copies ?");
  AskToRemove(text, removable);
}
}  // namespace

void AskToRemove(const std::string& question, const std::vector<std::string>& files) {
  if (MessageDlg(question, TMsgDlgType::mtWarning, mbYes | mbNo, 0, mbNo) != mrYes) return;
  for (const std::string& file : files) {
    // Shown without ending the command: the file is still to be opened.
    try {
      RemoveLeftoverCopy(file);
    } catch (const EError& failure) {
      Application().ShowException(failure.what());
    }
  }
}

TFrmEdit::TFrmEdit() {
  // Its document starts untitled and unmodified; constructing the editor
  // raises no change event.
  LoadDescription();
}

TFrmEdit::~TFrmEdit() {
  if (FrmEdit == this) FrmEdit = nullptr;
}

std::string CaptionFor(const std::string& path) {
  if (path.empty()) return kUntitledCaption;
  return "Scrivora [" + path.substr(path.find_last_of('/') + 1) + "]";
}

void LayoutEditor() {
  TFrmEdit& f = *FrmEdit;
  f.MmoEdit->SetTop(f.PnlOutils->Height());
  f.MmoEdit->SetLeft(0);
  f.MmoEdit->SetWidth(f.ClientWidth());
  // A client area lower than the two panels leaves the editor empty, not negative.
  f.MmoEdit->SetHeight(std::max(0, f.ClientHeight() - f.PnlOutils->Height() - f.PnlEtat->Height()));
}

void ShowLineCount() {
  // A run of edits (replace-all) shows its count once, when the run ends.
  FrmEdit->MmoEdit->AfterUpdate([] {
    FrmEdit->PnlLignes->SetCaption("Nb lignes : " + std::to_string(FrmEdit->MmoEdit->Lines().Count()));
  });
}

void TFrmEdit::FormCreate(TComponent*) {
  std::string program = ProgramFilePath();
  // Where the user cannot write next to the program (installed in /usr/bin), the
  // dialogs start in a folder of the user's own.
  ProgramDir = StartFolder(program.substr(0, program.find_last_of('/') + 1));
  MmoEdit->SetAccessibleName("Texte");
  EditorFont.Refer(MmoEdit->Font());
  PrinterFont.Refer(MmoEdit->Font());
  LayoutEditor();
  Document.DocFileName.clear();
  ShowLineCount();
}

void TFrmEdit::FormResize(TComponent*) { LayoutEditor(); }

void TFrmEdit::CmdQuitterClick(TComponent*) { FrmEdit->Close(); }

void TFrmEdit::FormClose(TComponent*, TCloseAction& Action) { Action = TCloseAction::caFree; }

void TFrmEdit::MmoEditChange(TComponent*) {
  Document.DocModified = true;
  ShowLineCount();
}

void TFrmEdit::FormCloseQuery(TComponent*, bool& CanClose) {
  if (PrinterPrinting()) {
    // The job in progress reads this window's fonts: close once it has ended,
    // asking once however often the user asked to close meanwhile.
    static bool closeQueued = false;
    CanClose = false;
    if (!closeQueued) {
      closeQueued = true;
      Printer().WhenIdle([] {
        closeQueued = false;
        if (FrmEdit) FrmEdit->Close();
      });
    }
    return;
  }
  if (Document.DocModified) CanClose = ConfirmSave(Document.DocFileName);
}

bool ConfirmSave(const std::string& Name) {
  TModalResult answer = MessageDlg("Le fichier n'a pas été enregistré, enregistrer maintenant ?",
                                   TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, 0);
  switch (answer) {
    case mrYes:
      if (Name.empty()) {
        // Only a Save As that really saved lets the caller throw the text away.
        bool saved = FrmEdit->SaveAs();
        FrmEdit->MmoEdit->SetFocus();
        return saved;
      }
      return SaveDocumentTo(Name);
    case mrNo:
      return true;
    default:
      return false;
  }
}

void TFrmEdit::CmdNouveauClick(TComponent*) {
  if (!Document.DocModified || ConfirmSave(Document.DocFileName)) {
    MmoEdit->SetText("");
    // Untitled, no file known, and unmodified: after the emptying, which marks it.
    Document = TDocument{};
    SetCaption(kUntitledCaption);
    ShowLineCount();
  }
  MmoEdit->SetFocus();
}

void TFrmEdit::CmdOuvrirClick(TComponent*) {
  if (!Document.DocModified || ConfirmSave(Document.DocFileName)) {
    OpenDialog->InitialDir = ProgramDir;
    if (OpenDialog->Execute()) {
      const std::string path = OpenDialog->FileName;
      // Before the load, whatever it then says: a mixed file may be too long.
      TellOfRescuedTexts(path);
      TellOfLeftoverCopies(path);
      // The document takes the file's name only once its text is loaded, so a
      // failed load can never lead a later save over that file.
      TLoadFacts loaded;
      const FileIdentity identity = LoadTextFile(*MmoEdit, path, &loaded);
      Document.Known = TDocumentFile{path, identity, loaded};
      Document.DocFileName = path;
      SetCaption(CaptionFor(path));
      ShowLineCount();
      Document.DocModified = false;
      // Told now, not only when a save would erase what the text lacks.
      if (loaded.droppedAfterNul > 0)
        MessageDlg(DroppedBytesStatement(path, loaded.droppedAfterNul) + ".", TMsgDlgType::mtWarning, mbOK, 0);
    }
  }
  MmoEdit->SetFocus();
}

void TFrmEdit::CmdSauverClick(TComponent*) {
  if (!Document.DocFileName.empty())
    SaveDocumentTo(Document.DocFileName);
  else
    SaveAs();
  MmoEdit->SetFocus();
}

void TFrmEdit::MnuEnregSousClick(TComponent*) {
  SaveAs();
  MmoEdit->SetFocus();
}

bool TFrmEdit::SaveAs() {
  SaveDialog->InitialDir = ProgramDir;
  SaveDialog->FileName = Document.DocFileName;
  // Its own file chosen again, the question of another program's change is enough.
  SaveDialog->OwnFile = Document.DocFileName;
  if (!SaveDialog->Execute()) return false;
  const std::string path = SaveDialog->FileName;
  // Name and caption change only after the save, so they always name the file
  // that holds the text.
  if (!SaveDocumentTo(path)) return false;
  Document.DocFileName = path;
  SetCaption(CaptionFor(path));
  return true;
}

void TFrmEdit::CmdCouperClick(TComponent*) {
  MmoEdit->CutToClipboard();
  MmoEdit->SetFocus();
}

void TFrmEdit::CmdCopierClick(TComponent*) {
  MmoEdit->CopyToClipboard();
  MmoEdit->SetFocus();
}

void TFrmEdit::CmdCollerClick(TComponent*) {
  MmoEdit->PasteFromClipboard();
  MmoEdit->SetFocus();
}

std::string AboutText() {
  return "   Scrivora v1.001   \r"
         "      © 2026 L'équipe Scrivora\r"
         "        Logiciel libre sous licence MIT";
}

void TFrmEdit::CmdAboutClick(TComponent*) {
  MessageDlg(AboutText(), TMsgDlgType::mtInformation, mbOK, 0);
}

void TFrmEdit::CmdConfigClick(TComponent*) {
  FrmConfig->ShowModal();
  MmoEdit->Font().Assign(*EditorFont);
}

void TFrmEdit::CmdImprimeClick(TComponent*) {
  if (!PrintDialog->Execute()) return;
  PrintListing(Printer(), *PrinterFont, MmoEdit->Lines().All(), PrintDialog->Copies(),
               PrintDialog->Collate());
}

void TFrmEdit::CmdChercheClick(TComponent*) {
  FindDialog->Execute();
  // Find next, on the toolbar and in the menu, is one command.
  if (FindDialog->Showing()) CmdSuivant->Command().SetEnabled(true);
}

void TFrmEdit::CmdRemplaceClick(TComponent*) { ReplaceDialog->Execute(); }

void TFrmEdit::CmdSuivantClick(TComponent*) { Find(FindDialog); }

std::string NotFoundMessage(const std::string& findText) {
  // Bytes of the code page, like the find text itself, so that the cut counts characters.
  std::string message = "La chaine \"" + findText + BytesFromQ(Q("\" n'éxiste pas."));
  if (message.size() > 255) message.resize(255);
  return message;
}

void TFrmEdit::Find(TComponent* Sender) {
  auto* dialog = dynamic_cast<TFindDialog*>(Sender);
  if (!dialog) return;
  if (FindInMemo(*MmoEdit, dialog->FindText(), dialog->Options()))
    dialog->KeepClearOf(MmoEdit->SelectionRect());  // the occurrence stays in sight
  else
    MessageDlg(Utf8FromBytes(NotFoundMessage(dialog->FindText())), TMsgDlgType::mtCustom, mbOK, 0);
}

void TFrmEdit::Replace(TComponent*) {
  TReplaceDialog& dialog = *ReplaceDialog;
  const std::string findText = dialog.FindText();
  const std::string replaceText = dialog.ReplaceText();
  const TFindOptions options = dialog.Options();
  // Backwards, each search goes on from the start of the inserted text, so a
  // replacement that holds the find text is never found again.
  auto replaceSelection = [&] {
    const int start = MmoEdit->SelStart();
    MmoEdit->SetSelText(replaceText);
    if (!options.Contains(TFindOption::frDown)) MmoEdit->SetSelStart(start);
  };
  bool found;
  {
    // One undo step; the text is laid out and its lines counted once.
    TMemoUpdate update(*MmoEdit);
    // The whole selection must be the find text: an empty find text matches nothing.
    if (!findText.empty() && SameTextIgnoringCase(MmoEdit->SelText(), findText)) replaceSelection();
    // Every further occurrence at once, as a find and a replacement each would do.
    if (options.Contains(TFindOption::frReplaceAll))
      found = ReplaceAllInMemo(*MmoEdit, findText, replaceText, options);
    else
      found = FindInMemo(*MmoEdit, findText, options);
  }
  dialog.KeepClearOf(MmoEdit->SelectionRect());  // where the user looks next stays in sight
  if (!found && options.Contains(TFindOption::frReplace))
    MessageDlg(Utf8FromBytes(NotFoundMessage(findText)), TMsgDlgType::mtCustom, mbOK, 0);
}
