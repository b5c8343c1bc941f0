// The form compiler refuses, with file:line, what a description shows wrong on
// its own, and then leaves no header to compile; the header it writes for a
// sound one names the description's lines, and its own, by the names given.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* kGoodForm = R"(object FrmTest: TFrmTest
  Menu = Menu
  OnCloseQuery = FormCloseQuery
  object Btn: TBitBtn
    OnClick = BtnClick
  end
  object Menu: TMainMenu
    object Item: TMenuItem
      OnClick = BtnClick
    end
  end
end
)";

struct TRun {
  int status;
  std::string output;
};

class FormCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/scrivora-formc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Form() const { return dir_ + "/Test.form"; }
  std::string Header() const { return dir_ + "/TestForm.h"; }

  // Compiles `text` as Test.form into TestForm.h.
  TRun Compile(const std::string& text) const {
    std::ofstream(Form()) << text;
    const std::string command = std::string(SCRIVORA_FORMC) + " " + Form() + " " + Header() +
                                " :/forms/Test.form Test.form TestForm.h 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    TRun run{-1, ""};
    if (!pipe) return run;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::string dir_;
};

TEST_F(FormCompiler, RefusesWhatTheDescriptionShowsWrongWithFileAndLine) {
  struct Case {
    const char* replace;  // text of kGoodForm to replace
    const char* with;
    const char* messages;  // after the form's path, one per line
  };
  const Case cases[] = {
      {"object Btn: TBitBtn", "object Btn: TFoo", ":4: Classe inconnue : TFoo\n"},
      {"object FrmTest: TFrmTest", "object FrmTest: TPanel", ":1: classe de fenêtre incorrecte : TPanel\n"},
      {"object Item: TMenuItem", "object Btn: TMenuItem", ":8: composant en double : Btn\n"},
      {"object Btn: TBitBtn", "object Btn.Gauche: TBitBtn", ":4: nom de composant incorrect : Btn.Gauche\n"},
      {"Menu = Menu", "Menu = Absent", ":2: menu inconnu : Absent\n"},
      {"Menu = Menu", "Menu = Btn", ":2: menu inconnu : Btn\n"},
      {"OnClick = BtnClick\n    end\n  end", "OnClick = Btn.Click\n    end\n  end",
       ":9: nom de gestionnaire incorrect : Btn.Click\n"},
      // A close query's handler answers, a click's does not: one name cannot be both.
      {"OnClick = BtnClick\n    end\n  end", "OnClick = FormCloseQuery\n    end\n  end",
       ":9: le gestionnaire FormCloseQuery n'a pas la bonne forme\n"},
      {"OnClick = BtnClick\n    end\n  end", "OnClick = 'BtnClick\n    end\n  end", ":9: texte non terminé\n"},
      // Properties and events each class has, with values of their kinds: the
      // form's own, its font's, a button's and its base class's, a dialog's.
      {"Menu = Menu", "Captoin = 'Essai'", ":2: Propriété inconnue : Captoin\n"},
      {"Menu = Menu", "Caption = 12", ":2: Texte attendu\n"},
      {"Menu = Menu", "Position = poNowhere", ":2: Position inconnue : poNowhere\n"},
      {"Menu = Menu", "Font.Color = clRouge", ":2: Couleur inconnue : clRouge\n"},
      {"OnClick = BtnClick", "WantTabs = True", ":5: Propriété inconnue : WantTabs\n"},
      {"OnClick = BtnClick", "Left = 'x'", ":5: Nombre attendu\n"},
      {"OnClick = BtnClick", "Enabled = 1", ":5: True ou False attendu\n"},
      {"OnClick = BtnClick", "NumGlyphs = 5", ":5: Nombre d'images incorrect : 5\n"},
      {"OnClick = BtnClick", "OnClik = BtnClick", ":5: Événement inconnu : OnClik\n"},
      {"OnClick = BtnClick", "OnClick = 'BtnClick'", ":5: Identificateur attendu\n"},
      {"object Btn: TBitBtn\n    OnClick = BtnClick", "object Find: TFindDialog\n    Options = [frDown, frNope]",
       ":5: Option inconnue : frNope\n"},
      // A name C++ cannot take.
      {"object Btn: TBitBtn", "object 1abc: TBitBtn", ":4: nom de composant incorrect : 1abc\n"},
      // Every fault is told, in the order of the lines.
      {"Menu = Menu\n  OnCloseQuery = FormCloseQuery\n  object Btn: TBitBtn",
       "Menu = Absent\n  OnCloseQuery = FormCloseQuery\n  object Btn: TFoo",
       ":2: menu inconnu : Absent\n:4: Classe inconnue : TFoo\n"},
  };
  for (const Case& c : cases) {
    std::string text = kGoodForm;
    const size_t at = text.find(c.replace);
    ASSERT_NE(at, std::string::npos) << c.replace;
    text.replace(at, std::string(c.replace).size(), c.with);
    std::string expected;
    for (std::string_view rest = c.messages; !rest.empty();) {
      const size_t end = rest.find('\n') + 1;
      expected += Form() + std::string(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    const TRun run = Compile(text);
    EXPECT_EQ(run.status, 1) << c.with;
    EXPECT_EQ(run.output, expected);
    EXPECT_FALSE(fs::exists(Header())) << c.with;
  }
}

// A header from an earlier, sound description is not left to be compiled as
// the faulty one's.
TEST_F(FormCompiler, WritesTheHeaderOnlyForASoundDescription) {
  const TRun good = Compile(kGoodForm);
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_EQ(good.output, "");
  ASSERT_TRUE(fs::exists(Header()));

  std::string bad = kGoodForm;
  bad.replace(bad.find("TBitBtn"), 7, "TFoo");
  EXPECT_EQ(Compile(bad).status, 1);
  EXPECT_FALSE(fs::exists(Header()));
}

// Each #line names the description's line of what follows it, or the
// header's own line, by the names given: never a build's own paths.
TEST_F(FormCompiler, LineDirectivesNameTheGivenFilesAtTheirLines) {
  ASSERT_EQ(Compile(kGoodForm).status, 0);
  std::ifstream in(Header());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  // Where kGoodForm declares each component and first names each handler.
  const std::map<std::string, int> declared = {
      {"FormCloseQuery", 3}, {"Btn", 4}, {"BtnClick", 5}, {"Menu", 7}, {"Item", 8}};
  std::map<std::string, int> directed;
  const std::regex directive(R"re(#line (\d+) "([^"]*)")re");
  const std::regex named(R"re(\* (\w+) = nullptr;|Handler\("(\w+)")re");
  int ownLines = 0;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(lines[i], m, directive)) continue;
    const int number = std::stoi(m[1]);
    if (m[2] == "TestForm.h") {
      EXPECT_EQ(number, static_cast<int>(i) + 2) << lines[i + 1];  // the next line's own number
      ++ownLines;
      continue;
    }
    EXPECT_EQ(m[2], "Test.form");
    std::smatch what;
    ASSERT_TRUE(std::regex_search(lines[i + 1], what, named)) << lines[i + 1];
    directed[what[1].matched ? what[1].str() : what[2].str()] = number;
  }
  EXPECT_EQ(directed, declared);
  EXPECT_EQ(ownLines, 2);  // back in the header after the members and after the handlers
}

}  // namespace
