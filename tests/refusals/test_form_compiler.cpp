// The form compiler refuses, with file:line, what a description shows wrong on
// its own, and then leaves no header to compile.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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
    const std::string command =
        std::string(SCRIVORA_FORMC) + " " + Form() + " " + Header() + " :/forms/Test.form 2>&1";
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

}  // namespace
