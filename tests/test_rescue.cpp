// The text that an end without a question would lose: the file that keeps it,
// where it goes, and the next opening of the document telling of it.
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>

#include "EditFixture.h"
#include "edit/Rescue.h"
#include "platform/core/Error.h"
#include "textfile/Rescue.h"

using namespace platform;

namespace {

// Standard error, as this process writes it while one lives.
class TStandardErrorCapture {
 public:
  explicit TStandardErrorCapture(const std::string& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~TStandardErrorCapture() { Restore(); }
  std::string Text() {
    Restore();
    return ReadFile(file_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  std::string file_;
  int saved_ = -1;
};

// The user's home for a test: HOME points at a folder of the test.
class THomeScope {
 public:
  explicit THomeScope(const QString& home) : saved_(qgetenv("HOME")), savedConfig_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("HOME", home.toUtf8());
    qunsetenv("XDG_CONFIG_HOME");  // no user-dirs.dirs: Documents is HOME/Documents
  }
  ~THomeScope() {
    qputenv("HOME", saved_);
    if (savedConfig_.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", savedConfig_);
  }

 private:
  QByteArray saved_, savedConfig_;
};

// The names in `folder` that end like a rescue, by their bytes: Qt lists no
// name that is not UTF-8.
std::vector<std::string> RescuesIn(const std::string& folder) {
  const std::string end = ".scrivora-secours";
  std::vector<std::string> names = NamesIn(folder);
  std::erase_if(names, [&](const std::string& name) { return name.size() <= end.size() || !name.ends_with(end); });
  return names;
}

// A name of `n` bytes ending in `end`.
std::string LongName(size_t n, char end) { return std::string(n - 1, 'n') + end; }

}  // namespace

// A rescue takes the first name of its series that nothing has: a file or a
// link under a name is never written over nor followed (a link another user
// planted would lead the rescue onto a file of ours).
TEST(RescueFile, TakesTheFirstFreeNameOfItsSeries) {
  struct Case {
    const char* name;
    std::vector<std::string> taken;  // series names there before, as "file" or "link"
    std::string expected;            // the name the rescue takes
  };
  const Case cases[] = {
      {"nothing there", {}, "doc.pas.scrivora-secours"},
      {"a file under the first name", {"file"}, "doc.pas.scrivora-secours-2"},
      {"a link to nowhere under the first name", {"link"}, "doc.pas.scrivora-secours-2"},
      {"the first two taken", {"file", "link"}, "doc.pas.scrivora-secours-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    const std::string victim = folder + "victime";
    for (size_t i = 0; i < c.taken.size(); ++i) {
      const std::string name =
          folder + "doc.pas.scrivora-secours" + (i == 0 ? std::string() : "-" + std::to_string(i + 1));
      if (c.taken[i] == "file") WriteFile(name, "autre");
      else ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
    }
    const std::string rescue = WriteRescueFile({{folder, "doc.pas"}}, "t\xE9xte\r\n");
    EXPECT_EQ(rescue, folder + c.expected);
    EXPECT_EQ(ReadFile(rescue), "t\xE9xte\r\n");
    struct stat status {};
    ASSERT_EQ(::lstat(rescue.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the text is the user's alone";
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(victim)));
    if (!c.taken.empty() && c.taken[0] == "file") {
      EXPECT_EQ(ReadFile(folder + "doc.pas.scrivora-secours"), "autre");
    }
  }
}

// A place that does not take the rescue (here a folder that is not there)
// passes it on to the next; when none takes it, the failure names the first.
TEST(RescueFile, GoesToTheNextPlaceWhenOneRefuses) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  const std::string missing = folder + "absent/";
  EXPECT_EQ(WriteRescueFile({{missing, "doc.pas"}, {folder, "doc.pas"}}, "x"), folder + "doc.pas.scrivora-secours");
  try {
    WriteRescueFile({{missing, "doc.pas"}, {folder + "autre/", "doc.pas"}}, "x");
    ADD_FAILURE() << "no place took it, yet no failure";
  } catch (const EError& failure) {
    EXPECT_EQ(std::string(failure.what()), "Ne peut créer le fichier " + missing + "doc.pas.scrivora-secours");
  }
}

// The rescues of a file are found again by its name: in the order of their
// series, regular files of this user only, and each document its own series
// even where names too long for the suffix are cut.
TEST(RescueFile, RescuesOfAFileAreItsOwnInTheirOrder) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  const std::string doc = folder + "doc.pas";
  for (const char* end : {"", "-2", "-10", "-x", "-"}) WriteFile(doc + ".scrivora-secours" + end, "r");
  WriteFile(folder + "doc.pas2.scrivora-secours", "r");
  ASSERT_EQ(::symlink((doc + ".scrivora-secours").c_str(), (doc + ".scrivora-secours-3").c_str()), 0);
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(doc + ".scrivora-secours-4")));
  if (::geteuid() == 0) {
    WriteFile(doc + ".scrivora-secours-5", "planted");
    ASSERT_EQ(::chown((doc + ".scrivora-secours-5").c_str(), 65534, 65534), 0);
  }
  EXPECT_EQ(RescuesOf(doc), (std::vector<std::string>{doc + ".scrivora-secours", doc + ".scrivora-secours-2",
                                                      doc + ".scrivora-secours-10"}));

  const std::string longA = folder + LongName(250, 'a'), longB = folder + LongName(250, 'b');
  const std::string rescueA = WriteRescueFile({{folder, LongName(250, 'a')}}, "a");
  EXPECT_LE(rescueA.size() - folder.size(), 255u);
  EXPECT_EQ(RescuesOf(longA), std::vector<std::string>{rescueA});
  EXPECT_EQ(RescuesOf(longB), std::vector<std::string>{});
}

class RescueTest : public EditWindowTest {
 protected:
  QTemporaryDir dir;
  std::string Path(const std::string& name) { return dir.path().toStdString() + "/" + name; }

  // Opens `path` answering its questions, in order, with `answers`; returns
  // the texts of the questions, each a warning whose default is "&Non".
  std::vector<std::string> OpenAnswering(const std::string& path, const std::vector<TModalResult>& answers) {
    std::vector<std::string> boxes;
    PushModalAnswer([&](QDialog& d) {
      auto* dialog = qobject_cast<QFileDialog*>(&d);
      if (!dialog) return int(QDialog::Rejected);
      dialog->selectFile(QString::fromStdString(path));
      QMetaObject::invokeMethod(dialog, "accept");
      return dialog->result();
    });
    for (TModalResult answer : answers)
      PushModalAnswer([&boxes, answer](QDialog& d) {
        auto& box = static_cast<QMessageBox&>(d);
        boxes.push_back(box.text().toStdString());
        EXPECT_EQ(box.windowTitle(), "Avertissement");
        EXPECT_EQ(box.defaultButton()->text(), "&Non");
        return int(answer);
      });
    FrmEdit->CmdOuvrir->Click();
    EXPECT_EQ(PendingModalAnswers(), 0) << "fewer questions than answers";
    ClearModalAnswers();  // none may outlive `boxes`
    return boxes;
  }
};

// The document's unsaved text, as a save writes it: beside its file, else in
// the user's Documents folder, else the home folder; an untitled text under
// "sans-titre". One line on standard error names the file.
TEST_F(RescueTest, UnsavedTextGoesBesideItsFileElseToTheUsersFolders) {
  struct Case {
    const char* name;
    const char* document;  // in the test folder; "" untitled
    bool modified;
    bool documents;        // the home holds a Documents folder
    const char* expected;  // the rescue, from the test folder; "" none
    const char* said = nullptr;  // its name on standard error, when not `expected`
  };
  const Case cases[] = {
      {"a document", "doc.pas", true, true, "doc.pas.scrivora-secours"},
      {"a document whose folder is gone", "parti/doc.pas", true, true, "maison/Documents/doc.pas.scrivora-secours"},
      {"untitled", "", true, true, "maison/Documents/sans-titre.scrivora-secours"},
      {"untitled, no Documents folder", "", true, false, "maison/sans-titre.scrivora-secours"},
      {"nothing unsaved", "doc.pas", false, true, ""},
      {"a name that is not UTF-8, said as the boxes show it", "\xE9t\xE9.pas", true, true,
       "\xE9t\xE9.pas.scrivora-secours", "\u00E9t\u00E9.pas.scrivora-secours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir test;
    const std::string root = test.path().toStdString() + "/";
    ASSERT_TRUE(QDir().mkpath(test.path() + (c.documents ? "/maison/Documents" : "/maison")));
    THomeScope home(test.path() + "/maison");
    WriteFile(root + "doc.pas", "ancien\r\n");
    ArmRescue();
    Memo().SetText("\xE9t\xE9\r\nabc");
    Doc().DocFileName = *c.document ? root + c.document : "";
    Doc().DocModified = c.modified;
    TStandardErrorCapture err(root + "err");
    EXPECT_TRUE(RescueUnsavedText());
    const std::string said = err.Text();
    EXPECT_EQ(ReadFile(root + "doc.pas"), "ancien\r\n") << "the document's own file is never touched";
    std::vector<std::string> written;
    for (const char* folder : {"", "maison/", "maison/Documents/"})
      for (const std::string& name : RescuesIn(root + folder)) written.push_back(folder + name);
    if (!*c.expected) {
      EXPECT_TRUE(written.empty());
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_EQ(written, std::vector<std::string>{c.expected});
    EXPECT_EQ(ReadFile(root + c.expected), "\xE9t\xE9\r\nabc");
    EXPECT_EQ(said, "scrivora : le texte non enregistré est conservé dans " + root + (c.said ? c.said : c.expected) +
                        "\n");
    ::unlink((root + c.expected).c_str());  // a name Qt cannot remove
  }
}

// Each opening of the file tells of its rescued texts before anything else
// (before its kept copies), one question each: "&Non", the default, keeps
// the text; "&Oui" lets it go.
TEST_F(RescueTest, OpeningTellsOfEachRescuedTextFirst) {
  const std::string doc = Path("doc.pas");
  WriteFile(doc, "abc\r\n");
  WriteFile(doc + ".scrivora-secours", "un");
  WriteFile(doc + ".scrivora-secours-2", "deux");
  WriteFile(doc + ".scrivora-copie", "ancien");
  auto told = [&](const std::string& rescue, const std::string& double_) {
    return "Un texte de " + doc + ", non enregistré quand le programme s'est arrêté, est conservé dans " + rescue +
           "." + double_ + " Supprimer le texte conservé ?";
  };
  std::vector<std::string> boxes;
  auto open = [&](std::vector<TModalResult> answers) { boxes = OpenAnswering(doc, answers); };

  open({mrNo, mrNo, mrNo});
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], told(doc + ".scrivora-secours", ""));
  EXPECT_EQ(boxes[1], told(doc + ".scrivora-secours-2", ""));
  EXPECT_EQ(boxes[2].rfind("L'ancien contenu de " + doc, 0), 0u) << "the kept copy, after the rescues";
  EXPECT_EQ(Doc().DocFileName, doc);
  EXPECT_EQ(ReadFile(doc + ".scrivora-secours"), "un");

  open({mrYes, mrNo, mrNo});
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(doc + ".scrivora-secours")));
  EXPECT_EQ(ReadFile(doc + ".scrivora-secours-2"), "deux");
  EXPECT_EQ(Memo().Text(), "abc\r\n");

  // The text saved since: the rescue is said to be a double of the file.
  WriteFile(doc, "deux");
  open({mrNo, mrNo});
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], told(doc + ".scrivora-secours-2",
                           " Le fichier contient ce même texte : le texte conservé n'en est qu'un double."));
}

// A document whose folder took no new file had its text rescued in the user's
// Documents folder, under its name alone: the next opening of the document
// tells of it there, as the text of a file of that name, before anything else.
// A rescue of another name is not told of, and a document in that very folder
// is told of its rescue once.
TEST_F(RescueTest, OpeningTellsOfATextRescuedInTheUsersFolder) {
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/Documents"));
  THomeScope home(dir.path());
  ArmRescue();
  const std::string doc = Path("parti/doc.pas");  // its folder gone: even root's rescue goes elsewhere
  Memo().SetText("abc\r\n");
  Doc().DocFileName = doc;
  Doc().DocModified = true;
  {
    TStandardErrorCapture err(Path("err"));
    ASSERT_TRUE(RescueUnsavedText());
  }
  const std::string rescue = Path("Documents/doc.pas.scrivora-secours");
  ASSERT_EQ(ReadFile(rescue), "abc\r\n");
  WriteFile(Path("Documents/autre.pas.scrivora-secours"), "autre");
  Doc().DocModified = false;  // as the next run starts
  ASSERT_TRUE(QDir().mkpath(dir.path() + "/parti"));
  WriteFile(doc, "ancien\r\n");

  const std::string told = ", non enregistré quand le programme s'est arrêté, est conservé dans " + rescue +
                           ". Supprimer le texte conservé ?";
  EXPECT_EQ(OpenAnswering(doc, {mrNo}), std::vector<std::string>{"Un texte d'un fichier nommé doc.pas" + told});
  EXPECT_EQ(Doc().DocFileName, doc);
  EXPECT_EQ(ReadFile(rescue), "abc\r\n") << "\"Non\", the default, keeps it";

  const std::string besideIt = Path("Documents/doc.pas");
  WriteFile(besideIt, "autre texte\r\n");
  EXPECT_EQ(OpenAnswering(besideIt, {mrNo}), std::vector<std::string>{"Un texte de " + besideIt + told});
}

// A session's end that may not ask keeps the unsaved text instead, and the
// session's closing of the window then asks nothing.
TEST_F(RescueTest, SessionEndThatMayNotAskKeepsTheText) {
  THomeScope home(dir.path());
  ArmRescue();
  Doc().DocFileName = Path("doc.pas");
  Memo().SetText("abc");
  TStandardErrorCapture err(Path("err"));
  ASSERT_TRUE(Application().AnswerSessionEnd(TApplication::TSessionEnd::kMayNotAsk));
  EXPECT_EQ(ReadFile(Path("doc.pas.scrivora-secours")), "abc");
  FrmEdit->Widget()->close();  // a question would find no reply and fail the test
  EXPECT_FALSE(FrmEdit->Showing());
  EXPECT_TRUE(Application().Terminated());
}
