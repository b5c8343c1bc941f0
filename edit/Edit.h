#pragma once
// The main window: the editor, its toolbar, menus and line-count pane, and
// every command of the program as one of its handlers.
#include <optional>
#include <string>
#include <vector>

#include "edit/EditForm.h"
#include "textfile/TextFile.h"

using platform::TBitBtn;
using platform::TCloseAction;
using platform::TComponent;
using platform::TFindDialog;
using platform::TMainMenu;
using platform::TMemo;
using platform::TMenuItem;
using platform::TOpenDialog;
using platform::TPanel;
using platform::TPrintDialog;
using platform::TReplaceDialog;
using platform::TSaveDialog;

// The document's file as the document last read or wrote it.
struct TDocumentFile {
  std::string path;
  FileIdentity identity;
  // What its load found besides the text: the bytes a NUL cut, the line ends
  // made longer. None after a save, which writes the text as it is.
  TLoadFacts loaded;
};

// What the main window knows of its one document; a new one is untitled and
// unmodified.
struct TDocument {
  // Full path of the document's file; empty while the document is untitled.
  std::string DocFileName;
  // True once the editor reported a change since the last New, Open or save.
  bool DocModified = false;
  // The file as last loaded or saved; none since start-up or New.
  std::optional<TDocumentFile> Known;
};

// Its controls are the members of TFrmEditBase, compiled from Edit.form.
class TFrmEdit : public TFrmEditBase<TFrmEdit> {
 public:
  TFrmEdit();
  ~TFrmEdit() override;

  // The document the window edits; its text is MmoEdit's.
  TDocument Document;

  void FormCreate(TComponent* Sender);
  void FormResize(TComponent* Sender);
  void CmdQuitterClick(TComponent* Sender);
  void FormClose(TComponent* Sender, TCloseAction& Action);
  void CmdOuvrirClick(TComponent* Sender);
  void MmoEditChange(TComponent* Sender);
  void FormCloseQuery(TComponent* Sender, bool& CanClose);
  void CmdNouveauClick(TComponent* Sender);
  void CmdSauverClick(TComponent* Sender);
  void MnuEnregSousClick(TComponent* Sender);
  void CmdCouperClick(TComponent* Sender);
  void CmdCopierClick(TComponent* Sender);
  void CmdCollerClick(TComponent* Sender);
  void CmdConfigClick(TComponent* Sender);
  void CmdImprimeClick(TComponent* Sender);
  void CmdAboutClick(TComponent* Sender);
  void CmdChercheClick(TComponent* Sender);
  void CmdRemplaceClick(TComponent* Sender);
  void CmdSuivantClick(TComponent* Sender);
  void Find(TComponent* Sender);
  void Replace(TComponent* Sender);

  // The Save As command without its focus step; true when it saved.
  bool SaveAs();
};

// The main window; refers to it while it is being constructed.
extern TFrmEdit* FrmEdit;
// The program file's directory, with its trailing separator.
extern std::string ProgramDir;

// Places the editor between the toolbar and the status panel of FrmEdit.
void LayoutEditor();
// Writes the editor's line count into the status pane.
void ShowLineCount();
// Asks whether to save unsaved text; true when the caller may go on.
bool ConfirmSave(const std::string& Name);
// Asks `question` of `files` kept for the user (a file's old contents, its
// rescued texts) as its opening tells of them: "&Non", keeping them, is the
// default; "&Oui" removes them, each failure shown without ending the opening.
void AskToRemove(const std::string& question, const std::vector<std::string>& files);
// The window caption for a document path: "Scrivora [NAME]", or "Scrivora [ ]".
std::string CaptionFor(const std::string& path);
// The About box text: three lines separated by a CR alone.
std::string AboutText();
// The not-found message for a find text, cut to 255 characters in all.
std::string NotFoundMessage(const std::string& findText);
