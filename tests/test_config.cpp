// The configuration dialog: the two font settings and when the editor takes
// its font, with scripted answers to the font dialog.
#include <cmath>
#include <QAccessible>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSizeGrip>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QFontDialog>
#include <QTimer>
#include <QtTest/QTest>

#include <QTemporaryDir>

#include "EditFixture.h"
#include "platform/printer/Printer.h"

using namespace platform;

namespace platform {
void PrintTo(const TFontStyles& s, std::ostream* os) {
  *os << (s.bold ? "bold " : "") << (s.italic ? "italic " : "") << (s.underline ? "underlined " : "")
      << (s.strikeOut ? "struck " : "") << "style";
}
}  // namespace platform

namespace {

// Confirms the next font dialog with a typeface and size, or cancels it after
// changing its selection.
void AnswerFont(const char* family, int points, bool confirm) {
  PushModalAnswer([=](QDialog& d) {
    auto* chooser = qobject_cast<QFontDialog*>(&d);
    EXPECT_NE(chooser, nullptr);
    QFont font(family);
    font.setPointSize(points);
    chooser->setCurrentFont(font);
    return int(confirm ? QDialog::Accepted : QDialog::Rejected);
  });
}

// Closes the configuration dialog with OK or Annuler after running `inside`.
void AnswerConfig(std::function<void()> inside, int result) {
  PushModalAnswer([inside = std::move(inside), result](QDialog&) {
    inside();
    return result;
  });
}

std::string Family(const TFont& font) { return font.Name(); }

}  // namespace

TEST_F(EditWindowTest, FontSettingsFollowTheirChoices) {
  enum Step { EditorFontOk, EditorFontCancel, PrinterFontOk, PrinterFontCancel };
  struct Case {
    const char* name;
    std::vector<std::vector<Step>> showings;  // steps inside each showing of the dialog
    int closeWith;                            // mrOk or mrCancel
    const char* editor;                       // family the editor shows afterwards
    const char* printer;                      // family printing uses
  };
  const Case cases[] = {
      {"open and close at once", {{}}, mrOk, "Arial", "Arial"},
      {"editor font only: printing follows it", {{EditorFontOk}}, mrOk, "Liberation Serif",
       "Liberation Serif"},
      {"editor font, then Annuler: the editor still takes it", {{EditorFontOk}}, mrCancel,
       "Liberation Serif", "Liberation Serif"},
      {"printer font only", {{PrinterFontOk}}, mrOk, "Arial", "Liberation Mono"},
      {"both, editor first", {{EditorFontOk, PrinterFontOk}}, mrOk, "Liberation Serif",
       "Liberation Mono"},
      {"both, printer first, in two showings", {{PrinterFontOk}, {EditorFontOk}}, mrOk,
       "Liberation Serif", "Liberation Mono"},
      {"editor font, then printer font cancelled", {{EditorFontOk, PrinterFontCancel}}, mrOk,
       "Liberation Serif", "Liberation Serif"},
      {"a cancelled font dialog changes nothing", {{EditorFontCancel}}, mrOk, "Arial", "Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (const auto& steps : c.showings) {
      AnswerConfig(
          [&steps] {
            for (Step s : steps) {
              switch (s) {
                case EditorFontOk: AnswerFont("Liberation Serif", 12, true); FrmConfig->CmdEFont->Click(); break;
                case EditorFontCancel: AnswerFont("Liberation Serif", 12, false); FrmConfig->CmdEFont->Click(); break;
                case PrinterFontOk: AnswerFont("Liberation Mono", 11, true); FrmConfig->CmdPFont->Click(); break;
                case PrinterFontCancel: AnswerFont("Liberation Sans", 9, false); FrmConfig->CmdPFont->Click(); break;
              }
            }
          },
          c.closeWith);
      FrmEdit->CmdConfig->Click();
    }
    EXPECT_EQ(Family(Memo().Font()), c.editor);
    EXPECT_EQ(Memo().Editor()->font().family().toStdString(), c.editor);
    EXPECT_EQ(Family(*PrinterFont), c.printer);
    EXPECT_FALSE(Doc().DocModified);
    // A chosen font belongs to its setting alone.
    if (EditorFont.OwnsFont() && PrinterFont.OwnsFont()) {
      EXPECT_NE(EditorFont.Get(), PrinterFont.Get());
    }
    EXPECT_NE(EditorFont.Get(), &FrmConfig->FontDialog->Font());
    EXPECT_NE(PrinterFont.Get(), &FrmConfig->FontDialog->Font());
  }
}

TEST_F(EditWindowTest, ConfigurationDialogAsDesigned) {
  TFrmConfig& c = *FrmConfig;
  EXPECT_EQ(c.Caption(), "Configuration du logiciel");
  EXPECT_EQ(c.ClientWidth(), 274);
  EXPECT_EQ(c.ClientHeight(), 242);
  struct Control {
    TControl* control;
    QRect bounds;
    const char* caption;
  };
  const Control controls[] = {
      {c.CmdOk, {176, 152, 89, 33}, "OK"},
      {c.CmdAnnuler, {176, 196, 89, 33}, "Annuler"},
      {c.GrpImprime, {8, 124, 153, 109}, "Impression"},
      {c.CmdSetup, {48, 64, 89, 33}, "Config."},
      {c.CmdPFont, {48, 24, 89, 33}, "Police"},
      {c.GrpEdit, {8, 8, 153, 109}, "Editeur"},
      {c.CmdEFont, {48, 24, 89, 33}, "Police"},
      {c.ChkBulles, {48, 68, 97, 17}, "Bulles d'aide"},
  };
  for (const Control& x : controls) {
    SCOPED_TRACE(x.caption);
    EXPECT_EQ(x.control->Widget()->geometry(), x.bounds);
  }
  EXPECT_EQ(c.CmdOk->ModalResult(), 1);
  EXPECT_EQ(c.CmdAnnuler->ModalResult(), 2);
  EXPECT_EQ(c.CmdSetup->Widget()->parentWidget(), c.GrpImprime->Widget());
  EXPECT_EQ(c.ChkBulles->Widget()->parentWidget(), c.GrpEdit->Widget());
  EXPECT_FALSE(c.ChkBulles->Checked());
}

// Its black, designed on the system's light face, is the theme's text colour:
// readable on a dark theme's face too.
TEST_F(EditWindowTest, ConfigurationDialogTextFollowsTheTheme) {
  PaletteScope theme(DarkPalette());
  TearDown();
  SetUp();
  for (QWidget* w : {FrmConfig->GrpEdit->Widget(), FrmConfig->ChkBulles->Widget(), FrmConfig->CmdOk->Widget()})
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText})
      EXPECT_EQ(w->palette().color(role), QColor(238, 238, 236)) << w->metaObject()->className();
}

TEST_F(EditWindowTest, RealConfigurationDialogClosesWithEscapeAndKeepsTheCheckBox) {
  WhenModal([](QWidget*) {
    FrmConfig->ChkBulles->SetChecked(true);
    QTest::keyClick(FrmConfig->Widget(), Qt::Key_Escape);
  });
  FrmEdit->MnuConfig->Action()->trigger();
  EXPECT_FALSE(FrmConfig->Showing());
  EXPECT_TRUE(FrmConfig->ChkBulles->Checked());
}

TEST_F(EditWindowTest, RealFontDialogConfirmsAColour) {
  FrmConfig->FontDialog->Font().SetName("Liberation Sans");
  WhenModal([](QWidget* dialog) {
    auto* colors = dialog->findChild<QComboBox*>("colorBox");
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->count(), 17);  // the theme's text colour and the 16 basic colours
    colors->setCurrentIndex(colors->findText("Rouge"));
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_TRUE(FrmConfig->FontDialog->Execute());
  EXPECT_EQ(FrmConfig->FontDialog->Font().Color(), 0x0000FFu);
  EXPECT_EQ(FrmConfig->FontDialog->Font().Name(), "Liberation Sans");
}

namespace {

// Runs the real Police dialog of `button` inside a showing of the configuration
// dialog; `inside` sees it shown, then presses a button or a key.
void RunRealFontDialog(TBitBtn* (*button)(), std::function<void(QDialog&)> inside) {
  AnswerConfig(
      [button, inside = std::move(inside)] {
        WhenModal([inside](QWidget* modal) { inside(*static_cast<QDialog*>(modal)); });
        button()->Click();
      },
      mrOk);
  FrmEdit->CmdConfig->Click();
}

TBitBtn* EditorButton() { return FrmConfig->CmdEFont; }
TBitBtn* PrinterButton() { return FrmConfig->CmdPFont; }

QFontDialog& Chooser(QDialog& d) { return dynamic_cast<QFontDialog&>(d); }
QComboBox& Colours(QDialog& d) { return *d.findChild<QComboBox*>("colorBox"); }
// The chooser's lists: 0 families, 1 faces, 2 sizes.
QListView& ChooserList(QDialog& d, int which) {
  return *Chooser(d).findChildren<QListView*>(Qt::FindDirectChildrenOnly).at(which);
}
QLineEdit* SizeField(QDialog& d) {
  for (QLineEdit* e : Chooser(d).findChildren<QLineEdit*>())
    if (!e->isReadOnly() && e->objectName() != "qt_fontDialog_sampleEdit") return e;
  return nullptr;
}
std::string SelectedRow(QListView& list) { return list.currentIndex().data().toString().toStdString(); }

// Clicks the row of `list` that reads `text`, as the user does.
void ClickRow(QListView& list, const char* text) {
  const QModelIndexList found = list.model()->match(list.model()->index(0, 0), Qt::DisplayRole,
                                                    QString(text), 1, Qt::MatchExactly);
  ASSERT_FALSE(found.isEmpty()) << text;
  list.scrollTo(found.first());
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(found.first()).center());
  ASSERT_EQ(SelectedRow(list), text);
}

void PressOk(QDialog& d) {
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text() == "OK") return b->click();
  ADD_FAILURE() << "no OK button";
}

}  // namespace

// Both Police dialogs open on the font in use, the family it really resolves to
// here selected; OK without a change changes nothing.
TEST_F(EditWindowTest, RealFontDialogsOpenOnTheFontInUse) {
  TFont printer;
  printer.SetName("Liberation Serif");
  printer.SetSize(14);
  printer.SetStyle({.bold = true});
  printer.SetColor(0x0000FF);
  PrinterFont.Choose(printer);
  struct Case {
    const char* name;
    TBitBtn* (*button)();
    TFontSetting* setting;
    const char* family;  // selected in the chooser
    int points;
    bool bold;
    const char* colour;
  };
  const Case cases[] = {
      {"editor font, Arial height -13", EditorButton, &EditorFont, "Liberation Sans", 10, false,
       "Couleur du thème"},
      {"printer font", PrinterButton, &PrinterFont, "Liberation Serif", 14, true, "Rouge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFont before;
    before.Assign(**c.setting);
    RunRealFontDialog(c.button, [&c](QDialog& d) {
      const QFont shown = Chooser(d).currentFont();
      EXPECT_EQ(shown.family().toStdString(), c.family);
      EXPECT_EQ(shown.pointSize(), c.points);
      EXPECT_EQ(shown.bold(), c.bold);
      EXPECT_FALSE(shown.italic());
      EXPECT_EQ(Colours(d).currentText().toStdString(), c.colour);
      PressOk(d);
    });
    EXPECT_TRUE((*c.setting)->SameAttributes(before)) << (*c.setting)->Name() << " "
                                                     << (*c.setting)->PointSizeF();
  }
  EXPECT_EQ(Memo().Font().Name(), "Arial");
  EXPECT_EQ(Memo().Font().Height(), -13);
}

// The face selected is the one closest to the font's style; clicking another
// typeface keeps the look chosen last (the nearest one where the family lacks
// it), never the family's first face; the choice is selected again on reopening.
TEST_F(EditWindowTest, RealFontDialogSelectsTheClosestFace) {
  struct Case {
    const char* name;
    const char* family;  // the working font
    TFontStyles style;
    const char* opened;  // face selected on opening
    const char* face;    // face clicked then, if any
    const char* other;   // typeface clicked then
    const char* selected;
    TFontStyles result;    // after OK
    const char* reopened;  // face selected when the dialog opens on the result
  };
  const Case cases[] = {
      {"a typeface without Regular", "Liberation Sans", {}, "Regular", nullptr, "DejaVu Sans", "Book",
       {}, "Book"},
      {"bold italic becomes bold oblique", "Liberation Sans", {}, "Regular", "Bold Italic",
       "DejaVu Sans", "Bold Oblique", {.bold = true, .italic = true}, "Bold Oblique"},
      {"oblique becomes italic", "DejaVu Sans", {.italic = true}, "Oblique", nullptr,
       "Liberation Serif", "Italic", {.italic = true}, "Italic"},
      {"a light face, the nearest weight", "DejaVu Sans", {}, "Book", "ExtraLight", "Liberation Sans",
       "Regular", {}, "Regular"},
      {"condensed stays condensed", "DejaVu Sans", {.bold = true}, "Bold", "Condensed Bold",
       "DejaVu Serif", "Condensed Bold", {.bold = true}, "Bold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFont& working = FrmConfig->FontDialog->Font();
    working.SetName(c.family);
    working.SetSize(10);
    working.SetStyle(c.style);
    WhenModal([&c](QWidget* modal) {
      auto& d = *static_cast<QDialog*>(modal);
      QListView& faces = ChooserList(d, 1);
      EXPECT_EQ(SelectedRow(faces), c.opened);
      if (c.face) ClickRow(faces, c.face);
      ClickRow(ChooserList(d, 0), c.other);
      EXPECT_EQ(SelectedRow(faces), c.selected);
      EXPECT_EQ(Chooser(d).currentFont().styleName().toStdString(), c.selected);
      PressOk(d);
    });
    ASSERT_TRUE(FrmConfig->FontDialog->Execute());
    EXPECT_EQ(working.Name(), c.other);
    EXPECT_EQ(working.Style(), c.result);
    EXPECT_EQ(std::lround(working.PointSizeF()), 10);

    WhenModal([&c](QWidget* modal) {
      auto& d = *static_cast<QDialog*>(modal);
      EXPECT_EQ(SelectedRow(ChooserList(d, 1)), c.reopened);
      PressOk(d);
    });
    ASSERT_TRUE(FrmConfig->FontDialog->Execute());
    EXPECT_EQ(working.Style(), c.result) << "OK without a change";
  }
}

// Enter confirms and Escape cancels the whole dialog at one press, from every
// field; a size typed before Enter is taken. Nothing is left open.
TEST_F(EditWindowTest, RealFontDialogAnswersEnterAndEscape) {
  struct Target {
    const char* name;
    std::function<QWidget*(QDialog&)> widget;
  };
  const Target targets[] = {
      {"family list", [](QDialog& d) { return &ChooserList(d, 0); }},
      {"face list", [](QDialog& d) { return &ChooserList(d, 1); }},
      {"size field", [](QDialog& d) { return static_cast<QWidget*>(SizeField(d)); }},
      {"size list", [](QDialog& d) { return &ChooserList(d, 2); }},
      {"effect box", [](QDialog& d) { return Chooser(d).findChild<QCheckBox*>(); }},
      {"writing system", [](QDialog& d) { return Chooser(d).findChild<QComboBox*>(); }},
      {"sample", [](QDialog& d) { return Chooser(d).findChild<QLineEdit*>("qt_fontDialog_sampleEdit"); }},
      {"colour box", [](QDialog& d) { return &Colours(d); }},
  };
  for (const Target& t : targets)
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      const bool confirms = key != Qt::Key_Escape;
      SCOPED_TRACE(testing::Message() << (key == Qt::Key_Return  ? "Enter"
                                          : key == Qt::Key_Enter ? "keypad Enter"
                                                                 : "Escape")
                                      << " in the " << t.name);
      TFont& working = FrmConfig->FontDialog->Font();
      working.SetName("Liberation Sans");
      working.SetSize(10);
      working.SetColor(0);
      WhenModal([&t, key](QWidget* modal) {
        auto& d = *static_cast<QDialog*>(modal);
        Colours(d).setCurrentIndex(Colours(d).findText("Vert citron"));
        // Typed as the user does: a click in the field, the old size replaced.
        QLineEdit* size = SizeField(d);
        ASSERT_NE(size, nullptr);
        QTest::mouseClick(size, Qt::LeftButton);
        QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(size, "12");
        QWidget* target = t.widget(d);
        ASSERT_NE(target, nullptr);
        target->setFocus();
        QTest::keyClick(target, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QApplication::processEvents();
        if (d.isVisible()) {
          ADD_FAILURE() << "the dialog is still open";
          d.reject();
        }
      });
      EXPECT_EQ(FrmConfig->FontDialog->Execute(), confirms);
      EXPECT_EQ(working.Color(), confirms ? 0x00FF00u : 0u);
      EXPECT_EQ(std::lround(working.PointSizeF()), confirms ? 12 : 10);
    }
}

// A screen reader meets one window, "Police", with every field and list named
// in French; the colour rows and the buttons keep the chooser's edges, and no
// grip sits inside the window.
TEST_F(EditWindowTest, RealFontDialogIsOneNamedWindowOnOneGrid) {
  WhenModal([](QWidget* modal) {
    auto& d = *static_cast<QDialog*>(modal);
    auto fieldOf = [&d](QListView& list) -> QWidget* {
      for (QLineEdit* e : d.findChildren<QLineEdit*>())
        if (e->focusProxy() == &list) return e;
      return nullptr;
    };
    // A box is named by the label it is the buddy of, not by the choice it shows.
    struct Named {
      QWidget* widget;
      const char* name;
    };
    const Named named[] = {
        {fieldOf(ChooserList(d, 0)), "Police"},
        {&ChooserList(d, 0), "Polices"},
        {fieldOf(ChooserList(d, 1)), "Style de police"},
        {&ChooserList(d, 1), "Styles de police"},
        {SizeField(d), "Taille"},
        {&ChooserList(d, 2), "Tailles"},
        {d.findChild<QLineEdit*>("qt_fontDialog_sampleEdit"), "Exemple"},
        {Chooser(d).findChild<QComboBox*>(), "Système d'écriture"},
        {&Colours(d), "Couleur"},
    };
    auto nameOf = [](QAccessibleInterface* field) { return field->text(QAccessible::Name).toStdString(); };
    for (const Named& n : named) {
      SCOPED_TRACE(n.name);
      ASSERT_NE(n.widget, nullptr);
      QAccessibleInterface* field = QAccessible::queryAccessibleInterface(n.widget);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(nameOf(field), n.name);
      // Up to the application: one dialog level, the Police window.
      std::vector<std::string> dialogs;
      for (QAccessibleInterface* up = field->parent(); up; up = up->parent())
        if (up->role() == QAccessible::Dialog) dialogs.push_back(up->text(QAccessible::Name).toStdString());
      EXPECT_EQ(dialogs, std::vector<std::string>{"Police"});
    }
    // Nothing the user can reach is left for the screen reader to guess.
    for (QWidget* w : d.findChildren<QWidget*>()) {
      const bool box = qobject_cast<QComboBox*>(w);
      const bool field = box || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                         qobject_cast<QCheckBox*>(w);
      if (!field || !w->isVisible()) continue;
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
      EXPECT_NE(nameOf(accessible), "") << w->metaObject()->className();
      if (box) {
        EXPECT_NE(accessible->text(QAccessible::Name), accessible->text(QAccessible::Value));
      }
    }

    for (QSizeGrip* grip : d.findChildren<QSizeGrip*>()) EXPECT_FALSE(grip->isVisible());
    auto edges = [&d](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
    const QRect family = edges(fieldOf(ChooserList(d, 0)));
    const QRect colours = edges(&Colours(d));
    EXPECT_EQ(colours.left(), family.left());
    EXPECT_EQ(colours.right(), family.right());
    EXPECT_EQ(edges(Chooser(d).findChild<QComboBox*>()).left(), family.left());
    auto labelOf = [&d](QWidget* buddy) -> QWidget* {
      for (QLabel* l : d.findChildren<QLabel*>())
        if (l->buddy() == buddy) return l;
      return nullptr;
    };
    ASSERT_NE(labelOf(&Colours(d)), nullptr);
    EXPECT_EQ(edges(labelOf(&Colours(d))).left(), edges(labelOf(&ChooserList(d, 0))).left());
    const QRect buttons = edges(d.findChild<QDialogButtonBox*>());
    EXPECT_EQ(buttons.right(), edges(SizeField(d)).right());
    EXPECT_GT(buttons.top(), colours.bottom());
    PressOk(d);
  });
  EXPECT_TRUE(FrmConfig->FontDialog->Execute());
}

// The Police dialog shows the colour the text has: the editor's own font in the
// theme's text colour (light on a dark theme), which OK keeps; black only when
// chosen, and then shown black even on a dark theme.
TEST_F(EditWindowTest, PoliceDialogShowsTheColourTheTextHas) {
  const QColor light(238, 238, 236);  // DarkPalette's text
  struct Case {
    const char* name;
    bool dark;
    std::vector<const char*> picks;  // one showing of the dialog each; nullptr: OK untouched
    QColor editorText;               // what the editor shows afterwards
  };
  const Case cases[] = {
      {"dark theme, untouched", true, {nullptr}, light},
      {"dark theme, black chosen", true, {"Noir"}, QColor(0, 0, 0)},
      {"dark theme, red then the theme's colour again", true, {"Rouge", "Couleur du thème"}, light},
      {"light theme, untouched", false, {nullptr}, QApplication::palette().color(QPalette::Text)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaletteScope theme(c.dark ? DarkPalette() : QApplication::palette());
    TearDown();
    SetUp();
    const QColor themeText = QApplication::palette().color(QPalette::Text);
    for (const char* pick : c.picks) {
      RunRealFontDialog(EditorButton, [&](QDialog& d) {
        QComboBox& colours = Colours(d);
        auto* sample = d.findChild<QLineEdit*>("qt_fontDialog_sampleEdit");
        ASSERT_NE(sample, nullptr);
        auto shown = [&colours] {
          return colours.itemIcon(colours.currentIndex()).pixmap(16, 16).toImage().pixelColor(8, 8);
        };
        if (Memo().Font().Color() == ColorFromIdentifier("clWindowText")) {
          EXPECT_EQ(colours.currentText().toStdString(), "Couleur du thème");
          EXPECT_EQ(shown(), themeText);
        }
        // The sample is written in the colour the list shows.
        EXPECT_EQ(sample->palette().color(QPalette::Text), shown());
        if (pick) colours.setCurrentIndex(colours.findText(QString::fromUtf8(pick)));
        EXPECT_EQ(sample->palette().color(QPalette::Text), shown());
        PressOk(d);
      });
    }
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      EXPECT_EQ(Memo().Editor()->palette().color(group, QPalette::Text), c.editorText);
  }
}

// Colours chosen in the Police dialogs reach what the user sees: the editor's
// text once the dialog closes, and the printed page.
TEST_F(EditWindowTest, ChosenColoursShowInTheEditorAndOnThePage) {
  RunRealFontDialog(EditorButton, [](QDialog& d) {
    Colours(d).setCurrentIndex(Colours(d).findText("Bleu"));
    PressOk(d);
  });
  RunRealFontDialog(PrinterButton, [](QDialog& d) {
    Colours(d).setCurrentIndex(Colours(d).findText("Rouge"));
    PressOk(d);
  });
  EXPECT_EQ(Memo().Font().Color(), 0xFF0000u);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    EXPECT_EQ(Memo().Editor()->palette().color(group, QPalette::Text), QColor(0, 0, 255));

  QTemporaryDir dir;
  const QString pdf = dir.filePath("couleur.pdf");
  Printer().SetOutputFileName(U(pdf));
  Memo().SetText("MMMMMMMM MMMMMMMM MMMMMMMM\r\n");
  PushModalAnswer([](QDialog&) { return int(QDialog::Accepted); });
  FrmEdit->CmdImprime->Click();
  const TPdfInks inks = ReadPdfInks(pdf);
  EXPECT_GT(inks.saturation, 100);
  EXPECT_EQ(inks.mostSaturated.hue(), 0) << "red";
}

// Paper has no theme: the editor's own font, in the theme's light text colour
// on a dark theme, prints black.
TEST_F(EditWindowTest, TheThemesTextColourPrintsBlack) {
  PaletteScope theme(DarkPalette());
  TearDown();
  SetUp();
  QTemporaryDir dir;
  const QString pdf = dir.filePath("theme.pdf");
  Printer().SetOutputFileName(U(pdf));
  Memo().SetText("MMMMMMMM MMMMMMMM MMMMMMMM\r\n");
  PushModalAnswer([](QDialog&) { return int(QDialog::Accepted); });
  FrmEdit->CmdImprime->Click();
  const TPdfInks inks = ReadPdfInks(pdf);
  EXPECT_LE(inks.saturation, 2);
  EXPECT_LT(inks.lowest, 160) << "dark ink, not the light text of the screen";
}
