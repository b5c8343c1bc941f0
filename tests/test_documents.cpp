// The document commands (New, Open, Save, Save As, closing) against the state
// they must leave, with scripted answers to the question, the file dialogs and
// the error box.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EditFixture.h"
#include "platform/core/CodePage.h"
#include "textfile/FileAccess.h"

using namespace platform;

namespace {

// The dialog a scripted reply answers, as the kind expected; a failure, and
// nullptr, when it is another (the dialogs did not come in the order expected).
template <class T>
T* As(QDialog& d) {
  auto* dialog = qobject_cast<T*>(&d);
  if (!dialog) ADD_FAILURE() << "unexpected dialog \"" << d.windowTitle().toStdString() << "\"";
  return dialog;
}

// The text of the message box a scripted reply answers.
std::string BoxText(QDialog& d) {
  auto* box = As<QMessageBox>(d);
  return box ? U(box->text()) : std::string();
}

// Types `name` into the name field of the file dialog shown, as a user does:
// the field has the focus, so Qt leaves the text as typed while it selects in
// the list the files it reads there (without the focus, it writes the name of
// a file it selected over the text).
QLineEdit* TypeName(QWidget* dialog, const QString& name) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  if (!edit) {
    ADD_FAILURE() << "no name field";
    return nullptr;
  }
  QApplication::setActiveWindow(dialog);
  edit->setFocus();
  EXPECT_TRUE(edit->hasFocus());
  edit->setText(name);
  return edit;
}

// The paths under `folder` that `text` names, in the order it names them: a
// question about copies is checked for the files it names, whatever its words.
std::vector<std::string> PathsNamedIn(const std::string& text, const std::string& folder) {
  std::vector<std::string> paths;
  auto inName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._-/", c); };
  for (size_t at = text.find(folder + "/"); at != std::string::npos; at = text.find(folder + "/", at)) {
    size_t end = at;
    while (end < text.size() && inName(text[end])) ++end;
    std::string path = text.substr(at, end - at);
    while (!path.empty() && path.back() == '.') path.pop_back();  // the sentence's full stop
    paths.push_back(path);
    at = end;
  }
  return paths;
}

// A save of `file` in another instance (another process), held at a known
// point (see held_save.cpp) until Finish() lets it go on.
class LiveSave {
 public:
  LiveSave(const std::string& file, const std::string& text, const char* point) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::execl(SCRIVORA_HELD_SAVE, SCRIVORA_HELD_SAVE, file.c_str(), text.c_str(), point, nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    go_ = in[1];
    from_ = out[0];
    held_ = Read(1) == "+";
  }
  ~LiveSave() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (go_ >= 0) ::close(go_);
    if (from_ >= 0) ::close(from_);
  }
  LiveSave(const LiveSave&) = delete;
  LiveSave& operator=(const LiveSave&) = delete;

  bool Held() const { return held_; }
  // Lets the save go on to its end; returns its failure, "" when it saved.
  std::string Finish() {
    EXPECT_EQ(::write(go_, "+", 1), 1);
    const std::string failure = Read(-1);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other instance's status " << status;
    return failure;
  }

 private:
  // Reads `count` bytes, or all there is when -1, within 10 s.
  std::string Read(int count) {
    std::string bytes;
    for (char buffer[512]; count < 0 || static_cast<int>(bytes.size()) < count;) {
      pollfd readable{from_, POLLIN, 0};
      if (::poll(&readable, 1, 10000) <= 0) {
        ADD_FAILURE() << "the other instance said nothing for 10 s";
        break;
      }
      const ssize_t n = ::read(from_, buffer, count < 0 ? sizeof buffer : count - bytes.size());
      if (n <= 0) break;
      bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
  }

  pid_t pid_ = -1;
  int go_ = -1, from_ = -1;
  bool held_ = false;
};

// The names in `folder` with their contents.
std::map<std::string, std::string> Entries(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const QString& name : QDir(Q(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
    entries[U(name)] = ReadFile(folder + "/" + U(name));
  return entries;
}

enum class Command { New, Open, Save, SaveAs, Close };

// What an opening says of a file none of whose kept copies is alike, after
// naming them: one copy, several.
const std::string kOneCopyWhole =
    " Le fichier est peut-être incomplet : la copie contient le texte entier tel qu'il était avant cet "
    "enregistrement.";
const std::string kEachCopyWhole =
    " Le fichier est peut-être incomplet : chaque copie contient le texte entier tel qu'il était avant "
    "l'enregistrement qui l'a laissée.";

// One scripted reply, in the order the boxes and dialogs come.
struct Reply {
  enum Kind { Yes, No, Cancel, Pick, DialogCancel, Error } kind;
  std::string path = "";  // Pick: the file chosen (relative to the test folder); Error: expected text
};

struct Row {
  const char* name;
  bool named;       // the document starts named after doc.pas (which holds "ancien")
  bool modified;    // the editor holds "texte" and is modified
  Command command;
  std::vector<Reply> replies;
  // Expected afterwards:
  const char* text;
  const char* docName;  // relative to the folder, "" untitled
  bool modifiedAfter;
  const char* docFile;  // content of doc.pas afterwards
  bool closed = false;
};

}  // namespace

class DocumentTest : public EditWindowTest {
 protected:
  QTemporaryDir dir;
  // Qt cannot remove what it cannot list: the names that are not UTF-8 go first.
  void TearDown() override {
    EditWindowTest::TearDown();
    const std::string folder = U(dir.path());
    for (const std::string& name : NamesIn(folder))
      if (!IsValidUtf8(name)) (void)(::unlink((folder + "/" + name).c_str()) == 0 || ::rmdir((folder + "/" + name).c_str()));
  }
  std::string Path(const std::string& name) { return name.empty() ? "" : U(dir.path()) + "/" + name; }

  void Queue(const Reply& r, std::vector<std::string>* errors) {
    switch (r.kind) {
      case Reply::Yes: AnswerBox(mrYes); break;
      case Reply::No: AnswerBox(mrNo); break;
      case Reply::Cancel: AnswerBox(mrCancel); break;
      case Reply::DialogCancel:
        PushModalAnswer([](QDialog&) { return int(QDialog::Rejected); });
        break;
      case Reply::Pick:
        // The file is chosen, then the dialog's button pressed: a save onto an
        // existing file asks there, and "&Non" leaves the dialog open (then
        // cancelled).
        PushModalAnswer([path = Path(r.path)](QDialog& d) {
          auto* dialog = As<QFileDialog>(d);
          if (!dialog) return int(QDialog::Rejected);
          dialog->selectFile(Q(path));
          QMetaObject::invokeMethod(dialog, "accept");
          return dialog->result();
        });
        break;
      case Reply::Error:
        PushModalAnswer([errors](QDialog& d) {
          errors->push_back(BoxText(d));
          return int(mrOk);
        });
        break;
    }
  }

  // Runs `act` on the next file dialog once it shows, moved to the test's folder.
  void WhenFileDialog(std::function<void(QFileDialog*)> act) {
    WhenModal([this, act = std::move(act)](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(dir.path());
      act(dialog);
    });
  }

  // Types `name` in the next file dialog, shown on the test's folder, then Enter.
  void TypeIntoTheNextDialog(const QString& name) {
    WhenFileDialog([name](QFileDialog* dialog) {
      QLineEdit* edit = TypeName(dialog, name);
      ASSERT_NE(edit, nullptr);
      QTest::keyClick(edit, Qt::Key_Return);
    });
  }

  // Queues `replies` in order; each Oui or Non answers a message box, whose
  // text is added to `boxes` and on which `check` runs.
  void QueueKeepingBoxes(const std::vector<Reply>& replies, std::vector<std::string>& boxes,
                         std::vector<std::string>* errors,
                         std::function<void(QMessageBox&)> check = [](QMessageBox&) {}) {
    for (const Reply& r : replies) {
      if (r.kind != Reply::Yes && r.kind != Reply::No) {
        Queue(r, errors);
        continue;
      }
      PushModalAnswer([&boxes, check, answer = r.kind == Reply::Yes ? mrYes : mrNo](QDialog& d) {
        auto* box = As<QMessageBox>(d);
        if (!box) return int(QDialog::Rejected);
        boxes.push_back(U(box->text()));
        check(*box);
        return int(answer);
      });
    }
  }
};

TEST_F(DocumentTest, CommandsLeaveTheStateTheirAnswersCallFor) {
  const Row rows[] = {
      {"new, unmodified: no question", false, false, Command::New, {}, "", "", false, "ancien"},
      {"new, Annuler", true, true, Command::New, {{Reply::Cancel}}, "texte", "doc.pas", true, "ancien"},
      {"new, Non", true, true, Command::New, {{Reply::No}}, "", "", false, "ancien"},
      {"new, Oui on a named document saves first", true, true, Command::New, {{Reply::Yes}}, "", "",
       false, "texte"},
      {"new, Oui untitled, Save As cancelled: nothing lost", false, true, Command::New,
       {{Reply::Yes}, {Reply::DialogCancel}}, "texte", "", true, "ancien"},
      {"new, Oui untitled, saved as doc.pas", false, true, Command::New,
       {{Reply::Yes}, {Reply::Pick, "doc.pas"}, {Reply::Yes}}, "", "", false, "texte"},
      {"open, unmodified", false, false, Command::Open, {{Reply::Pick, "autre.pas"}}, "autre",
       "autre.pas", false, "ancien"},
      {"open, Annuler: no dialog", true, true, Command::Open, {{Reply::Cancel}}, "texte", "doc.pas",
       true, "ancien"},
      {"open, Oui then dialog cancelled: saved", true, true, Command::Open,
       {{Reply::Yes}, {Reply::DialogCancel}}, "texte", "doc.pas", false, "texte"},
      {"open, Non then dialog cancelled: still modified", true, true, Command::Open,
       {{Reply::No}, {Reply::DialogCancel}}, "texte", "doc.pas", true, "ancien"},
      {"open, Oui untitled, Save As cancelled: no dialog", false, true, Command::Open,
       {{Reply::Yes}, {Reply::DialogCancel}}, "texte", "", true, "ancien"},
      {"open a missing file: the old name stays", true, true, Command::Open,
       {{Reply::No}, {Reply::Pick, "absent.pas"}, {Reply::Error}}, "texte", "doc.pas", true, "ancien"},
      {"open a name without extension gets .pas", false, false, Command::Open,
       {{Reply::Pick, "autre"}}, "autre", "autre.pas", false, "ancien"},
      {"open an existing file without extension", false, false, Command::Open,
       {{Reply::Pick, "lisezmoi"}}, "lu", "lisezmoi", false, "ancien"},
      {"save, named and unmodified: written again", true, false, Command::Save, {}, "texte",
       "doc.pas", false, "texte"},
      {"save, untitled: Save As", false, true, Command::Save, {{Reply::Pick, "doc.pas"}, {Reply::Yes}},
       "texte", "doc.pas", false, "texte"},
      {"save as, cancelled", true, true, Command::SaveAs, {{Reply::DialogCancel}}, "texte", "doc.pas",
       true, "ancien"},
      {"save as a name without extension", false, true, Command::SaveAs, {{Reply::Pick, "neuf"}},
       "texte", "neuf.pas", false, "ancien"},
      {"save as into a read-only file: name and caption kept", true, true, Command::SaveAs,
       {{Reply::Pick, "lecture.pas"}, {Reply::Yes}, {Reply::Error}}, "texte", "doc.pas", true, "ancien"},
      {"close, unmodified", true, false, Command::Close, {}, "texte", "doc.pas", false, "ancien", true},
      {"close, Annuler", true, true, Command::Close, {{Reply::Cancel}}, "texte", "doc.pas", true,
       "ancien"},
      {"close, Non", true, true, Command::Close, {{Reply::No}}, "texte", "doc.pas", true, "ancien", true},
      {"close, Oui", true, true, Command::Close, {{Reply::Yes}}, "texte", "doc.pas", false, "texte", true},
      {"close, Oui untitled, Save As cancelled: stays open", false, true, Command::Close,
       {{Reply::Yes}, {Reply::DialogCancel}}, "texte", "", true, "ancien"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    WriteFile(Path("doc.pas"), "ancien");
    WriteFile(Path("autre.pas"), "autre");
    WriteFile(Path("lecture.pas"), "lu");
    WriteFile(Path("lisezmoi"), "lu");
    chmod(Path("lecture.pas").c_str(), 0444);
    Memo().SetText("texte");
    Doc().DocModified = row.modified;
    if (row.named) {
      Doc().DocFileName = Path("doc.pas");
      FrmEdit->SetCaption(CaptionFor(Doc().DocFileName));
    }
    std::vector<std::string> errors;
    for (const Reply& r : row.replies) Queue(r, &errors);

    TFrmEdit& f = *FrmEdit;
    Memo().Editor()->clearFocus();
    switch (row.command) {
      case Command::New: f.CmdNouveau->Click(); break;
      case Command::Open: f.CmdOuvrir->Click(); break;
      case Command::Save: f.MnuEnregistrer->Action()->trigger(); break;
      case Command::SaveAs: f.MnuEnregSous->Action()->trigger(); break;
      case Command::Close: f.Widget()->close(); break;
    }
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(Memo().Text(), row.text);
    EXPECT_EQ(Doc().DocFileName, Path(row.docName));
    EXPECT_EQ(f.Caption(), CaptionFor(Path(row.docName)));
    EXPECT_EQ(Doc().DocModified, row.modifiedAfter);
    EXPECT_EQ(ReadFile(Path("doc.pas")), row.docFile);
    EXPECT_EQ(!f.Showing(), row.closed);
    bool expectsError = false;
    for (const Reply& r : row.replies) expectsError |= r.kind == Reply::Error;
    if (expectsError) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_TRUE(errors[0].rfind("Ne peut ", 0) == 0) << errors[0];
      EXPECT_EQ(errors[0].back(), '.');
    }
    // The focus step ends every command but one that failed.
    if (row.command != Command::Close) {
      EXPECT_EQ(Memo().Focused(), !expectsError);
    }
  }
  chmod(Path("lecture.pas").c_str(), 0644);
}

TEST_F(DocumentTest, FileDialogsAsSetUp) {
  struct Seen {
    QString title, directory, filter, suffix, file;
    QStringList filters;
    bool confirmOverwrite = true;
  };
  auto record = [](Seen* seen) {
    return [seen](QDialog& d) {
      auto* fd = As<QFileDialog>(d);
      if (!fd) return int(QDialog::Rejected);
      seen->title = fd->windowTitle();
      seen->directory = fd->directory().absolutePath() + "/";
      seen->filters = fd->nameFilters();
      seen->filter = fd->selectedNameFilter();
      seen->suffix = fd->defaultSuffix();
      seen->confirmOverwrite = !fd->testOption(QFileDialog::DontConfirmOverwrite);
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      seen->file = edit ? fd->directory().absoluteFilePath(edit->text()) : QString();
      if (edit && edit->text().isEmpty()) seen->file.clear();
      return int(QDialog::Rejected);
    };
  };
  Seen save, open;
  PushModalAnswer(record(&save));
  FrmEdit->CmdSauver->Click();  // untitled: Save As
  PushModalAnswer(record(&open));
  FrmEdit->MnuOuvrir->Action()->trigger();

  EXPECT_EQ(save.title, "Enregistrer un fichier...");
  EXPECT_EQ(open.title, "Ouvrir un fichier...");
  for (const Seen* s : {&save, &open}) {
    EXPECT_EQ(U(s->directory), ProgramDir);
    EXPECT_EQ(s->filters.size(), 3);
    EXPECT_TRUE(s->filter.startsWith("Sources Delphi (*.pas)")) << s->filter.toStdString();
    EXPECT_TRUE(s->filters.value(0).startsWith("Sources Delphi (*.pas)"));
    EXPECT_TRUE(s->filters.value(1).startsWith("Projets Delphi (*.dpr)"));
    EXPECT_TRUE(s->filters.value(2).startsWith("Tous fichiers (*.*)"));
    EXPECT_EQ(s->suffix, "pas");
  }
  EXPECT_FALSE(save.confirmOverwrite);
  // Untitled: the save dialog proposes no name.
  EXPECT_EQ(save.file, "");

  // Named: it proposes the document's full path.
  Doc().DocFileName = Path("doc.pas");
  Seen again;
  PushModalAnswer(record(&again));
  FrmEdit->MnuEnregSous->Action()->trigger();
  EXPECT_EQ(U(again.file), Doc().DocFileName);
}

TEST_F(DocumentTest, RealSaveDialogEndToEnd) {
  Memo().SetText("program P;\r\nbegin\r\nend.\r\n");
  const QString typed = dir.path() + "/projet";
  WhenModal([typed](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(typed);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  FrmEdit->MnuEnregSous->Action()->trigger();
  EXPECT_EQ(Doc().DocFileName, U(typed) + ".pas");
  EXPECT_EQ(FrmEdit->Caption(), "Scrivora [projet.pas]");
  EXPECT_FALSE(Doc().DocModified);
  EXPECT_EQ(ReadFile(Doc().DocFileName), "program P;\r\nbegin\r\nend.\r\n");
}

TEST_F(DocumentTest, TooLargeFileKeepsThePreviousText) {
  WriteFile(Path("grand.pas"), std::string(32759, 'a'));
  WriteFile(Path("juste.pas"), std::string(32758, 'b'));
  Memo().SetText("garde");
  Doc().DocModified = false;
  std::vector<std::string> errors;
  Queue({Reply::Pick, "grand.pas"}, &errors);
  Queue({Reply::Error, ""}, &errors);
  FrmEdit->CmdOuvrir->Click();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Le texte est supérieur à 32 K.");
  EXPECT_EQ(Memo().Text(), "garde");
  EXPECT_EQ(LineCountText(), "Nb lignes : 1");
  EXPECT_FALSE(Doc().DocModified);

  Queue({Reply::Pick, "juste.pas"}, &errors);
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(Memo().GetTextLen(), 32758);
  EXPECT_EQ(FrmEdit->Caption(), "Scrivora [juste.pas]");
}

// A save that would write more than the 32758 bytes a load takes asks first;
// "&Non" stops it as a declined save does, and the command that asked for it.
TEST_F(DocumentTest, SaveTooLongToOpenAgainAsksFirst) {
  struct Row {
    const char* name;
    int length;  // of the text, in bytes
    Command command;
    std::vector<Reply> replies;  // Pick, the unsaved-changes question, the size question
    bool asked;
    bool written;  // doc.pas holds the text afterwards
    bool closed = false;
  } rows[] = {
      {"32758 bytes: no question", 32758, Command::Save, {}, false, true},
      {"32759 bytes, Non", 32759, Command::Save, {{Reply::No}}, true, false},
      {"32759 bytes, Oui", 32759, Command::Save, {{Reply::Yes}}, true, true},
      {"save as, Non", 32759, Command::SaveAs, {{Reply::Pick, "doc.pas"}, {Reply::No}}, true, false},
      {"new, Oui then Non: the text stays", 32759, Command::New, {{Reply::Yes}, {Reply::No}}, true, false},
      {"close, Oui then Non: stays open", 32759, Command::Close, {{Reply::Yes}, {Reply::No}}, true, false},
      {"close, Oui then Oui", 32759, Command::Close, {{Reply::Yes}, {Reply::Yes}}, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    WriteFile(Path("doc.pas"), "ancien");
    std::vector<std::string> errors;
    Queue({Reply::Pick, "doc.pas"}, &errors);
    FrmEdit->CmdOuvrir->Click();
    const std::string text(row.length, 'x');
    Memo().SetText(text);
    std::vector<std::string> boxes;
    QueueKeepingBoxes(row.replies, boxes, &errors, [](QMessageBox& box) {
      if (U(box.text()).find("octets") != std::string::npos) {
        EXPECT_EQ(box.windowTitle(), "Confirmation");
        EXPECT_EQ(box.defaultButton()->text(), "&Non");
        EXPECT_EQ(box.escapeButton()->text(), "&Non");
      }
    });
    switch (row.command) {
      case Command::Save: FrmEdit->CmdSauver->Click(); break;
      case Command::SaveAs: FrmEdit->MnuEnregSous->Action()->trigger(); break;
      case Command::New: FrmEdit->CmdNouveau->Click(); break;
      default: FrmEdit->Widget()->close(); break;
    }
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(errors, std::vector<std::string>{});
    const std::string question =
        "Le texte fait 32\u00A0759 octets, or Scrivora n'ouvre que les fichiers d'au plus 32\u00A0758 "
        "octets : une fois ce texte enregistré, le fichier " +
        Path("doc.pas") + " ne pourra pas être rouvert. L'enregistrer quand même ?";
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), question), row.asked ? 1 : 0);
    EXPECT_EQ(ReadFile(Path("doc.pas")), row.written ? text : "ancien");
    EXPECT_EQ(Doc().DocModified, !row.written);
    EXPECT_EQ(!FrmEdit->Showing(), row.closed);
    if (row.command == Command::New) {
      EXPECT_EQ(Memo().Text(), text);
    }
  }
}

// A NUL ends the text a file loads as: the opening tells so, once, and a save
// over that file would erase what follows it, so it asks first in the same words
// ("&Non" the default); Save As elsewhere does not.
TEST_F(DocumentTest, SaveOverBytesANulKeptOutOfTheTextAsksFirst) {
  const std::string tail = "Le fichier " + Path("doc.pas") +
                           " contient un octet nul : le texte s'arr\u00EAte avant lui, et l'enregistrer "
                           "effacera cet octet";
  const std::string ending = ". L'enregistrer quand m\u00EAme ?";
  struct Row {
    const char* name;
    std::string file;
    Command command;
    std::vector<Reply> replies;  // after the open
    std::string told;            // by the opening, "" when nothing
    std::string question;        // "" when none is asked
    std::string docFile;         // doc.pas afterwards
    bool modified;
  } rows[] = {
      {"Non keeps the bytes", std::string("avant\0apres", 11), Command::Save, {{Reply::No}},
       tail + " et les 5 qui le suivent.", tail + " et les 5 qui le suivent" + ending,
       std::string("avant\0apres", 11), true},
      {"Oui erases them", std::string("avant\0apres", 11), Command::Save, {{Reply::Yes}},
       tail + " et les 5 qui le suivent.", tail + " et les 5 qui le suivent" + ending, "avant", false},
      {"a NUL as the last byte", std::string("avant\0", 6), Command::Save, {{Reply::Yes}}, tail + ".",
       tail + ending, "avant", false},
      {"one byte after the NUL", std::string("avant\0x", 7), Command::Save, {{Reply::No}},
       tail + " et celui qui le suit.", tail + " et celui qui le suit" + ending, std::string("avant\0x", 7), true},
      {"Save As elsewhere asks nothing", std::string("avant\0apres", 11), Command::SaveAs,
       {{Reply::Pick, "autre.pas"}}, tail + " et les 5 qui le suivent.", "", std::string("avant\0apres", 11),
       false},
      {"no NUL, no question", "avant", Command::Save, {}, "", "", "avant", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    WriteFile(Path("doc.pas"), row.file);
    std::vector<std::string> errors, told;
    Queue({Reply::Pick, "doc.pas"}, &errors);
    if (!row.told.empty()) {
      PushModalAnswer([&told](QDialog& d) {
        auto* box = As<QMessageBox>(d);
        if (!box) return int(QDialog::Rejected);
        told.push_back(U(box->text()));
        EXPECT_EQ(box->windowTitle(), "Avertissement");
        EXPECT_EQ(box->buttons().size(), 1);
        return int(mrOk);
      });
    }
    FrmEdit->CmdOuvrir->Click();
    ASSERT_EQ(Memo().Text(), "avant");
    EXPECT_EQ(told, row.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.told});
    EXPECT_FALSE(Doc().DocModified);
    std::vector<std::string> boxes;
    QueueKeepingBoxes(row.replies, boxes, &errors,
                      [](QMessageBox& box) { EXPECT_EQ(box.defaultButton()->text(), "&Non"); });
    if (row.command == Command::Save)
      FrmEdit->CmdSauver->Click();
    else
      FrmEdit->MnuEnregSous->Action()->trigger();
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(boxes, row.question.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.question});
    EXPECT_EQ(ReadFile(Path("doc.pas")), row.docFile);
    EXPECT_EQ(Doc().DocModified, row.modified);
    if (row.command == Command::SaveAs) {
      EXPECT_EQ(ReadFile(Path("autre.pas")), "avant");
    }
    if (!row.modified && row.command == Command::Save) {
      // The file now holds the text alone: the next save asks nothing.
      FrmEdit->CmdSauver->Click();
      EXPECT_EQ(PendingModalAnswers(), 0);
      EXPECT_EQ(ReadFile(Path("doc.pas")), "avant");
    }
  }
}

// A unit of 32088 bytes with 1072 lone line ends loads as 33160 bytes of CR LF:
// a Save without a change already asks, and names the line ends as the cause
// while the text would fit with them as they were; "&Non" leaves the file as it
// was.
TEST_F(DocumentTest, UnitThatGrowsPastTheLimitOnItsWayInAsksAtItsFirstSave) {
  const std::string unitPath = Path("unite.pas");
  auto grown = [&](const char* ends, const char* size) {
    return "Le fichier " + unitPath + " fait 32\u00A0088 octets, mais ses fins de ligne " + ends +
           " seront enregistr\u00E9es en CR LF, un octet de plus chacune : il passera \u00E0 " + size +
           " octets. Scrivora n'ouvre que les fichiers d'au plus 32\u00A0758 octets : une fois enregistr\u00E9, "
           "ce fichier ne pourra pas \u00EAtre rouvert. L'enregistrer quand m\u00EAme ?";
  };
  auto tooLong = [&](const std::string& path, const char* size) {
    return std::string("Le texte fait ") + size +
           " octets, or Scrivora n'ouvre que les fichiers d'au plus 32\u00A0758 octets : une fois ce texte "
           "enregistr\u00E9, le fichier " +
           path + " ne pourra pas \u00EAtre rouvert. L'enregistrer quand m\u00EAme ?";
  };
  struct Row {
    const char* name;
    const char* lineEnds;  // of the lines, in turn
    int typed;             // bytes added to the text after the load
    Command command;       // Save As picks autre.pas
    std::string question;
  } rows[] = {
      {"LF", "\n", 0, Command::Save, grown("LF", "33\u00A0160")},
      {"CR", "\r", 0, Command::Save, grown("CR", "33\u00A0160")},
      {"LF and CR", "\n\r", 0, Command::Save, grown("LF et CR", "33\u00A0160")},
      {"typed up to what would fit with LF", "\n", 670, Command::Save, grown("LF", "33\u00A0830")},
      {"typed one byte more: too long anyway", "\n", 671, Command::Save, tooLong(unitPath, "33\u00A0831")},
      {"saved as another file", "\n", 0, Command::SaveAs, tooLong(Path("autre.pas"), "33\u00A0160")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    std::string unit = std::string(1000, 'x');
    const std::string ends = row.lineEnds;
    for (int line = 0; line < 1072; ++line) unit += std::string(28, 'x') + ends[line % ends.size()];
    ASSERT_EQ(unit.size(), 32088u);
    WriteFile(unitPath, unit);
    ::unlink(Path("autre.pas").c_str());
    std::vector<std::string> boxes;
    Queue({Reply::Pick, "unite.pas"}, &boxes);
    FrmEdit->CmdOuvrir->Click();
    ASSERT_EQ(Memo().GetTextLen(), 33160);
    if (row.typed > 0) Memo().SetText(Memo().Text() + std::string(row.typed, 'y'));
    if (row.command == Command::SaveAs) Queue({Reply::Pick, "autre.pas"}, &boxes);
    QueueKeepingBoxes({{Reply::No}}, boxes, nullptr);
    if (row.command == Command::Save)
      FrmEdit->CmdSauver->Click();
    else
      FrmEdit->MnuEnregSous->Action()->trigger();
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{row.question});
    EXPECT_EQ(ReadFile(unitPath), unit);
    EXPECT_EQ(Doc().DocModified, row.typed > 0);
  }
}

// The real save dialog asks before replacing a file, in French, under its own
// title; Escape and Enter answer "&Non" and the dialog stays open for another
// name; "&Oui" replaces the file.
TEST_F(DocumentTest, RealSaveDialogAsksBeforeReplacingAndStaysOpenOnNo) {
  WriteFile(Path("autre.pas"), "autre");
  Memo().SetText("texte");
  struct Seen {
    QString caption, text, defaultButton;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
  };
  std::vector<Seen> seen;
  std::vector<bool> stayedOpen;
  // Answers the question the next Enter in the name field raises with `key`
  // (or a click on "&Oui"), then tells whether the dialog is still open.
  auto typeAndAnswer = [&](QFileDialog* dialog, const QString& name, std::optional<Qt::Key> key) {
    QLineEdit* edit = TypeName(dialog, name);
    ASSERT_NE(edit, nullptr);
    WhenModal([&, key](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      Seen s{box->windowTitle(), box->text(), box->defaultButton()->text(), {}, box->icon()};
      for (QAbstractButton* b : box->buttons()) s.buttons << b->text();
      seen.push_back(s);
      if (key) {
        QTest::keyClick(box, *key);
        return;
      }
      for (QAbstractButton* b : box->buttons())
        if (b->text() == "&Oui") b->click();
    });
    QTest::keyClick(edit, Qt::Key_Return);
    stayedOpen.push_back(dialog->isVisible());
  };
  WhenFileDialog([&](QFileDialog* dialog) {
    typeAndAnswer(dialog, "autre.pas", Qt::Key_Escape);
    typeAndAnswer(dialog, "autre", Qt::Key_Return);  // the extension comes first
    typeAndAnswer(dialog, "autre.pas", std::nullopt);
  });
  FrmEdit->MnuEnregSous->Action()->trigger();
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.caption, "Enregistrer un fichier...");
    EXPECT_EQ(s.text, "Le fichier autre.pas existe déjà.\nVoulez-vous le remplacer ?");
    EXPECT_EQ(s.icon, QMessageBox::Warning);
    EXPECT_EQ(s.defaultButton, "&Non");
    QStringList buttons = s.buttons;
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Non", "&Oui"}));
  }
  EXPECT_EQ(stayedOpen, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(ReadFile(Path("autre.pas")), "texte");
  EXPECT_EQ(Doc().DocFileName, Path("autre.pas"));
}

// A file whose name is not UTF-8 (unpacked from an old DOS or Windows archive)
// shows decoded as Windows-1252: typed so, "été.pas" opens "\xe9t\xe9.pas",
// the caption shows its name so, and Save and Save As write it by its real
// bytes, creating no file of the UTF-8 name.
TEST_F(DocumentTest, NameThatIsNotUtf8OpensAndSavesByItsRealBytes) {
  const std::string real = Path("\xe9t\xe9.pas");
  WriteFile(real, "ancien");
  TypeIntoTheNextDialog("été.pas");
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(Memo().Text(), "ancien");
  EXPECT_EQ(Doc().DocFileName, real);
  EXPECT_EQ(FrmEdit->Caption(), "Scrivora [\xC3\xA9t\xC3\xA9.pas]");  // été.pas in UTF-8

  Memo().SetText("nouveau");
  FrmEdit->CmdSauver->Click();
  EXPECT_EQ(ReadFile(real), "nouveau");
  Memo().SetText("encore");
  TypeIntoTheNextDialog("été");  // the extension comes first; the document's own file asks nothing
  FrmEdit->MnuEnregSous->Action()->trigger();
  EXPECT_EQ(PendingModalAnswers(), 0);
  EXPECT_EQ(ReadFile(real), "encore");
  EXPECT_EQ(Doc().DocFileName, real);
  // Qt lists no such name: the folder is read as the system holds it.
  EXPECT_EQ(NamesIn(U(dir.path())), std::vector<std::string>{"\xe9t\xe9.pas"});

  // Proposed again by Save As, its name means it, not a file named so in
  // UTF-8 beside it.
  WriteFile(Path("été.pas"), "autre");
  Memo().SetText("enfin");
  WhenModal([](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "été.pas");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  FrmEdit->MnuEnregSous->Action()->trigger();
  EXPECT_EQ(ReadFile(real), "enfin");
  EXPECT_EQ(ReadFile(Path("été.pas")), "autre");
  ::unlink(real.c_str());  // nor does it remove it
}

// The names the list of a file dialog shows, in their order.
QStringList ListedNames(QFileDialog* dialog) {
  auto* list = dialog->findChild<QAbstractItemView*>("listView");
  QStringList names;
  if (!list || !list->model()) return names;
  for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
    names << list->model()->index(row, 0, list->rootIndex()).data().toString();
  return names;
}

// What the list shows once it shows `names` (Qt reads a folder in a thread),
// or after 10 s.
QStringList ListedOnceRead(QFileDialog* dialog, const QStringList& names) {
  (void)QTest::qWaitFor([&] { return ListedNames(dialog) == names; }, 10000);
  return ListedNames(dialog);
}

// The texts of the detail view's columns for the row named `name` (of size
// `size` when given) of the list.
QStringList ListedColumns(QFileDialog* dialog, const QString& name, const QString& size = {}) {
  auto* list = dialog->findChild<QAbstractItemView*>("listView");
  for (int row = 0; list && row < list->model()->rowCount(list->rootIndex()); ++row) {
    const QModelIndex at = list->model()->index(row, 0, list->rootIndex());
    QStringList columns;
    for (int column = 0; column < 4; ++column) columns << at.siblingAtColumn(column).data().toString();
    if (columns[0] == name && (size.isEmpty() || columns[1] == size)) return columns;
  }
  return {};
}

// How a user picks a file in the list.
enum class TPick { kClickAndButton, kDoubleClick, kEnter };

// Picks the row named `name` (of size `size` when given) in the list, as `how`
// says, the mouse and the keys going to the view shown (the detail view, as
// the dialog opens) as a user's do.
void PickListed(QFileDialog* dialog, TPick how, const QString& name, const QString& size = {}) {
  auto* list = dialog->findChild<QAbstractItemView*>(dialog->viewMode() == QFileDialog::Detail ? "treeView" : "listView");
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->isVisible());
  QModelIndex row;
  for (int at = 0; at < list->model()->rowCount(list->rootIndex()) && !row.isValid(); ++at) {
    const QModelIndex index = list->model()->index(at, 0, list->rootIndex());
    if (index.data() == name && (size.isEmpty() || index.siblingAtColumn(1).data() == size)) row = index;
  }
  ASSERT_TRUE(row.isValid()) << name.toStdString() << " is not listed";
  QApplication::setActiveWindow(dialog);
  list->scrollTo(row);
  const QPoint at = list->visualRect(row).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  if (how == TPick::kDoubleClick) {  // the second press of a double click comes as one
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    return;
  }
  if (how == TPick::kEnter) {
    QTest::keyClick(list, Qt::Key_Return);
    return;
  }
  auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  buttons->button(dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save)
      ->click();
}

// A file whose name is not UTF-8 (from an old DOS or Windows archive) is
// listed by the file dialogs, as Windows-1252 shows it, sorted among the
// others, let through by the type filter and the hidden-file rule as they
// are, with their columns; picked there by a click and "Ouvrir", a double
// click or Enter, it opens by its real bytes, while a folder double-clicked
// still opens as Qt opens it. What Open could not read, a folder or a FIFO
// whose name is not UTF-8, is not listed.
TEST_F(DocumentTest, FileWhoseNameIsNotUtf8IsListedAndOpensWhenPicked) {
  const std::string real = Path("\xe9t\xe9.pas");
  WriteFile(real, "latin");
  for (const char* name : {"autre.pas", "zeta.pas", "notes.txt", "\xe9" "crit.txt", ".\xe9t\xe9.pas"})
    WriteFile(Path(name), "x");
  ASSERT_EQ(::mkdir(Path("\xe9" "dossier.pas").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("sous.pas").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(Path("\xe9" "tube.pas").c_str(), 0644), 0);
  const timespec when[2] = {{981173100, 0}, {981173100, 0}};
  for (const char* name : {"\xe9t\xe9.pas", "autre.pas"}) ASSERT_EQ(::utimensat(AT_FDCWD, Path(name).c_str(), when, 0), 0);

  QStringList sources, every, hidden, columns, others;
  QString entered;
  for (const TPick how : {TPick::kClickAndButton, TPick::kDoubleClick, TPick::kEnter}) {
    SCOPED_TRACE(static_cast<int>(how));
    Doc().DocFileName.clear();
    WhenFileDialog([&, how](QFileDialog* dialog) {
      sources = ListedOnceRead(dialog, {"sous.pas", "autre.pas", "été.pas", "zeta.pas"});
      if (how == TPick::kDoubleClick) {
        PickListed(dialog, how, "sous.pas");
        entered = dialog->directory().absolutePath();
        dialog->setDirectory(dir.path());
        ListedOnceRead(dialog, sources);
      }
      if (how == TPick::kClickAndButton) {
        dialog->selectNameFilter(dialog->nameFilters().value(2));  // Tous fichiers
        every = ListedOnceRead(dialog, {"sous.pas", "autre.pas", "écrit.txt", "été.pas", "notes.txt", "zeta.pas"});
        dialog->selectNameFilter(dialog->nameFilters().value(0));
        dialog->setFilter(dialog->filter() | QDir::Hidden);
        hidden = ListedOnceRead(dialog, {"sous.pas", ".été.pas", "autre.pas", "été.pas", "zeta.pas"});
        dialog->setFilter(dialog->filter() & ~QDir::Hidden);
        dialog->setViewMode(QFileDialog::Detail);
        columns = ListedColumns(dialog, "été.pas");
        others = ListedColumns(dialog, "autre.pas");
        dialog->setViewMode(QFileDialog::List);
        ListedOnceRead(dialog, sources);
      }
      PickListed(dialog, how, "été.pas");
    });
    FrmEdit->CmdOuvrir->Click();
    EXPECT_EQ(Memo().Text(), "latin");
    EXPECT_EQ(Doc().DocFileName, real);
  }
  EXPECT_EQ(sources, (QStringList{"sous.pas", "autre.pas", "été.pas", "zeta.pas"}));
  EXPECT_EQ(every, (QStringList{"sous.pas", "autre.pas", "écrit.txt", "été.pas", "notes.txt", "zeta.pas"}));
  EXPECT_EQ(hidden, (QStringList{"sous.pas", ".été.pas", "autre.pas", "été.pas", "zeta.pas"}));
  EXPECT_EQ(entered, dir.path() + "/sous.pas");
  ASSERT_EQ(columns.size(), 4);
  ASSERT_EQ(others.size(), 4);
  EXPECT_EQ(columns[1], "5 octets");
  EXPECT_FALSE(columns[2].isEmpty());
  EXPECT_EQ(columns[2], others[2]);  // of one type, as their names say
  EXPECT_EQ(columns[3], others[3]);  // of one date
}

// Picked in the save dialog, such a file is replaced, after the question, by
// its real bytes: no file of its name in UTF-8 is made beside it. So it is
// when it was selected while the name field kept the focus, which Qt then
// leaves empty: Qt itself would take the name shown, and ask nothing.
TEST_F(DocumentTest, FileWhoseNameIsNotUtf8IsReplacedWhenPickedInTheSaveDialog) {
  const std::string real = Path("\xe9t\xe9.pas");
  WriteFile(real, "ancien");
  for (const bool fieldKeptTheFocus : {false, true}) {
    SCOPED_TRACE(fieldKeptTheFocus);
    const std::string text = fieldKeptTheFocus ? "encore" : "nouveau";
    Memo().SetText(text);
    Doc().DocFileName.clear();
    QString question;
    WhenFileDialog([&](QFileDialog* dialog) {
      ListedOnceRead(dialog, {"été.pas"});
      WhenModal([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        question = message->text();
        for (QAbstractButton* b : message->buttons())
          if (b->text() == "&Oui") b->click();
      });
      if (!fieldKeptTheFocus) {
        PickListed(dialog, TPick::kClickAndButton, "été.pas");
        return;
      }
      QLineEdit* edit = TypeName(dialog, "");
      ASSERT_NE(edit, nullptr);
      auto* list = dialog->findChild<QAbstractItemView*>("listView");
      list->selectionModel()->select(list->model()->index(0, 0, list->rootIndex()),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      EXPECT_EQ(edit->text(), "");
      QTest::keyClick(edit, Qt::Key_Return);
    });
    FrmEdit->MnuEnregSous->Action()->trigger();
    EXPECT_EQ(question, "Le fichier été.pas existe déjà.\nVoulez-vous le remplacer ?");
    EXPECT_EQ(ReadFile(real), text);
    EXPECT_EQ(Doc().DocFileName, real);
  }
  EXPECT_EQ(NamesIn(U(dir.path())), std::vector<std::string>{"\xe9t\xe9.pas"});
}

// Names that show alike: picked in the list, each is its own file; typed, a
// file of that name in UTF-8 wins, and a name that several files show as is
// refused, saying so, the dialog staying open.
TEST_F(DocumentTest, NamesThatShowAlikeArePickedInTheListAndTypedOnlyWhenOneFileIsMeant) {
  WriteFile(Path("\xe9t\xe9.pas"), "latin");       // 5 octets
  WriteFile(Path("\xc3\xa9t\xe9.pas"), "mixte!");  // 6 octets, the first é in UTF-8
  struct Case {
    const char* what;
    std::optional<QString> size;  // picked by its size; typed when none
    const char* utf8;             // the file "été.pas" in UTF-8 holds, when there is one
    const char* opened;           // the text opened, none when refused
  };
  const Case cases[] = {
      {"the first picked", "5 octets", nullptr, "latin"},
      {"the second picked", "6 octets", nullptr, "mixte!"},
      {"typed", std::nullopt, nullptr, nullptr},
      {"typed, beside one in UTF-8", std::nullopt, "en UTF-8", "en UTF-8"},
      {"picked, beside one in UTF-8", "5 octets", "en UTF-8", "latin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.utf8) WriteFile(Path("été.pas"), c.utf8);
    Memo().SetText("");
    Doc().DocModified = false;
    Doc().DocFileName.clear();
    QString refusal;
    WhenFileDialog([&](QFileDialog* dialog) {
      ListedOnceRead(dialog, QStringList(c.utf8 ? 3 : 2, "été.pas"));
      if (c.size) {
        PickListed(dialog, TPick::kDoubleClick, "été.pas", *c.size);
        return;
      }
      // Typed anew over the last file's name, which the field proposes (the
      // test's keys are ASCII: the text goes in as typed text does).
      QLineEdit* edit = TypeName(dialog, "");
      ASSERT_NE(edit, nullptr);
      edit->insert("été.pas");
      if (!c.opened) {
        WhenModal([&](QWidget* box) {
          auto* message = qobject_cast<QMessageBox*>(box);
          ASSERT_NE(message, nullptr);
          refusal = message->text();
          QTest::keyClick(message, Qt::Key_Return);
        });
      }
      QTest::keyClick(edit, Qt::Key_Return);
      if (dialog->isVisible()) dialog->reject();
    });
    FrmEdit->CmdOuvrir->Click();
    EXPECT_EQ(Memo().Text(), c.opened ? c.opened : "");
    EXPECT_EQ(refusal, c.opened ? ""
                                : "Plusieurs fichiers s'affichent sous le nom été.pas : choisissez le vôtre dans la liste.");
  }
}

// A name holding a NUL (pasted) or another control character is refused in
// the dialog, saying why, and the dialog stays open for another name: nothing
// is saved under the part before the NUL.
TEST_F(DocumentTest, NameWithAControlCharacterIsRefusedInTheDialog) {
  Memo().SetText("texte");
  std::vector<QString> seen;
  std::vector<bool> stayedOpen;
  WhenFileDialog([&](QFileDialog* dialog) {
    for (const QString& name : {QString("shown") + QChar(0) + "hidden.pas", QString("a\tb.pas")}) {
      QLineEdit* edit = TypeName(dialog, name);
      ASSERT_NE(edit, nullptr);
      WhenModal([&](QWidget* box) {
        auto* message = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(message, nullptr);
        seen.push_back(message->text());
        QTest::keyClick(message, Qt::Key_Return);
      });
      QTest::keyClick(edit, Qt::Key_Return);
      stayedOpen.push_back(dialog->isVisible());
    }
    dialog->reject();
  });
  FrmEdit->MnuEnregSous->Action()->trigger();
  const QString end = " contient un caractère nul ou de contrôle : choisissez un nom sans ce caractère.";
  EXPECT_EQ(seen, (std::vector<QString>{"Le nom shown?hidden.pas" + end, "Le nom a?b.pas" + end}));
  EXPECT_EQ(stayedOpen, (std::vector<bool>{true, true}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  EXPECT_EQ(Doc().DocFileName, "");
}

// A name typed with double quotes is one file, quotes and all: Qt alone would
// read "notes" out of it and save notes.pas, or open quotes.pas.
TEST_F(DocumentTest, NameWithDoubleQuotesIsTakenAsTyped) {
  WriteFile(Path("notes.pas"), "notes");
  WriteFile(Path("quotes.pas"), "quotes");
  WriteFile(Path("un \"quotes\" essai.pas"), "essai");
  const QString draft = "brouillon \"notes\" copie.pas";
  Memo().SetText("brouillon");
  TypeIntoTheNextDialog(draft);
  FrmEdit->MnuEnregSous->Action()->trigger();
  EXPECT_EQ(Doc().DocFileName, U(dir.path() + "/" + draft));
  EXPECT_EQ(ReadFile(Doc().DocFileName), "brouillon");
  EXPECT_EQ(ReadFile(Path("notes.pas")), "notes");

  TypeIntoTheNextDialog("un \"quotes\" essai.pas");
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(Memo().Text(), "essai");
  EXPECT_EQ(Doc().DocFileName, Path("un \"quotes\" essai.pas"));
}

// The open dialog's name field holds "*.pas" at first, then the last file
// chosen. A pattern confirmed there filters the list and leaves the dialog
// open; a folder clicked in the list opens whatever the field holds.
TEST_F(DocumentTest, OpenDialogNameFieldStartsWithThePatternThenTheLastFile) {
  WriteFile(Path("autre.pas"), "autre");
  ASSERT_TRUE(QDir(dir.path()).mkdir("sous"));
  QString first, second, entered;
  QStringList filtered;
  bool stayedOpen = false;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    first = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    QLineEdit* edit = TypeName(dialog, "*.dpr");
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Return);
    stayedOpen = dialog->isVisible();
    auto* files = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    filtered = files->nameFilters();

    dialog->setDirectory(dir.path());
    auto* list = dialog->findChild<QAbstractItemView*>("listView");
    auto* shown = qobject_cast<QAbstractProxyModel*>(list->model());
    ASSERT_NE(shown, nullptr);
    list->selectionModel()->select(shown->mapFromSource(files->index(dir.path() + "/sous")),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QMetaObject::invokeMethod(dialog, "accept");  // its button, which then reads "Ouvrir"
    entered = dialog->directory().absolutePath();

    TypeName(dialog, dir.path() + "/autre.pas");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(first, "*.pas");
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(filtered, QStringList{"*.dpr"});
  EXPECT_EQ(entered, dir.path() + "/sous");
  EXPECT_EQ(Doc().DocFileName, Path("autre.pas"));

  QString folder;
  PushModalAnswer([&](QDialog& d) {
    auto* dialog = As<QFileDialog>(d);
    if (!dialog) return int(QDialog::Rejected);
    second = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    folder = dialog->directory().absolutePath();
    return int(QDialog::Rejected);
  });
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(second, "autre.pas");
  EXPECT_EQ(folder, dir.path());
}

// A pattern typed with a folder before it, whole or from the folder shown,
// opens that folder and filters it by the pattern alone.
TEST_F(DocumentTest, PatternTypedWithItsFolderOpensThatFolder) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("sous"));
  struct Seen {
    QString folder, field;
    QStringList filters;
    bool open = false;
  };
  std::vector<Seen> seen;
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    for (const QString& typed : {dir.path() + "/*.dpr", QString("sous/*.p?s")}) {
      QLineEdit* edit = TypeName(dialog, typed);
      ASSERT_NE(edit, nullptr);
      QTest::keyClick(edit, Qt::Key_Return);
      auto* files = dialog->findChild<QFileSystemModel*>();
      ASSERT_NE(files, nullptr);
      seen.push_back({dialog->directory().absolutePath(), edit->text(), files->nameFilters(), dialog->isVisible()});
    }
    dialog->reject();
  });
  FrmEdit->CmdOuvrir->Click();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].folder, dir.path());
  EXPECT_EQ(seen[0].field, "*.dpr");
  EXPECT_EQ(seen[0].filters, QStringList{"*.dpr"});
  EXPECT_TRUE(seen[0].open);
  EXPECT_EQ(seen[1].folder, dir.path() + "/sous");
  EXPECT_EQ(seen[1].field, "*.p?s");
  EXPECT_EQ(seen[1].filters, QStringList{"*.p?s"});
  EXPECT_TRUE(seen[1].open);
}

TEST_F(DocumentTest, SessionEndAsksTheCloseQuery) {
  // Without a session manager the request never comes; the close query it runs is this one.
  Memo().SetText("texte");
  AnswerBox(mrCancel);
  EXPECT_FALSE(FrmEdit->CloseQuery());
  AnswerBox(mrNo);
  EXPECT_TRUE(FrmEdit->CloseQuery());
  Doc().DocModified = false;
  EXPECT_TRUE(FrmEdit->CloseQuery());
}

// Another program changes the document's file between its load and a save, or
// it can no longer be examined.
TEST_F(DocumentTest, SaveAsksBeforeWritingOverAnotherProgramsChange) {
  enum class Change { None, Rewrite, NanosecondLater, OtherFileSameSizeAndTime, Delete, LoopOfLinks };
  enum class Asked { No, Changed, CannotTell };
  struct OverwriteRow {
    const char* name;
    bool savedBefore;  // a Save of ours between the load and the change
    Change change;
    Command command;
    std::vector<Reply> replies;  // Yes/No: ConfirmSave's question, then the overwrite question
    Asked asked;
    const char* docFile;  // nullptr: doc.pas is no longer a file
    bool modifiedAfter;
    bool closed = false;
  } rows[] = {
      {"unchanged: no question", false, Change::None, Command::Save, {}, Asked::No, "texte", false},
      {"saved twice: no question", true, Change::None, Command::Save, {}, Asked::No, "texte", false},
      {"rewritten, Oui", false, Change::Rewrite, Command::Save, {{Reply::Yes}}, Asked::Changed, "texte",
       false},
      {"rewritten, Non", false, Change::Rewrite, Command::Save, {{Reply::No}}, Asked::Changed,
       "autre programme", true},
      {"rewritten after our save, Non", true, Change::Rewrite, Command::Save, {{Reply::No}},
       Asked::Changed, "autre programme", true},
      {"only the time, by a nanosecond", false, Change::NanosecondLater, Command::Save, {{Reply::No}},
       Asked::Changed, "texte!", true},
      {"another file of the same size and time", false, Change::OtherFileSameSizeAndTime,
       Command::Save, {{Reply::No}}, Asked::Changed, "TEXTE!", true},
      {"deleted: saved without a question", false, Change::Delete, Command::Save, {}, Asked::No,
       "texte", false},
      {"cannot be examined: asked, Non", false, Change::LoopOfLinks, Command::Save, {{Reply::No}},
       Asked::CannotTell, nullptr, true},
      {"save as another name: no question", false, Change::Rewrite, Command::SaveAs,
       {{Reply::Pick, "neuf.pas"}}, Asked::No, "autre programme", false},
      {"save as the same name, Non: this question alone", false, Change::Rewrite, Command::SaveAs,
       {{Reply::Pick, "doc.pas"}, {Reply::No}}, Asked::Changed, "autre programme", true},
      {"new, Oui then Non: the text stays", false, Change::Rewrite, Command::New,
       {{Reply::Yes}, {Reply::No}}, Asked::Changed, "autre programme", true},
      {"new, Oui then Oui", false, Change::Rewrite, Command::New, {{Reply::Yes}, {Reply::Yes}},
       Asked::Changed, "texte", false},
      {"close, Oui then Non: stays open", false, Change::Rewrite, Command::Close,
       {{Reply::Yes}, {Reply::No}}, Asked::Changed, "autre programme", true},
  };
  for (const OverwriteRow& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    const std::string doc = Path("doc.pas");
    ::unlink(Path("neuf.pas").c_str());
    ::unlink(doc.c_str());
    WriteFile(doc, "texte!");  // as long as the texts the other program writes
    std::vector<std::string> errors;
    Queue({Reply::Pick, "doc.pas"}, &errors);
    FrmEdit->CmdOuvrir->Click();
    ASSERT_EQ(Doc().DocFileName, doc);
    Memo().SetText("texte");
    if (row.savedBefore) FrmEdit->CmdSauver->Click();
    Memo().SetText("texte");
    Doc().DocModified = true;

    struct stat before {};
    ::stat(doc.c_str(), &before);
    switch (row.change) {
      case Change::None: break;
      case Change::Rewrite: WriteFile(doc, "autre programme"); break;
      case Change::NanosecondLater: {
        timespec times[2] = {before.st_atim, before.st_mtim};
        if (++times[1].tv_nsec == 1'000'000'000) times[1] = {times[1].tv_sec + 1, 0};
        ::utimensat(AT_FDCWD, doc.c_str(), times, 0);
        break;
      }
      case Change::OtherFileSameSizeAndTime: {
        WriteFile(Path("autre.tmp"), "TEXTE!");
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ::utimensat(AT_FDCWD, Path("autre.tmp").c_str(), times, 0);
        ::rename(Path("autre.tmp").c_str(), doc.c_str());
        break;
      }
      case Change::Delete: ::unlink(doc.c_str()); break;
      case Change::LoopOfLinks:
        ::unlink(doc.c_str());
        ::symlink("doc.pas", doc.c_str());
        break;
    }

    std::vector<std::string> boxes;
    for (const Reply& r : row.replies) {
      if (r.kind == Reply::Yes || r.kind == Reply::No) {
        PushModalAnswer([&boxes, answer = r.kind == Reply::Yes ? mrYes : mrNo](QDialog& d) {
          auto* box = As<QMessageBox>(d);
          if (!box) return int(QDialog::Rejected);
          boxes.push_back(U(box->text()));
          // The questions that write over the file let Enter and Escape keep it.
          if (boxes.back().find("autre programme") != std::string::npos) {
            EXPECT_EQ(box->defaultButton()->text(), "&Non");
            EXPECT_EQ(box->escapeButton()->text(), "&Non");
          }
          return int(answer);
        });
      } else {
        Queue(r, &errors);
      }
    }
    TFrmEdit& f = *FrmEdit;
    Memo().Editor()->clearFocus();
    switch (row.command) {
      case Command::Save: f.CmdSauver->Click(); break;
      case Command::SaveAs: f.MnuEnregSous->Action()->trigger(); break;
      case Command::New: f.CmdNouveau->Click(); break;
      default: f.Widget()->close(); break;
    }
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(errors, std::vector<std::string>{});
    const std::string changed = "Le fichier " + doc +
                                " a été modifié par un autre programme. Le remplacer par votre texte, ce qui "
                                "effacera les modifications de cet autre programme ?";
    const std::string cannotTell = "Le fichier " + doc +
                                   " ne peut être examiné : un autre programme l'a peut-être modifié. "
                                   "Le remplacer par votre texte, ce qui effacerait ces éventuelles "
                                   "modifications ?";
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), changed), row.asked == Asked::Changed ? 1 : 0);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), cannotTell), row.asked == Asked::CannotTell ? 1 : 0);
    if (row.docFile) {
      EXPECT_EQ(ReadFile(doc), row.docFile);
    } else {
      EXPECT_TRUE(QFileInfo(Q(doc)).isSymLink());
    }
    EXPECT_EQ(Doc().DocModified, row.modifiedAfter);
    EXPECT_EQ(!f.Showing(), row.closed);
    if (row.command == Command::New && row.modifiedAfter) {
      EXPECT_EQ(Memo().Text(), "texte");
      EXPECT_EQ(Doc().DocFileName, doc);
    }
    if (row.command != Command::Close) {
      EXPECT_TRUE(Memo().Focused());
    }
  }
}

// Save As onto a file that exists asks first, in the dialog, unless it is the
// document's own file: that one is rewritten as Save does.
TEST_F(DocumentTest, SaveAsAsksBeforeReplacingAnotherFile) {
  struct Row {
    const char* name;
    bool named;           // the document is doc.pas
    const char* picked;
    std::vector<Reply> answers;  // to the dialog's question
    const char* docName;         // afterwards, "" untitled
    const char* autre;           // content of autre.pas afterwards
    const char* docFile;         // content of doc.pas afterwards
    bool modifiedAfter;
  } rows[] = {
      {"untitled onto another file, Oui", false, "autre.pas", {{Reply::Yes}}, "autre.pas", "texte",
       "ancien", false},
      {"untitled onto another file, Non", false, "autre.pas", {{Reply::No}}, "", "autre", "ancien", true},
      {"named onto another file, Non", true, "autre.pas", {{Reply::No}}, "doc.pas", "autre", "ancien",
       true},
      {"named onto another file, Oui: this question alone", true, "autre.pas", {{Reply::Yes}}, "autre.pas",
       "texte", "ancien", false},
      {"named onto its own file: no question", true, "doc.pas", {}, "doc.pas", "autre", "texte", false},
      {"a new name: no question", true, "neuf.pas", {}, "neuf.pas", "autre", "ancien", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    ::unlink(Path("neuf.pas").c_str());
    WriteFile(Path("doc.pas"), "ancien");
    WriteFile(Path("autre.pas"), "autre");
    std::vector<std::string> errors;
    if (row.named) {
      Queue({Reply::Pick, "doc.pas"}, &errors);
      FrmEdit->CmdOuvrir->Click();
    }
    Memo().SetText("texte");
    Queue({Reply::Pick, row.picked}, &errors);
    SeenBox seen;
    for (const Reply& r : row.answers)
      PushModalAnswer([&seen, answer = r.kind == Reply::Yes ? mrYes : mrNo](QDialog& d) {
        auto* box = As<QMessageBox>(d);
        if (!box) return int(QDialog::Rejected);
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        ++seen.count;
        EXPECT_EQ(box->defaultButton()->text(), "&Non");
        EXPECT_EQ(box->escapeButton()->text(), "&Non");
        return int(answer);
      });
    FrmEdit->MnuEnregSous->Action()->trigger();
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(seen.count, static_cast<int>(row.answers.size()));
    if (seen.count > 0) {
      EXPECT_EQ(seen.caption, "Enregistrer un fichier...");
      EXPECT_EQ(seen.icon, QMessageBox::Warning);
      EXPECT_EQ(U(seen.text), "Le fichier autre.pas existe déjà.\nVoulez-vous le remplacer ?");
    }
    EXPECT_EQ(Doc().DocFileName, Path(row.docName));
    EXPECT_EQ(ReadFile(Path("autre.pas")), row.autre);
    EXPECT_EQ(ReadFile(Path("doc.pas")), row.docFile);
    EXPECT_EQ(Doc().DocModified, row.modifiedAfter);
  }
}

// Reopening the file just saved shows the text as it was: the caret, the
// selection and the scrolled position stay where the user left them, and the
// document is unmodified.
TEST_F(DocumentTest, ReopeningTheFileJustSavedKeepsTheCaretAndSelection) {
  WriteFile(Path("doc.pas"), "ancien");
  std::vector<std::string> errors;
  Queue({Reply::Pick, "doc.pas"}, &errors);
  FrmEdit->CmdOuvrir->Click();
  std::string text;
  for (int line = 0; line < 300; ++line) text += "ligne " + std::to_string(line) + "\r\n";
  Memo().SetText(text);
  FrmEdit->CmdSauver->Click();
  Memo().SetSelStart(2000);
  Memo().SetSelLength(9);
  QScrollBar* scroll = Memo().Editor()->verticalScrollBar();
  scroll->setValue(scroll->maximum() / 2);
  const int scrolled = scroll->value();
  ASSERT_GT(scrolled, 0);

  Queue({Reply::Pick, "doc.pas"}, &errors);
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(PendingModalAnswers(), 0);
  EXPECT_EQ(Memo().Text(), text);
  EXPECT_EQ(Memo().SelStart(), 2000);
  EXPECT_EQ(Memo().SelLength(), 9);
  EXPECT_EQ(scroll->value(), scrolled);
  EXPECT_FALSE(Doc().DocModified);
}

// A name longer than the file system takes names no file: Save As does not
// claim that it exists, and the save says it cannot create it.
TEST_F(DocumentTest, SaveAsUnderANameTooLongForTheDiskAsksNothingAndFails) {
  const std::string name = std::string(300, 'n') + ".pas";
  Memo().SetText("texte");
  std::vector<std::string> boxes;
  Queue({Reply::Pick, name}, &boxes);
  Queue({Reply::Error}, &boxes);
  FrmEdit->MnuEnregSous->Action()->trigger();
  EXPECT_EQ(PendingModalAnswers(), 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"Ne peut créer le fichier " + Path(name) + "."});
  EXPECT_EQ(Doc().DocFileName, "");
  EXPECT_TRUE(Doc().DocModified);
}

// A save past the file size limit (ulimit -f) fails as a full disk does: the
// program, its text and the old file survive, and nothing is left behind.
TEST_F(DocumentTest, SavePastTheFileSizeLimitReportsAFullDisk) {
  WriteFile(Path("doc.pas"), "ancien");
  Doc().DocFileName = Path("doc.pas");
  Memo().SetText(std::string(30000, 't'));
  const std::string expected =
      "Ne peut écrire le fichier " + Path("doc.pas") + " : espace disque insuffisant.";
  ReportFromChild([&](std::string&) {
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::vector<std::string> errors;
    Queue({Reply::Error, ""}, &errors);
    FrmEdit->CmdSauver->Click();
    EXPECT_EQ(errors, std::vector<std::string>{expected});
    EXPECT_TRUE(Doc().DocModified);
  });
  EXPECT_EQ(ReadFile(Path("doc.pas")), "ancien");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"doc.pas"});
}

// A save killed while it rewrote a file in place leaves its old content in a
// copy beside it. No save touches the copy; every opening of the file tells of
// it, before whatever else the opening says, and the user keeps it ("&Non", the
// default) or lets it go.
TEST_F(DocumentTest, OpenTellsOfTheCopiesAKilledSaveLeft) {
  const std::string doc = Path("doc.pas");
  const std::string copy = Path("doc.pas.scrivora-copie");
  WriteFile(doc, "nouveau, puis des z\xE9ros");
  ASSERT_EQ(::link(doc.c_str(), Path("lien.pas").c_str()), 0);  // saved in place
  WriteFile(copy, "ancien");
  const std::string question = "L'ancien contenu de " + doc +
                               ", laissé par un enregistrement interrompu, est conservé dans " + copy +
                               ". Le fichier est peut-être incomplet : la copie contient le texte entier tel "
                               "qu'il était avant cet enregistrement. Supprimer cette copie ?";
  std::vector<std::string> boxes;
  auto answer = [&boxes](TModalResult result) {
    PushModalAnswer([&boxes, result](QDialog& d) {
      auto* box = As<QMessageBox>(d);
      if (!box) return int(QDialog::Rejected);
      boxes.push_back(U(box->text()));
      EXPECT_EQ(box->windowTitle(), "Avertissement");
      EXPECT_EQ(box->defaultButton()->text(), "&Non");
      EXPECT_EQ(box->escapeButton()->text(), "&Non");
      return int(result);
    });
  };
  // Opens doc.pas, answering the question with `result` when there is one.
  auto open = [&](std::optional<TModalResult> result) {
    std::vector<std::string> errors;
    Queue({Reply::Pick, "doc.pas"}, &errors);
    if (result) answer(*result);
    FrmEdit->CmdOuvrir->Click();
  };

  open(mrNo);  // kept
  EXPECT_EQ(boxes, std::vector<std::string>{question});
  EXPECT_EQ(Doc().DocFileName, doc);
  EXPECT_FALSE(Doc().DocModified);
  EXPECT_TRUE(Memo().Focused());

  Memo().SetText("encore plus nouveau");
  FrmEdit->CmdSauver->Click();
  EXPECT_EQ(ReadFile(Path("lien.pas")), "encore plus nouveau");
  EXPECT_EQ(ReadFile(copy), "ancien");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);

  boxes.clear();
  open(mrYes);  // let go
  EXPECT_EQ(boxes, std::vector<std::string>{question});
  EXPECT_FALSE(QFileInfo::exists(Q(copy)));

  boxes.clear();
  open(std::nullopt);
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(Memo().Text(), "encore plus nouveau");
}

// A mixed file may be too long to open: the copies are told of all the same, first.
TEST_F(DocumentTest, CopiesAreToldOfBeforeALoadThatFails) {
  const std::string doc = Path("doc.pas");
  WriteFile(doc, std::string(40000, 'm'));
  WriteFile(doc + ".scrivora-copie", "ancien");
  WriteFile(doc + ".scrivora-copie-2", "plus ancien");
  WriteFile(doc + ".scrivora-copie-x", "pas une copie");
  std::vector<std::string> boxes;
  // The copies question and the load's error, in the order they come.
  QueueKeepingBoxes({{Reply::Pick, "doc.pas"}, {Reply::No}, {Reply::Error}}, boxes, &boxes);
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(boxes, (std::vector<std::string>{
                       "Les anciens contenus de " + doc +
                           ", laissés par des enregistrements interrompus, sont conservés dans " + doc +
                           ".scrivora-copie et " + doc + ".scrivora-copie-2." + kEachCopyWhole +
                           " Supprimer ces copies ?",
                       "Le texte est supérieur à 32 K."}));
  EXPECT_EQ(ReadFile(doc + ".scrivora-copie-2"), "plus ancien");

  // Past five copies, the others are counted, grouped by thousands as the
  // program's other counts are.
  const std::pair<int, std::string> counts[] = {
      {6, " et 1 autre copie."}, {7, " et 2 autres copies."}, {1005, " et 1\u00A0000 autres copies."}};
  int made = 2;
  for (const auto& [copies, end] : counts) {
    SCOPED_TRACE(copies);
    for (; made < copies; ++made) WriteFile(doc + ".scrivora-copie-" + std::to_string(made + 1), "ancien");
    boxes.clear();
    // The copies question and the load's error, in the order they come.
    QueueKeepingBoxes({{Reply::Pick, "doc.pas"}, {Reply::No}, {Reply::Error}}, boxes, &boxes);
    FrmEdit->CmdOuvrir->Click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find(doc + ".scrivora-copie-5" + end + kEachCopyWhole + " Supprimer ces copies ?"),
              std::string::npos)
        << boxes[0];
    EXPECT_EQ(boxes[0].find("copie-6"), std::string::npos) << boxes[0];
  }
}

// Each copy is compared with the file it was left beside: one alike shows the
// file whole, that copy a duplicate; with none alike the file may be cut, and
// each copy holds the whole text as it was before the save that left it.
TEST_F(DocumentTest, OpenSaysWhetherTheFileIsWholeByItsCopies) {
  const std::string doc = Path("doc.pas");
  const std::string copy1 = doc + ".scrivora-copie", copy2 = copy1 + "-2", copy3 = copy1 + "-3";
  const std::string whole = " le texte entier tel qu'il était avant ";
  struct Row {
    const char* name;
    std::vector<std::string> copies;  // their contents; the file holds "texte"
    std::string told;                 // between the copies' names and the question
  } rows[] = {
      {"one, alike", {"texte"}, " Le fichier lui est identique : il est complet, et la copie n'en est qu'un double."},
      {"one, alike but for its last byte", {"textf"},
       " Le fichier est peut-être incomplet : la copie contient" + whole + "cet enregistrement."},
      {"two, both alike", {"texte", "texte"},
       " Le fichier est identique à chacune : il est complet, et ces copies n'en sont que des doubles."},
      {"two, neither alike", {"text", "texte!"}, kEachCopyWhole},
      {"two, the second alike", {"autre", "texte"},
       " Le fichier est identique à " + copy2 +
           " : il est complet, et cette copie n'en est qu'un double ; l'autre contient" + whole +
           "l'enregistrement qui l'a laissée."},
      {"three, the first alike", {"texte", "autre", "ancien"},
       " Le fichier est identique à " + copy1 +
           " : il est complet, et cette copie n'en est qu'un double ; chacune des autres contient" + whole +
           "l'enregistrement qui l'a laissée."},
      {"three, two alike", {"texte", "autre", "texte"},
       " Le fichier est identique à " + copy1 + " et " + copy3 +
           " : il est complet, et ces copies n'en sont que des doubles ; l'autre contient" + whole +
           "l'enregistrement qui l'a laissée."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    for (const std::string& name : {copy1, copy2, copy3}) ::unlink(name.c_str());
    WriteFile(doc, "texte");
    std::vector<std::string> names;
    for (size_t i = 0; i < row.copies.size(); ++i) {
      names.push_back(i == 0 ? copy1 : copy1 + "-" + std::to_string(i + 1));
      WriteFile(names.back(), row.copies[i]);
    }
    const bool one = names.size() == 1;
    const std::string listed =
        one ? names[0] : names.size() == 2 ? names[0] + " et " + names[1] : names[0] + ", " + names[1] + " et " + names[2];
    const std::string expected =
        (one ? "L'ancien contenu de " + doc + ", laissé par un enregistrement interrompu, est conservé dans "
             : "Les anciens contenus de " + doc + ", laissés par des enregistrements interrompus, sont conservés dans ") +
        listed + "." + row.told + (one ? " Supprimer cette copie ?" : " Supprimer ces copies ?");
    std::vector<std::string> boxes;
    QueueKeepingBoxes({{Reply::Pick, "doc.pas"}, {Reply::No}}, boxes, nullptr,
                      [](QMessageBox& box) { EXPECT_EQ(box.defaultButton()->text(), "&Non"); });
    FrmEdit->CmdOuvrir->Click();
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{expected});
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(ReadFile(names[i]), row.copies[i]);
  }
}

// Only what interrupted saves of the file left is told of as its copies:
// regular files named after it in the series, ".scrivora-copie", "-2", "-3"...
// "-10" and on, in that order. Names alike, another file's copies, a folder or
// a pipe under a copy's name are not, and "&Oui" lets go of the copies alone.
TEST_F(DocumentTest, OnlyTheFilesCopiesAreToldOfAndLetGo) {
  enum class Kind { File, Folder, Fifo };
  const struct Entry {
    std::string name;
    Kind kind;
    bool copy;
  } entries[] = {
      {"doc.pas.scrivora-copie", Kind::File, true},
      {"doc.pas.scrivora-copie-2", Kind::File, true},
      {"doc.pas.scrivora-copie-10", Kind::File, true},
      {"doc.pas.scrivora-copie-11", Kind::File, true},
      {"doc.pas-2", Kind::File, false},
      {"doc-3", Kind::File, false},
      {"doc.pas.scrivora-copie-1", Kind::File, false},
      {"doc.pas.scrivora-copie-02", Kind::File, false},
      {"doc.pas.scrivora-copie-x", Kind::File, false},
      {"doc.pas.scrivora-copie-", Kind::File, false},
      {"autre.pas.scrivora-copie", Kind::File, false},
      {"doc.pas.scrivora-copie-3", Kind::Folder, false},
      {"doc.pas.scrivora-copie-4", Kind::Fifo, false},
  };
  const std::string doc = Path("doc.pas");
  WriteFile(doc, "mélangé");
  WriteFile(Path("autre.pas"), "autre");
  std::vector<std::string> copies;
  for (const Entry& e : entries) {
    switch (e.kind) {
      case Kind::File: WriteFile(Path(e.name), "ancien"); break;
      case Kind::Folder: ASSERT_TRUE(QDir(dir.path()).mkdir(Q(e.name))); break;
      case Kind::Fifo: ASSERT_EQ(::mkfifo(Path(e.name).c_str(), 0644), 0); break;
    }
    if (e.copy) copies.push_back(Path(e.name));
  }
  std::vector<std::string> boxes;
  QueueKeepingBoxes({{Reply::Pick, "doc.pas"}, {Reply::Yes}}, boxes, nullptr);
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(PendingModalAnswers(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  std::vector<std::string> named = PathsNamedIn(boxes[0], U(dir.path()));
  std::erase(named, doc);
  EXPECT_EQ(named, copies) << boxes[0];
  for (const Entry& e : entries) {
    EXPECT_EQ(QFileInfo::exists(Q(Path(e.name))), !e.copy) << e.name;
  }
  EXPECT_EQ(Doc().DocFileName, doc);

  // Nothing left to tell of: the next opening asks nothing.
  boxes.clear();
  QueueKeepingBoxes({{Reply::Pick, "doc.pas"}}, boxes, nullptr);
  FrmEdit->CmdOuvrir->Click();
  EXPECT_EQ(PendingModalAnswers(), 0);
  EXPECT_EQ(boxes, std::vector<std::string>{});
}

// Another instance saves the same file and is held, alive, at a known point:
// with the copy of the old content beside the file, rewriting it in place, or
// with its new content complete, about to replace the file. This instance
// opens the file, lets go of an interrupted save's copy, and saves: the live
// save's copy is not told of nor let go, its names are not taken, and both
// saves end whole, the later one's text in the file, nothing left beside it.
TEST_F(DocumentTest, ASaveLiveInAnotherInstanceIsLeftToFinish) {
  const struct Row {
    const char* name;
    const char* folder;
    bool hardLinked;  // rewritten in place
    const char* point;
  } rows[] = {
      {"rewriting in place, its copy made", "en-place", true, "overwrite"},
      {"replacing the file, its new content complete", "remplacement", false, "replace"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    SetUp();
    ASSERT_TRUE(QDir(dir.path()).mkdir(row.folder));
    const std::string folder = Path(row.folder), doc = folder + "/doc.pas", dead = doc + ".scrivora-copie";
    WriteFile(doc, "ancien contenu");
    if (row.hardLinked) {
      ASSERT_EQ(::link(doc.c_str(), (folder + "/lien.pas").c_str()), 0);
    }
    WriteFile(dead, "plus ancien");  // left by a save killed before

    LiveSave other(doc, "l'autre", row.point);  // shorter: what it reserves adds no byte
    ASSERT_TRUE(other.Held()) << "the other instance's save was not held";
    std::map<std::string, std::string> others = Entries(folder);  // its names among them
    for (const char* name : {"doc.pas", "lien.pas", "doc.pas.scrivora-copie"}) others.erase(name);

    std::vector<std::string> boxes;
    QueueKeepingBoxes({{Reply::Pick, std::string(row.folder) + "/doc.pas"}, {Reply::Yes}}, boxes, nullptr);
    FrmEdit->CmdOuvrir->Click();
    EXPECT_EQ(PendingModalAnswers(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    std::vector<std::string> named = PathsNamedIn(boxes[0], folder);
    std::erase(named, doc);
    EXPECT_EQ(named, std::vector<std::string>{dead}) << boxes[0];
    EXPECT_FALSE(QFileInfo::exists(Q(dead)));
    EXPECT_EQ(Memo().Text(), "ancien contenu");

    Memo().SetText("celui-ci");
    FrmEdit->CmdSauver->Click();
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_FALSE(Doc().DocModified);
    EXPECT_EQ(ReadFile(doc), "celui-ci");
    std::map<std::string, std::string> after = Entries(folder);
    for (const char* name : {"doc.pas", "lien.pas"}) after.erase(name);
    EXPECT_EQ(after, others) << "the other instance's names changed";

    EXPECT_EQ(other.Finish(), "");
    EXPECT_EQ(ReadFile(doc), "l'autre");
    std::map<std::string, std::string> left = Entries(folder);
    std::map<std::string, std::string> expected{{"doc.pas", "l'autre"}};
    if (row.hardLinked) expected["lien.pas"] = "l'autre";
    EXPECT_EQ(left, expected);
  }
}

// Copies the user may not remove (another user's in a shared folder, or in a
// folder the user may not write to) are told of, never offered for removal:
// the removal could but fail. The opening runs in a child that is nobody.
TEST_F(DocumentTest, CopiesTheUserMayNotRemoveAreOnlyToldOf) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become nobody";
  constexpr uid_t kNobody = 65534;
  struct Row {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    std::vector<uid_t> copyOwners;  // of doc.pas.scrivora-copie, then -2...
    std::string box;                // buttons, then the text, "$" for the folder
    std::vector<bool> left;         // each copy there afterwards
    std::string copyText = "ancien";  // of every copy
    mode_t copyMode = 0644;
  } rows[] = {
      // Alike, but that cannot be seen: the file may as well be incomplete.
      {"shared folder, another user's copy the user may not read", 01777, 0, {0},
       "&OK|L'ancien contenu de $doc.pas, laissé par un enregistrement interrompu, est conservé dans "
       "$doc.pas.scrivora-copie." + kOneCopyWhole + " Vous ne pouvez pas la supprimer.",
       {true}, "mélangé", 0600},
      {"shared folder, another user's copy", 01777, 0, {0},
       "&OK|L'ancien contenu de $doc.pas, laissé par un enregistrement interrompu, est conservé dans "
       "$doc.pas.scrivora-copie." + kOneCopyWhole + " Vous ne pouvez pas la supprimer.",
       {true}},
      {"folder the user may not write to", 0755, 0, {kNobody, 0},
       "&OK|Les anciens contenus de $doc.pas, laissés par des enregistrements interrompus, sont conservés "
       "dans $doc.pas.scrivora-copie et $doc.pas.scrivora-copie-2." + kEachCopyWhole +
           " Vous ne pouvez pas les supprimer.",
       {true, true}},
      {"shared folder, the user's copy and another's", 01777, 0, {kNobody, 0},
       "&Oui &Non|Les anciens contenus de $doc.pas, laissés par des enregistrements interrompus, sont "
       "conservés dans $doc.pas.scrivora-copie et $doc.pas.scrivora-copie-2." + kEachCopyWhole +
           " Vous ne pouvez pas supprimer $doc.pas.scrivora-copie-2. Supprimer l'autre copie ?",
       {false, true}},
      {"shared folder of the user's own, another user's copy", 01777, kNobody, {0},
       "&Oui &Non|L'ancien contenu de $doc.pas, laissé par un enregistrement interrompu, est conservé dans "
       "$doc.pas.scrivora-copie." + kOneCopyWhole + " Supprimer cette copie ?",
       {false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir shared;
    const std::string folder = U(shared.path()) + "/";
    WriteFile(folder + "doc.pas", "mélangé");
    ::chmod((folder + "doc.pas").c_str(), 0644);
    std::vector<std::string> copies;
    for (size_t i = 0; i < row.copyOwners.size(); ++i) {
      copies.push_back(folder + "doc.pas.scrivora-copie" + (i ? "-" + std::to_string(i + 1) : ""));
      WriteFile(copies.back(), row.copyText);
      ASSERT_EQ(::chown(copies.back().c_str(), row.copyOwners[i], row.copyOwners[i]), 0);
      ASSERT_EQ(::chmod(copies.back().c_str(), row.copyMode), 0);
    }
    ASSERT_EQ(::chown(folder.c_str(), row.folderOwner, row.folderOwner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), row.folderMode), 0);

    // The child answers "&Oui" where it is asked and reports what it saw.
    const std::string report = ReportFromChild([&](std::string& report) {
      ASSERT_TRUE(BecomeNobody()) << "cannot become nobody";
      PushModalAnswer([&](QDialog& d) {
        auto* dialog = As<QFileDialog>(d);
        if (!dialog) return int(QDialog::Rejected);
        dialog->selectFile(Q(folder + "doc.pas"));
        return int(QDialog::Accepted);
      });
      PushModalAnswer([&](QDialog& d) {
        auto* box = As<QMessageBox>(d);
        if (!box) return int(QDialog::Rejected);
        QStringList buttons;
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        report += U(buttons.join(' ')) + "|" + U(box->text());
        return int(buttons.size() == 1 ? mrOk : mrYes);
      });
      FrmEdit->CmdOuvrir->Click();
      EXPECT_EQ(PendingModalAnswers(), 0);
      EXPECT_EQ(Doc().DocFileName, folder + "doc.pas");
    });

    std::string expected = row.box;
    for (size_t at; (at = expected.find('$')) != std::string::npos;) expected.replace(at, 1, folder);
    EXPECT_EQ(report, expected);
    for (size_t i = 0; i < copies.size(); ++i) {
      EXPECT_EQ(QFileInfo::exists(Q(copies[i])), row.left[i]) << copies[i];
    }
    ::chmod(folder.c_str(), 0700);
  }
}

// A kill, a reopen, a save, a reopen, again and again: every whole version the
// user was told of still exists, unless the user let it go.
TEST_F(DocumentTest, TheCopiesTheUserWasToldOfOutliveLaterSaves) {
  std::string textA(20000, '\0'), textB(24000, '\0');
  for (size_t i = 0; i < textA.size(); ++i) textA[i] = static_cast<char>('a' + i % 26);
  for (size_t i = 0; i < textB.size(); ++i) textB[i] = static_cast<char>('A' + i % 23);
  WriteFile(Path("a"), textA);
  WriteFile(Path("b"), textB);
  const std::string doc = Path("doc.pas");
  WriteFile(doc, textB);
  ASSERT_EQ(::link(doc.c_str(), Path("lien.pas").c_str()), 0);  // saved in place

  std::map<std::string, std::string> told;  // copy -> the version it held when told of
  std::set<std::string> letGo;
  TRandomCases random;  // the pauses before the kills
  int tellings = 0;
  for (int round = 0; round < 30 && !HasFailure(); ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(ready[1], STDOUT_FILENO);
      ::execl(SCRIVORA_SAVE_LOOP, SCRIVORA_SAVE_LOOP, doc.c_str(), Path("a").c_str(), Path("b").c_str(),
              nullptr);
      ::_exit(127);
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the saving process did not start";
    ::close(ready[0]);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random.Engine()));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    // Reopen: keep the copies told of on even rounds, let them go on odd ones.
    const bool keep = round % 2 == 0;
    const std::vector<std::string> copies = LeftoverCopiesOf(doc);
    PushModalAnswer([&](QDialog& d) {  // the open dialog
      auto* dialog = As<QFileDialog>(d);
      if (!dialog) return int(QDialog::Rejected);
      dialog->selectFile(Q(doc));
      return int(QDialog::Accepted);
    });
    if (!copies.empty()) {
      ++tellings;
      PushModalAnswer([&, copies, keep](QDialog& d) {
        const std::string text = BoxText(d);
        for (const std::string& copy : copies) {
          EXPECT_NE(text.find(copy), std::string::npos) << copy << " untold";
          if (keep) {
            told[copy] = ReadFile(copy);
          } else {
            letGo.insert(copy);
            told.erase(copy);
          }
        }
        return int(keep ? mrNo : mrYes);
      });
    }
    // A save cut short may have left NUL bytes in the file, which the opening
    // tells of and the save then asks before erasing.
    const bool holdsNul = ReadFile(doc).find('\0') != std::string::npos;
    if (holdsNul) {
      PushModalAnswer([](QDialog& d) {
        EXPECT_NE(BoxText(d).find("octet nul"), std::string::npos);
        return int(mrOk);
      });
    }
    FrmEdit->CmdOuvrir->Click();
    ASSERT_EQ(PendingModalAnswers(), 0);
    // A save, then the next round reopens.
    if (holdsNul) {
      PushModalAnswer([](QDialog& d) {
        EXPECT_NE(BoxText(d).find("octet nul"), std::string::npos);
        return int(mrYes);
      });
    }
    Memo().SetText(round % 3 ? "version " + std::to_string(round) : "");
    FrmEdit->CmdSauver->Click();
    ASSERT_EQ(PendingModalAnswers(), 0);
    for (const auto& [copy, version] : told) {
      EXPECT_EQ(ReadFile(copy), version) << copy;
    }
    for (const std::string& copy : letGo) {
      EXPECT_FALSE(QFileInfo::exists(Q(copy)) && !told.count(copy)) << copy << " came back";
    }
  }
  std::cout << tellings << " openings told of copies; " << told.size() << " kept, " << letGo.size()
            << " let go\n";
}

// The real question box: Enter and Escape answer "&Non", so the other program's
// change stays.
TEST_F(DocumentTest, RealOverwriteQuestionAnswersEnterAndEscapeWithNo) {
  WriteFile(Path("doc.pas"), "ancien");
  std::vector<std::string> errors;
  Queue({Reply::Pick, "doc.pas"}, &errors);
  FrmEdit->CmdOuvrir->Click();
  Memo().SetText("texte");
  WriteFile(Path("doc.pas"), "autre programme");
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    QString caption, text;
    QStringList buttons;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      caption = box->windowTitle();
      text = box->text();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      QTest::keyClick(box, key);
    });
    FrmEdit->CmdSauver->Click();
    EXPECT_EQ(caption, "Confirmation");
    EXPECT_EQ(U(text), "Le fichier " + Path("doc.pas") +
                           " a été modifié par un autre programme. Le remplacer par votre texte, ce qui "
                           "effacera les modifications de cet autre programme ?");
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"&Non", "&Oui"}));
    EXPECT_EQ(ReadFile(Path("doc.pas")), "autre programme");
    EXPECT_TRUE(Doc().DocModified);
  }
}
