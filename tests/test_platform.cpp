// The platform layer's own contracts: the strict form loader, message boxes and
// the one guard that shows failures.
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <string>

#include "platform/forms/Application.h"
#include "platform/widgets/Controls.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/FileList.h"
#include "platform/widgets/Font.h"
#include "platform/forms/Form.h"
#include "platform/forms/Registry.h"
#include "platform/dialogs/FontDialog.h"
#include "platform/core/FormClasses.h"
#include "platform/core/FormLoader.h"
#include "platform/core/GapText.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/Menus.h"
#include "platform/dialogs/Modal.h"
#include "platform/widgets/QtText.h"

using namespace platform;

namespace {

// A small form whose description comes from a file written by the test.
class TTestForm : public TForm {
 public:
  explicit TTestForm(const std::string& path) : TForm("TTestForm", path) {
    Field("Pnl", Pnl);
    Field("Btn", Btn);
    Field("Menu", Menu);
    Field("Item", Item);
    Handler("BtnClick", &TTestForm::BtnClick);
    LoadDescription();
  }
  void BtnClick(TComponent*) {
    ++clicks;
    if (failing) throw EError("Échec");
  }
  bool failing = false;
  TPanel* Pnl = nullptr;
  TBitBtn* Btn = nullptr;
  TMainMenu* Menu = nullptr;
  TMenuItem* Item = nullptr;
  int clicks = 0;
};

std::string WriteForm(const QTemporaryDir& dir, const std::string& text) {
  std::string path = U(dir.path()) + "/Test.form";
  std::ofstream(path) << text;
  return path;
}

const char* kGoodForm = R"(object F: TTestForm
  Caption = 'Essai'
  ClientWidth = 200
  ClientHeight = 100
  Menu = Menu
  object Pnl: TPanel
    Align = alTop
    Height = 30
    Caption = 'Texte ''cité'''
    object Btn: TBitBtn
      Left = 4
      OnClick = BtnClick
    end
  end
  object Menu: TMainMenu
    object Item: TMenuItem
      Caption = '&Essai'
      ShortCut = 'Ctrl+E'
      OnClick = BtnClick
    end
  end
end
)";

}  // namespace

TEST(FormLoader, BuildsControlsAndBindsHandlers) {
  QTemporaryDir dir;
  std::string text = kGoodForm;
  text.insert(text.find("      OnClick = BtnClick"), "      NumGlyphs = 4\n");  // the most a glyph strip holds
  TTestForm form(WriteForm(dir, text));
  EXPECT_EQ(form.Caption(), "Essai");
  EXPECT_EQ(form.Pnl->Caption(), "Texte 'cité'");
  EXPECT_EQ(form.Pnl->Width(), 200);  // aligned at the top: the client area's width
  EXPECT_EQ(form.Btn->Left(), 4);
  EXPECT_EQ(form.Item->ShortCutText(), "Ctrl+E");
  form.Btn->Click();
  form.Item->Action()->trigger();
  EXPECT_EQ(form.clicks, 2);
}

TEST(FormLoader, RejectsWhatItDoesNotKnowWithFileAndLine) {
  struct Case {
    const char* replace;  // line of kGoodForm to replace
    const char* with;
    const char* message;
  };
  const Case cases[] = {
      {"object Btn: TBitBtn", "object Btn: TFoo", "Test.form:10: Classe inconnue : TFoo"},
      {"Left = 4", "Lft = 4", "Test.form:11: Propriété inconnue : Lft"},
      {"OnClick = BtnClick\n    end\n  end", "OnClick = Nothing\n    end\n  end",
       "Test.form:12: gestionnaire inconnu : Nothing"},
      {"object Btn: TBitBtn", "object Other: TBitBtn", "Test.form:10: composant sans champ : Other"},
      {"    object Item: TMenuItem\n      Caption = '&Essai'\n      ShortCut = 'Ctrl+E'\n      OnClick = BtnClick\n    end\n",
       "", "Test.form:1: champ sans composant : Item"},
      {"Height = 30", "Height = '30'", "Test.form:8: Nombre attendu"},
      {"Caption = 'Essai'", "Caption = 'Essai", "Test.form:2: texte non terminé"},
      // Too large for the reader's number, then too large for the property's int.
      {"Height = 30", "Height = 99999999999999999999",
       "Test.form:8: nombre hors limites : 99999999999999999999"},
      {"Left = 4", "Left = -3000000000", "Test.form:11: Nombre hors limites : -3000000000"},
      {"Left = 4", "NumGlyphs = 0", "Test.form:11: Nombre d'images incorrect : 0"},
      {"Left = 4", "NumGlyphs = 5", "Test.form:11: Nombre d'images incorrect : 5"},
      // An enumeration's value that it does not have.
      {"Align = alTop", "Align = alMiddle", "Test.form:7: Alignement inconnu : alMiddle"},
      {"Height = 30", "Alignment = taMiddle", "Test.form:8: Alignement inconnu : taMiddle"},
      {"Height = 30", "BevelOuter = bvDeep", "Test.form:8: Biseau inconnu : bvDeep"},
      {"Caption = 'Essai'", "Position = poNowhere", "Test.form:2: Position inconnue : poNowhere"},
      // A component inside one that cannot hold it: a panel, a main menu, a menu item.
      {"object Btn: TBitBtn\n      Left = 4\n      OnClick = BtnClick\n    end", "object Item: TMenuItem\n    end",
       "Test.form:10: Le composant Pnl ne peut contenir Item"},
      {"object Item: TMenuItem", "object Btn: TBitBtn\n    end\n    object Item: TMenuItem",
       "Test.form:16: Le composant Menu ne peut contenir Btn"},
      {"ShortCut = 'Ctrl+E'", "ShortCut = 'Ctrl+E'\n      object Btn: TBitBtn\n      end",
       "Test.form:19: Le composant Item ne peut contenir Btn"},
      // Found missing only once the form is built: the line of its object.
      {"Left = 4", "Glyph = 'absent.bmp'", "Test.form:10: Image introuvable : absent.bmp"},
      // Accepted and ignored, yet checked.
      {"ClientWidth = 200", "Width = 'large'", "Test.form:3: Nombre attendu"},
      {"Caption = 'Essai'", "Font.Color = clRouge", "Test.form:2: Couleur inconnue : clRouge"},
      // The two faces of one command, the button disabled and the menu item not.
      {"Left = 4", "Enabled = False", "Test.form:16: Item et Btn déclenchent BtnClick mais diffèrent par Enabled"},
  };
  for (const Case& c : cases) {
    std::string text = kGoodForm;
    text.replace(text.find(c.replace), std::string(c.replace).size(), c.with);
    QTemporaryDir dir;
    std::string path = WriteForm(dir, text);
    try {
      TTestForm form(path);
      ADD_FAILURE() << "no failure for " << c.with;
    } catch (const EError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// A button and a menu item bound to one handler are one command: a call through
// either face or through the command sets both, as Qt shows them.
TEST(FormLoader, AButtonAndAMenuItemOfOneHandlerAreEnabledTogether) {
  QTemporaryDir dir;
  std::string text = kGoodForm;
  for (const char* face : {"      Left = 4\n", "      ShortCut = 'Ctrl+E'\n"})
    text.insert(text.find(face), "      Enabled = False\n");
  TTestForm form(WriteForm(dir, text));
  ASSERT_EQ(&form.Btn->Command(), &form.Item->Command());
  struct Step {
    const char* name;
    std::function<void()> call;
    bool enabled;
  } steps[] = {
      {"as described", [] {}, false},
      {"through the command", [&] { form.Btn->Command().SetEnabled(true); }, true},
      {"through the menu item", [&] { form.Item->SetEnabled(false); }, false},
      {"through the button", [&] { form.Btn->SetEnabled(true); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.call();
    EXPECT_EQ(form.Btn->Button()->isEnabled(), step.enabled);
    EXPECT_EQ(form.Item->Action()->isEnabled(), step.enabled);
    EXPECT_EQ(form.Btn->Command().Enabled(), step.enabled);
  }
}

// A description nests at most 64 levels of objects below the form; one more is
// refused at the line of the object too deep, before it can exhaust the stack.
TEST(FormLoader, NestingStopsOneLevelPastTheLimit) {
  auto nested = [](int objects) {
    std::string text;
    for (int i = 0; i < objects; ++i) text += "object P" + std::to_string(i) + ": TPanel\n";
    for (int i = 0; i < objects; ++i) text += "end\n";
    return text;
  };
  const TFormNode root = ParseFormDescription(nested(1 + 64), "Test.form");
  int depth = 0;
  for (const TFormNode* node = &root; !node->children.empty(); node = &node->children.front()) ++depth;
  EXPECT_EQ(depth, 64);
  try {
    ParseFormDescription(nested(1 + 65), "Test.form");
    ADD_FAILURE() << "65 levels below the form accepted";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "Test.form:66: objets trop imbriqués");
  }
}

// The vocabulary the form compiler checks descriptions against is what the
// loader applies: every property and event it gives a class (its own, its
// font's, its base classes') is taken by a component of that class, with a
// value of the property's kind.
TEST(FormLoader, TakesEveryPropertyAndEventTheCompilerAccepts) {
  auto sample = [](const TPropertyType& type) {
    TValue v;
    switch (type.value) {
      case TValueType::Integer:
        v.kind = TValue::Kind::Integer;
        v.number = std::max(type.min, 0);
        break;
      case TValueType::Boolean:
        v.kind = TValue::Kind::Identifier;
        v.text = "True";
        break;
      case TValueType::Identifier:
      case TValueType::Choice:
        v.kind = TValue::Kind::Identifier;
        v.text = type.names.empty() ? "Menu" : std::string(type.names.front());
        break;
      case TValueType::Options:
        v.kind = TValue::Kind::Set;
        break;
      case TValueType::Text:
      case TValueType::TextOrLines:
        break;
    }
    return v;
  };
  auto tryAll = [&](TComponent& component, const TClassVocabulary& vocabulary) {
    for (const TClassVocabulary* c = &vocabulary; c; c = c->base) {
      std::vector<TPropertyEntry> properties(c->properties.begin(), c->properties.end());
      if (c->font) properties.insert(properties.end(), c->font->properties.begin(), c->font->properties.end());
      for (const TPropertyEntry& p : properties) {
        SCOPED_TRACE(std::string(vocabulary.name) + "." + std::string(p.name));
        try {
          component.SetProperty(std::string(p.name), sample(*p.type));
        } catch (const EError& e) {
          // A value of its kind that the property itself refuses is fine here.
          EXPECT_EQ(std::string(e.what()).find("inconnue : " + std::string(p.name)), std::string::npos) << e.what();
        }
      }
      for (const TEventEntry& e : c->events) {
        if (e.shape != THandlerShape::Notify) continue;  // the form binds its close events itself
        SCOPED_TRACE(std::string(vocabulary.name) + "." + std::string(e.name));
        EXPECT_NO_THROW(component.BindEvent(std::string(e.name), [](TComponent*) {}));
      }
    }
  };
  QTemporaryDir dir;
  TTestForm form(WriteForm(dir, kGoodForm));
  for (const TFormClass& c : kFormClasses) {
    std::unique_ptr<TComponent> component = CreateComponent(std::string(c.name), &form);
    tryAll(*component, *c.vocabulary);
  }
  tryAll(form, kTFormVocabulary);
}

// Forms, memos and font dialogs read a font's settings alike: one vocabulary of
// colours, shown where each one shows its text.
TEST(FontSettings, OneColourVocabularyForEveryFont) {
  TValue red;
  red.kind = TValue::Kind::Identifier;
  red.text = "clRed";
  const QColor shownRed(255, 0, 0);

  QTemporaryDir dir;
  std::string text = kGoodForm;
  text.insert(text.find("  Menu = Menu"), "  Font.Color = clRed\n");
  TTestForm form(WriteForm(dir, text));
  EXPECT_EQ(form.Widget()->palette().color(QPalette::WindowText), shownRed);
  EXPECT_EQ(form.Btn->Widget()->palette().color(QPalette::ButtonText), shownRed);

  TMemo memo(nullptr);
  memo.SetProperty("Font.Color", red);
  EXPECT_EQ(memo.Font().Color(), 0x0000FFu);
  EXPECT_EQ(memo.Editor()->palette().color(QPalette::Inactive, QPalette::Text), shownRed);

  TFontDialog dialog(nullptr);
  dialog.SetProperty("Font.Color", red);
  EXPECT_EQ(dialog.Font().Color(), 0x0000FFu);

  TValue unknown = red;
  unknown.text = "clRouge";
  for (TComponent* c : {static_cast<TComponent*>(&memo), static_cast<TComponent*>(&dialog)}) {
    try {
      c->SetProperty("Font.Color", unknown);
      ADD_FAILURE() << "clRouge accepted";
    } catch (const EError& e) {
      EXPECT_STREQ(e.what(), "Couleur inconnue : clRouge");
    }
  }
}

// Forms are designed at 96 pixels per inch: a size of S points is S * 96 / 72
// pixels, rounded to the nearest, and a height of H pixels is H * 72 / 96
// points exactly, which the Police dialog then shows.
TEST(FontSettings, PointsAndPixelsConvertAtTheDesignedResolution) {
  struct Case {
    int points;
    int pixels;  // nearest to points * 4 / 3
  };
  for (const Case& c : {Case{8, 11}, Case{9, 12}, Case{10, 13}, Case{11, 15}, Case{12, 16},
                        Case{14, 19}, Case{72, 96}}) {
    SCOPED_TRACE(testing::Message() << c.points << " pt");
    TFont font;
    font.SetSize(c.points);
    EXPECT_EQ(font.Height(), -c.pixels);
    EXPECT_EQ(font.ToQFont().pixelSize(), c.pixels);
    EXPECT_EQ(font.PointSizeF(), c.points) << "a size chosen in points keeps them";
  }
  struct Height {
    int height;
    double points;  // -height * 3 / 4
  };
  for (const Height& h : {Height{-13, 9.75}, Height{-11, 8.25}, Height{-15, 11.25},
                          Height{-16, 12}, Height{-20, 15}}) {
    SCOPED_TRACE(testing::Message() << "height " << h.height);
    TFont font;
    font.SetHeight(h.height);
    EXPECT_EQ(font.PointSizeF(), h.points);
    EXPECT_EQ(font.ToQFont().pixelSize(), std::abs(h.height));
  }
}

TEST(MessageBoxes, CaptionsIconsButtonsAndLineBreaks) {
  struct Case {
    TMsgDlgType type;
    TMsgDlgButtons buttons;
    QString caption;
    QMessageBox::Icon icon;
    QStringList captions;
    QString defaultButton;
    QString escapeButton;
  };
  const Case cases[] = {
      {TMsgDlgType::mtWarning, mbOK, "Avertissement", QMessageBox::Warning, {"&OK"}, "&OK", "&OK"},
      {TMsgDlgType::mtError, mbOK, "Erreur", QMessageBox::Critical, {"&OK"}, "&OK", "&OK"},
      {TMsgDlgType::mtInformation, mbOK, "Information", QMessageBox::Information, {"&OK"}, "&OK", "&OK"},
      {TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, "Confirmation", QMessageBox::Question,
       {"&Oui", "&Non", "&Annuler"}, "&Oui", "&Annuler"},
      {TMsgDlgType::mtCustom, mbOK, Q(ProgramFileName()), QMessageBox::NoIcon, {"&OK"}, "&OK", "&OK"},
      {TMsgDlgType::mtCustom, mbAbort | mbRetry | mbIgnore | mbAll | mbHelp, Q(ProgramFileName()),
       QMessageBox::NoIcon, {"Interrompre", "&Retenter", "&Ignorer", "&Tout", "&Aide"}, "Interrompre", ""},
  };
  for (const Case& c : cases) {
    PushModalAnswer([&](QDialog& d) {
      auto& box = static_cast<QMessageBox&>(d);
      EXPECT_EQ(box.windowTitle(), c.caption);
      EXPECT_EQ(box.icon(), c.icon);
      EXPECT_EQ(box.text(), "un\ndeux");
      EXPECT_EQ(box.textFormat(), Qt::PlainText);
      QStringList shown;
      for (QAbstractButton* b : box.buttons()) shown << b->text();
      for (const QString& caption : c.captions) EXPECT_TRUE(shown.contains(caption)) << caption.toStdString();
      EXPECT_EQ(shown.size(), c.captions.size());
      EXPECT_EQ(box.defaultButton()->text(), c.defaultButton);
      EXPECT_EQ(box.escapeButton() ? box.escapeButton()->text() : QString(), c.escapeButton);
      return int(mrOk);
    });
    MessageDlg("un\rdeux", c.type, c.buttons, 0);
  }
  EXPECT_EQ(PendingModalAnswers(), 0);
}

TEST(MessageBoxes, RealBoxAnswersEnterWithTheDefaultAndEscapeWithCancel) {
  struct Case {
    Qt::Key key;
    TModalResult expected;
  };
  // A window in a corner of the screen: the box still comes up centred on the screen.
  QWidget corner;
  corner.setGeometry(0, 0, 200, 100);
  corner.show();
  corner.activateWindow();
  QApplication::setActiveWindow(&corner);
  QApplication::processEvents();
  for (Case c : {Case{Qt::Key_Return, mrYes}, Case{Qt::Key_Escape, mrCancel}}) {
    WhenModal([key = c.key](QWidget* box) {
      QPoint screenCentre = box->screen()->availableGeometry().center();
      EXPECT_LE((box->frameGeometry().center() - screenCentre).manhattanLength(), 2);
      QTest::keyClick(box, key);
    });
    EXPECT_EQ(MessageDlg("?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, 0), c.expected);
  }
}

TEST(Guard, AFailureShowsTheStandardErrorBoxAndTheLoopGoesOn) {
  Application().SetTitle("Scrivora");
  // A failure of the program's own, and one of the library's, which must read
  // as French too (a replace-all whose result does not fit in memory).
  const struct {
    std::function<void()> fail;
    const char* shown;
  } cases[] = {
      {[] { throw EError("Ne peut ouvrir le fichier /x"); }, "Ne peut ouvrir le fichier /x."},
      {[] { throw std::bad_alloc(); }, "Mémoire insuffisante."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    PushModalAnswer([&](QDialog& d) {
      auto& box = static_cast<QMessageBox&>(d);
      caption = box.windowTitle();
      text = box.text();
      icon = box.icon();
      for (QAbstractButton* b : box.buttons()) buttons << b->text();
      return int(mrOk);
    });
    EXPECT_FALSE(Application().Guard(c.fail));
    EXPECT_EQ(caption, "Scrivora");
    EXPECT_EQ(text, QString::fromUtf8(c.shown));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QStringList{"&OK"});
  }

  // A handler bound by a description runs in the guard: its failure never
  // reaches Qt, and the same menu item keeps working.
  QTemporaryDir dir;
  TTestForm form(WriteForm(dir, kGoodForm));
  form.failing = true;
  std::vector<QString> texts;
  for (int i = 0; i < 2; ++i) {
    PushModalAnswer([&](QDialog& d) {
      texts.push_back(static_cast<QMessageBox&>(d).text());
      return int(mrOk);
    });
    form.Item->Action()->trigger();
  }
  EXPECT_EQ(texts, (std::vector<QString>{"Échec.", "Échec."}));
  EXPECT_EQ(form.clicks, 2);
  form.failing = false;
  form.Btn->Click();
  EXPECT_EQ(form.clicks, 3);
}

namespace {

// The gap text against a plain string through edits near the last one, far
// from it, large enough to grow the buffer, and whole-text views between them.
TEST(GapText, FollowsAPlainStringThroughEveryKindOfEdit) {
  std::mt19937 random(7);
  auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  TGapText gap;
  std::string plain;
  EXPECT_EQ(gap.View(), "");
  for (int step = 0; step < 3000; ++step) {
    const std::size_t at = step % 3 == 0 ? pick(plain.size() + 1) : std::min(plain.size(), pick(8) + plain.size() / 2);
    const std::size_t removed = pick(std::min<std::size_t>(plain.size() - at, 40) + 1);
    std::string bytes(step % 97 == 0 ? 9000 : pick(12), static_cast<char>('a' + step % 26));
    const std::size_t probe = pick(plain.size() - at + 1);
    ASSERT_TRUE(gap.Equals(at, probe, plain.substr(at, probe))) << "step " << step;
    if (probe > 0) {
      ASSERT_FALSE(gap.Equals(at, probe, std::string(probe, '#'))) << "step " << step;
    }
    gap.Replace(at, removed, bytes);
    plain.replace(at, removed, bytes);
    ASSERT_EQ(gap.size(), plain.size()) << "step " << step;
    const std::size_t from = pick(plain.size() + 1);
    ASSERT_EQ(gap.Substr(from, plain.size() - from), plain.substr(from)) << "step " << step;
    if (step % 50 == 0) {
      const std::string_view view = gap.View();
      ASSERT_EQ(view, plain) << "step " << step;
      ASSERT_EQ(view.data()[view.size()], '\0');
    }
  }
  gap.Assign("neuf");
  EXPECT_EQ(gap.View(), "neuf");
  EXPECT_FALSE(gap.Equals(0, 3, "neuf"));
}

}  // namespace

namespace {

// The names a file list over `files` shows in the folder `path`, in their order.
QStringList ShownIn(const TFileList& list, const QFileSystemModel& files, const QString& path) {
  const QModelIndex folder = list.mapFromSource(files.index(path));
  QStringList names;
  for (int row = 0; row < list.rowCount(folder); ++row) names << list.index(row, 0, folder).data().toString();
  return names;
}

// What `list` shows in the model's root folder once it shows `names` (Qt's
// model reads and watches folders in a thread), or after 10 s.
QStringList ShownOnceRead(const TFileList& list, const QFileSystemModel& files, const QStringList& names) {
  (void)QTest::qWaitFor([&] { return ShownIn(list, files, files.rootPath()) == names; }, 10000);
  return ShownIn(list, files, files.rootPath());
}

void WriteBytes(const std::string& path, std::size_t size) { std::ofstream(path, std::ios::binary) << std::string(size, 'x'); }

// The messages of Qt's model tester, which reports each inconsistency it finds.
QStringList gModelTesterReports;
void KeepModelTesterReports(QtMsgType, const QMessageLogContext& context, const QString& message) {
  if (context.category && std::strcmp(context.category, "qt.modeltest") == 0) gModelTesterReports << message;
}

}  // namespace

// The files whose names are not UTF-8 are rows of the file list, shown decoded
// as Windows-1252 and placed where the sort puts them among Qt's own rows (in
// French, as the program sorts), through every change of the model: sorts,
// filters, files made and removed on disk, another folder shown and the one
// shown before removed. Qt's model tester checks the list's consistency at
// each change, and a persistent index follows its row.
TEST(FileList, OtherNamesStandWhereTheSortPutsThemThroughEveryChange) {
  QTemporaryDir temporary;
  const QString path = temporary.path();
  const std::string dir = U(path);
  ASSERT_EQ(::mkdir((dir + "/sous").c_str(), 0755), 0);
  WriteBytes(dir + "/b.pas", 3);
  WriteBytes(dir + "/d.pas", 1);
  WriteBytes(dir + "/\xe0.pas", 2);  // à.pas
  WriteBytes(dir + "/\xe7.pas", 4);  // ç.pas
  WriteBytes(dir + "/.\xe9.pas", 1);
  WriteBytes(dir + "/\xe8.txt", 1);
  WriteBytes(dir + "/sous/\xf1.pas", 1);
  const QLocale locale;
  QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
  const QtMessageHandler previous = qInstallMessageHandler(KeepModelTesterReports);
  gModelTesterReports.clear();
  {
    QFileSystemModel files;
    files.setNameFilterDisables(false);
    TFileList list(nullptr, TOtherNames::kListed);
    list.setSourceModel(&files);
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Warning);
    tester.setUseFetchMore(false);  // the tester would read the whole disk
    files.setRootPath(path);
    const QStringList byName{"sous", "à.pas", "b.pas", "ç.pas", "d.pas", "è.txt"};
    EXPECT_EQ(ShownOnceRead(list, files, byName), byName);
    const QModelIndex folder = list.mapFromSource(files.index(path));
    const QPersistentModelIndex cedilla = list.index(3, 0, folder);
    EXPECT_TRUE(list.IsOtherName(cedilla));
    EXPECT_EQ(list.RealPath(cedilla), dir + "/\xe7.pas");
    EXPECT_FALSE(list.IsOtherName(list.index(2, 0, folder)));
    EXPECT_EQ(list.RealPath(list.index(2, 0, folder)), "");

    struct Step {
      std::function<void()> change;
      QStringList shown;
    };
    const Step steps[] = {
        {[&] { list.sort(1, Qt::AscendingOrder); }, {"sous", "d.pas", "è.txt", "à.pas", "b.pas", "ç.pas"}},  // by size
        {[&] { list.sort(1, Qt::DescendingOrder); }, {"ç.pas", "b.pas", "à.pas", "è.txt", "d.pas", "sous"}},
        {[&] { list.sort(0, Qt::AscendingOrder); }, byName},
        {[&] { files.setNameFilters({"*.pas"}); }, {"sous", "à.pas", "b.pas", "ç.pas", "d.pas"}},
        {[&] { files.setFilter(files.filter() | QDir::Hidden); }, {"sous", ".é.pas", "à.pas", "b.pas", "ç.pas", "d.pas"}},
        {[&] { files.setFilter(files.filter() & ~QDir::Hidden); }, {"sous", "à.pas", "b.pas", "ç.pas", "d.pas"}},
        // Made and removed by another program: Qt's model sees the folder change.
        {[&] {
           WriteBytes(dir + "/a.pas", 1);
           WriteBytes(dir + "/\xe9.pas", 1);  // é.pas
           ::unlink((dir + "/\xe0.pas").c_str());
           ::unlink((dir + "/b.pas").c_str());
         },
         {"sous", "a.pas", "ç.pas", "d.pas", "é.pas"}},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.shown.join(' ').toStdString());
      step.change();
      EXPECT_EQ(ShownOnceRead(list, files, step.shown), step.shown);
      EXPECT_EQ(cedilla.data().toString(), "ç.pas");
      EXPECT_EQ(list.RealPath(cedilla), dir + "/\xe7.pas");
    }

    files.setRootPath(path + "/sous");
    EXPECT_EQ(ShownOnceRead(list, files, {"ñ.pas"}), QStringList{"ñ.pas"});
    EXPECT_EQ(ShownIn(list, files, path), (QStringList{"sous", "a.pas", "d.pas"}));
    EXPECT_FALSE(cedilla.isValid());  // its row went with its folder
    files.setRootPath(QString());  // the dialog's "Ordinateur": no folder, no other names
    EXPECT_EQ(ShownIn(list, files, QString()), QStringList{"/"});
    ASSERT_EQ(::unlink((dir + "/sous/\xf1.pas").c_str()), 0);
    ASSERT_EQ(::rmdir((dir + "/sous").c_str()), 0);
    files.setRootPath(path);
    EXPECT_EQ(ShownOnceRead(list, files, {"a.pas", "ç.pas", "d.pas", "é.pas"}),
              (QStringList{"a.pas", "ç.pas", "d.pas", "é.pas"}));
  }
  qInstallMessageHandler(previous);
  QLocale::setDefault(locale);
  EXPECT_EQ(gModelTesterReports, QStringList{});
  for (const char* name : {"/\xe7.pas", "/\xe9.pas", "/.\xe9.pas", "/\xe8.txt"}) ::unlink((dir + name).c_str());
}
