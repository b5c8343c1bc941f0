// The main window as start-up leaves it, its layout, line count, clipboard
// commands, About box and quitting.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <QtTest/QTest>

#include "EditFixture.h"

using namespace platform;

// Checks the state that other tests build on: no name, no text, no changes, and find-next disabled
// until a find dialog has been shown.
TEST_F(EditWindowTest, StartsUntitledEmptyAndUnmodified) {
  EXPECT_EQ(FrmEdit->Caption(), "Scrivora [ ]");
  EXPECT_EQ(LineCountText(), "Nb lignes : 0");
  EXPECT_EQ(Memo().Text(), "");
  EXPECT_FALSE(Doc().DocModified);
  EXPECT_EQ(Doc().DocFileName, "");
  EXPECT_FALSE(FrmEdit->CmdSuivant->Enabled());
  EXPECT_FALSE(FrmEdit->MnuSuivant->Enabled());
  // The directory ends in its slash, so a file name can be appended directly, as the next check
  // does.
  EXPECT_EQ(ProgramDir.back(), '/');
  EXPECT_EQ(ProgramDir + ProgramFileName(), ProgramFilePath());
  // These compare addresses, not font values: editor and printer settings must refer to the memo's
  // own font object, and an equal copy would fail.
  EXPECT_EQ(EditorFont.Get(), &Memo().Font());
  EXPECT_EQ(PrinterFont.Get(), &Memo().Font());
  EXPECT_EQ(FrmEdit->ClientWidth(), 548);
  EXPECT_EQ(FrmEdit->ClientHeight(), 333);
  EXPECT_EQ(FrmEdit->Widget()->font().family(), "Arial");
  EXPECT_EQ(FrmEdit->Widget()->font().pixelSize(), 13);
  EXPECT_FALSE(FrmConfig->Showing());
}

// The toolbar as the window's make-up gives it: every button on the toolbar
// panel at its Left, Top 4, 25 x 25, where a click at its middle reaches it,
// with its hint and a glyph of two square images of the given size and colours.
TEST_F(EditWindowTest, ToolbarButtonsAsDesigned) {
  struct Button {
    int left;
    TBitBtn* button;
    const char* hint;
    int side;     // of each of the glyph's two images
    int colours;
  };
  TFrmEdit& f = *FrmEdit;
  const Button buttons[] = {
      {8, f.CmdNouveau, "Nouveau fichier", 16, 16},
      {40, f.CmdOuvrir, "Ouvrir un fichier", 16, 16},
      {72, f.CmdSauver, "Enregistrer le fichier", 16, 16},
      {104, f.CmdImprime, "Imprimer le fichier", 16, 16},
      {160, f.CmdCouper, "Couper", 16, 16},
      {192, f.CmdCopier, "Copier", 16, 16},
      {224, f.CmdColler, "Coller", 16, 16},
      {280, f.CmdCherche, "Chercher texte", 20, 16},
      {312, f.CmdRemplace, "Remplacer texte", 20, 16},
      {344, f.CmdSuivant, "Occurence suivante", 20, 16},
      {400, f.CmdAbout, "À propos de Scrivora", 20, 256},  // the hint is ours to word
      {432, f.CmdConfig, "Configurer l'application", 16, 16},
      {464, f.CmdQuitter, "Quitter l'application", 16, 16},
  };
  QWidget* toolbar = f.PnlOutils->Widget();
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.hint);
    QWidget* widget = b.button->Widget();
    EXPECT_EQ(widget->parentWidget(), toolbar);
    EXPECT_EQ(widget->geometry(), QRect(b.left, 4, 25, 25));
    EXPECT_TRUE(widget->isVisible());
    // The middle of a 25 pixel button is 12 in from its edge, so the first button is probed at
    // (20, 16). childAt gives the topmost visible child there, which shows up a widget lying over
    // the button.
    QWidget* hit = toolbar->childAt(b.left + 12, 4 + 12);
    // The hit may also be a widget inside the button's own, since the lookup goes down to the
    // innermost child.
    EXPECT_TRUE(hit == widget || widget->isAncestorOf(hit)) << "a click at its middle misses it";
    EXPECT_EQ(b.button->Hint(), b.hint);
    EXPECT_EQ(b.button->Caption(), "");
    // Without a focus policy, a click on the toolbar does not take the keyboard from the text.
    EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
    const QImage glyph(QString::fromStdString(":/glyphs/" + b.button->GlyphName()));
    // The two images stand side by side, so a side of 20 means a picture of 40 x 20.
    EXPECT_EQ(glyph.size(), QSize(2 * b.side, b.side));
    // Qt reports 0 colours for an image without a colour table, so this also requires the glyph to
    // be stored as an indexed picture.
    EXPECT_EQ(glyph.colorCount(), b.colours);
    EXPECT_FALSE(b.button->Button()->icon().isNull());
  }
  EXPECT_EQ(toolbar->geometry(), QRect(0, 0, 548, 33)) << "the toolbar panel, at the top";
  EXPECT_EQ(f.PnlOutils->Height(), 33);
  EXPECT_EQ(f.PnlEtat->Height(), 33);
  EXPECT_EQ(f.PnlLignes->Widget()->parentWidget(), f.PnlEtat->Widget());
  EXPECT_EQ(f.PnlLignes->Widget()->geometry(), QRect(8, 4, 185, 25));
  EXPECT_EQ(f.PnlLignes->Alignment(), TAlignment::taLeftJustify);
  EXPECT_EQ(f.PnlLignes->BevelOuter(), TBevelCut::bvLowered);
  EXPECT_EQ(f.PnlLignes->BorderWidth(), 2);
}

namespace {

// Where every opaque pixel of `glyph` shows as it is in `shot`; (-1, -1) when nowhere.
QPoint FindGlyph(const QImage& shot, const QImage& glyph) {
  // Tries each position from the top left, row by row. The bounds include the last position flush
  // with the right and bottom edges, and a glyph larger than the shot is tried nowhere and gives
  // (-1, -1).
  for (int top = 0; top + glyph.height() <= shot.height(); ++top)
    for (int left = 0; left + glyph.width() <= shot.width(); ++left) {
      // Pixels that are not fully opaque are left out of the comparison, because the button's face
      // or a halo may show through there. The first difference ends both loops.
      bool same = true;
      for (int y = 0; y < glyph.height() && same; ++y)
        for (int x = 0; x < glyph.width() && same; ++x)
          if (qAlpha(glyph.pixel(x, y)) == 255) same = shot.pixel(left + x, top + y) == glyph.pixel(x, y);
      if (same) return {left, top};
    }
  return {-1, -1};
}

}  // namespace

// Every glyph shows as stored, on a light face as on a dark one, also when the
// theme changes while the program runs; its black outline is bordered by light
// pixels on either face: on a dark one a halo does it, drawn only where the
// picture is transparent; on a light one nothing is added.
TEST_F(EditWindowTest, GlyphOutlinesStayVisibleOnEveryFace) {
  const TFrmEdit& e = *FrmEdit;
  const TFrmConfig& c = *FrmConfig;
  // The buttons of both windows, the main one and the configuration one.
  TBitBtn* const buttons[] = {e.CmdNouveau, e.CmdOuvrir, e.CmdSauver, e.CmdImprime, e.CmdCouper,
                              e.CmdCopier, e.CmdColler, e.CmdCherche, e.CmdRemplace, e.CmdSuivant,
                              e.CmdAbout, e.CmdConfig, e.CmdQuitter, c.CmdOk, c.CmdAnnuler,
                              c.CmdSetup, c.CmdPFont, c.CmdEFont};

  const QPalette light = QApplication::palette();
  PaletteScope restore(light);
  // The third round goes back to light after dark, to show that a halo drawn for the dark face is
  // gone again.
  const struct {
    const char* name;
    QPalette palette;
    bool dark;
  } themes[] = {{"light", light, false}, {"dark", DarkPalette(), true}, {"light again", light, false}};
  for (const auto& theme : themes) {
    SCOPED_TRACE(theme.name);
    QApplication::setPalette(theme.palette);
    QApplication::processEvents();  // Qt hands a new palette on to the windows from its loop
    for (TBitBtn* b : buttons) {
      SCOPED_TRACE(b->Name());
      const bool enabled = b->Enabled();
      // Picture 0 is the enabled one and picture 1 the disabled one. Both sides are converted to
      // the same format so that pixels can be compared by value; find-next, disabled at start,
      // exercises the second picture.
      const QImage stored = SplitGlyph(b->GlyphName(), 2)[enabled ? 0 : 1].toImage().convertToFormat(
          QImage::Format_ARGB32);
      const QImage shot = b->Button()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      const QPoint at = FindGlyph(shot, stored);
      // Everything below is measured from this position, so the round cannot go on without it.
      ASSERT_NE(at, QPoint(-1, -1)) << "the stored picture is not drawn as it is";
      int dim = 0;
      for (int y = 0; y < stored.height(); ++y)
        for (int x = 0; x < stored.width(); ++x) {
          // Looks at the eight neighbours of each opaque black pixel. Neighbours outside the
          // picture or not fully transparent are skipped, as those are not free for a halo.
          if (stored.pixel(x, y) != qRgb(0, 0, 0)) continue;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              if (!stored.rect().contains(nx, ny) || qAlpha(stored.pixel(nx, ny)) != 0) continue;
              // A grey value below 128 counts as dark. A pixel next to several black ones is
              // counted several times, which does no harm as the expected total is zero.
              if (qGray(shot.pixel(at.x() + nx, at.y() + ny)) < 128) ++dim;
            }
        }
      EXPECT_EQ(dim, 0) << "dark pixels around the black outline";
      // On a light face the icon must equal the stored picture pixel for pixel. Asking for the
      // button's own mode keeps a disabled button from being compared with its enabled picture.
      if (!theme.dark) {
        const QIcon::Mode mode = enabled ? QIcon::Normal : QIcon::Disabled;
        EXPECT_EQ(b->Button()->icon().pixmap(stored.size(), mode).toImage().convertToFormat(
                      QImage::Format_ARGB32),
                  stored);
      }
    }
  }
}

TEST_F(EditWindowTest, MenusAsDesigned) {
  struct Item {
    const char* caption;
    const char* shortcut;
  };
  struct Menu {
    TMenuItem* menu;
    const char* caption;
    std::vector<Item> items;
  };
  TFrmEdit& f = *FrmEdit;
  const Menu menus[] = {
      {f.MnuFichier, "&Fichiers",
       {{"&Nouveau", ""}, {"Ouvrir fichier...", ""}, {"&Enregistrer fichier", ""},
        {"En&registrer sous...", ""}, {"-", ""}, {"&Imprimer...", ""}, {"&Configuration", ""},
        {"-", ""}, {"&Quitter", ""}}},
      {f.MnuEdition, "&Edition", {{"&Couper", "Ctrl+X"}, {"Co&pier", "Ctrl+C"}, {"C&oller", "Ctrl+V"}}},
      {f.MnuChercher, "C&hercher",
       {{"&Chercher...", "Ctrl+F"}, {"&Remplacer...", "Ctrl+R"}, {"&Occurence suivante", "F3"}}},
  };
  // The sizes are asserted, here and for each menu, because the loops index both lists in step.
  ASSERT_EQ(f.MnuEdit->Items().size(), 3u);
  for (size_t m = 0; m < 3; ++m) {
    // Compares pointers, so the order of the menus is checked along with their identity.
    EXPECT_EQ(f.MnuEdit->Items()[m], menus[m].menu);
    EXPECT_EQ(menus[m].menu->Caption(), menus[m].caption);
    ASSERT_EQ(menus[m].menu->Items().size(), menus[m].items.size());
    for (size_t i = 0; i < menus[m].items.size(); ++i) {
      TMenuItem* item = menus[m].menu->Items()[i];
      const Item& want = menus[m].items[i];
      // Wrapped in a std::string because comparing two char pointers would compare addresses. A
      // caption of "-" stands for a separator.
      if (std::string(want.caption) == "-")
        EXPECT_TRUE(item->Action()->isSeparator());
      else
        EXPECT_EQ(item->Caption(), want.caption);
      EXPECT_EQ(item->ShortCutText(), want.shortcut);
    }
  }
  EXPECT_EQ(static_cast<QMainWindow*>(FrmEdit->Widget())->menuBar()->actions().size(), 3);
}

TEST_F(EditWindowTest, EditorFillsTheSpaceBetweenThePanelsAfterEveryResize) {
  TFrmEdit& f = *FrmEdit;
  // Some of these are smaller than the window allows, so the checks use the client size it really
  // got and not the size asked for.
  for (QSize size : {QSize(700, 500), QSize(300, 200), QSize(548, 60), QSize(900, 700)}) {
    f.Widget()->resize(size);
    QApplication::processEvents();
    SCOPED_TRACE(size.width());
    EXPECT_EQ(Memo().Left(), 0);
    EXPECT_EQ(Memo().Top(), f.PnlOutils->Top() + f.PnlOutils->Height());
    EXPECT_EQ(Memo().Width(), f.ClientWidth());
    // Once the two panels meet, no height is left for the text, and the expected value stops at 0
    // instead of going negative.
    EXPECT_EQ(Memo().Height(), std::max(0, f.PnlEtat->Top() - Memo().Top()));
    EXPECT_EQ(f.PnlEtat->Top() + f.PnlEtat->Height(), f.ClientHeight());
  }
}

TEST_F(EditWindowTest, LineCountFollowsEveryChange) {
  struct Case {
    std::string text;
    int lines;
  };
  const std::string longLine(400, 'm');
  // A line break at the very end opens no further counted line: "abc" with one break is 1 line,
  // with two breaks 2, and an empty text is 0.
  const Case cases[] = {
      {"", 0}, {"abc", 1}, {"abc\r\n", 1}, {"abc\r\n\r\n", 2}, {"a\r\nb\r\nc", 3},
  };
  for (const Case& c : cases) {
    Memo().SetText(c.text);
    EXPECT_EQ(LineCountText(), "Nb lignes : " + std::to_string(c.lines)) << c.text;
  }
  // A long line counts once for each displayed piece.
  Memo().SetText("");
  Memo().SetWidth(200);
  std::string words;
  // Adds words until the memo itself reports three displayed lines, which spares the test from
  // knowing the font's widths. The limit of 500 ends the loop should wrapping not happen.
  for (int i = 0; i < 500 && Memo().Lines().Count() < 3; ++i) {
    words += "mot ";
    Memo().SetText(words);
  }
  EXPECT_EQ(LineCountText(), "Nb lignes : 3");
  EXPECT_TRUE(Doc().DocModified);
}

// A keystroke repaints the status panels only when the count they show changes.
TEST_F(EditWindowTest, StatusPanelsRepaintOnlyForANewCount) {
  // An event filter that counts paint events; the comparison adds 1 or 0. Returning false lets
  // each event go on to its panel, so painting works as usual.
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      paints += e->type() == QEvent::Paint;
      return false;
    }
  } panels;
  // One counter serves both panels. Qt drops a filter whose object is destroyed, so the local
  // object needs no removal.
  FrmEdit->PnlEtat->Widget()->installEventFilter(&panels);
  FrmEdit->PnlLignes->Widget()->installEventFilter(&panels);
  Memo().SetText("un\r\ndeux");
  Memo().SetSelStart(2);
  QApplication::processEvents();
  // Reset after the events have run, so that the painting caused by the new text is not counted.
  panels.paints = 0;
  QWidget* editor = Memo().Editor();
  // Two letters and a backspace change the text inside the first line but leave the count at 2.
  // Events run after each key, so that a repaint asked for would be counted.
  for (Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_Backspace}) {
    QTest::keyClick(editor, key);
    QApplication::processEvents();
  }
  EXPECT_EQ(panels.paints, 0);
  EXPECT_EQ(LineCountText(), "Nb lignes : 2");
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(LineCountText(), "Nb lignes : 3");
  // The counter-check: Return makes a third line, and the same filter must now see painting.
  EXPECT_GT(panels.paints, 0);
}

// The count shown is brought up to date by changes of the text, not of the width. After the resize
// the panel keeps its number while the memo already has a different number of displayed lines.
TEST_F(EditWindowTest, ResizeThatRewrapsKeepsTheLastCount) {
  Memo().SetText(std::string(300, 'x') + " " + std::string(300, 'y'));
  std::string before = LineCountText();
  FrmEdit->Widget()->resize(250, 300);
  QApplication::processEvents();
  EXPECT_EQ(LineCountText(), before);
  // The number starts at position 12, behind "Nb lignes : ".
  EXPECT_NE(Memo().Lines().Count(), std::stoi(before.substr(12)));
}

TEST_F(EditWindowTest, ClipboardCommands) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  Memo().SetText("un\r\ndeux\r\ntrois");
  Doc().DocModified = false;
  Memo().SetSelStart(0);
  // Each line break counts as two characters: 2 + 2 + 4 + 2 = 10.
  Memo().SetSelLength(10);  // "un\r\ndeux\r\n"
  // The focus is taken away before each command so that the Focused check proves the command gave
  // it back.
  Memo().Editor()->clearFocus();
  FrmEdit->CmdCopier->Click();
  // Copying must not mark the document modified; cutting, further down, must. On the clipboard the
  // breaks are plain LF.
  EXPECT_FALSE(Doc().DocModified);
  EXPECT_EQ(clipboard->text(), "un\ndeux\n");
  EXPECT_TRUE(Memo().Focused());

  Memo().Editor()->clearFocus();
  // The selection made for the copy still stands, so the cut removes the same two lines.
  FrmEdit->CmdCouper->Click();
  EXPECT_EQ(Memo().Text(), "trois");
  EXPECT_TRUE(Doc().DocModified);
  EXPECT_EQ(LineCountText(), "Nb lignes : 1");

  // One break of each kind, LF, CR LF and CR. Pasting at the end of "trois" turns each into CR LF,
  // which gives four lines.
  clipboard->setText("a\nb\r\nc\rd");
  Memo().SetSelStart(5);
  Memo().Editor()->clearFocus();
  FrmEdit->MnuColler->Action()->trigger();
  EXPECT_EQ(Memo().Text(), "troisa\r\nb\r\nc\r\nd");
  EXPECT_EQ(LineCountText(), "Nb lignes : 4");
  EXPECT_TRUE(Memo().Focused());
}

TEST_F(EditWindowTest, ToolbarClickGivesTheFocusBackToTheText) {
  Memo().SetText("abc");
  Memo().SetSelStart(3);
  // Moves the focus off the text first. The click is a real mouse click on the button, so its
  // focus handling takes part.
  FrmEdit->Widget()->setFocus();
  QTest::mouseClick(FrmEdit->CmdCopier->Button(), Qt::LeftButton);
  EXPECT_TRUE(Memo().Focused());
  // Typing is the final proof: the letter lands at the old caret position, 3.
  QTest::keyClick(Memo().Editor(), Qt::Key_D);
  EXPECT_EQ(Memo().Text(), "abcd");
}

TEST_F(EditWindowTest, MenuShortcutsWinOverTheEditorsOwnKeys) {
  QGuiApplication::clipboard()->setText("colle");
  Memo().SetText("abc");
  Memo().SetFocus();
  Memo().SetSelStart(0);
  Memo().SetSelLength(1);
  QTest::keyClick(Memo().Editor(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Memo().Text(), "bc");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "a");
  // F3 does nothing while find-next is disabled, and finds once it is enabled.
  FrmEdit->FindDialog->SetFindText("c");
  Memo().SetSelStart(0);
  // The key changes nothing yet although the find text is set, because the command is still
  // disabled.
  QTest::keyClick(Memo().Editor(), Qt::Key_F3);
  EXPECT_EQ(Memo().SelLength(), 0);
  // Enabled by hand here, without showing the find dialog. The search from 0 in "bc" then selects
  // the "c" at 1.
  FrmEdit->MnuSuivant->SetEnabled(true);
  QTest::keyClick(Memo().Editor(), Qt::Key_F3);
  EXPECT_EQ(Memo().SelStart(), 1);
  EXPECT_EQ(Memo().SelLength(), 1);
}

TEST_F(EditWindowTest, ToolbarButtonsShowTheirHints) {
  QPushButton* button = FrmEdit->CmdOuvrir->Button();
  QPoint inside(5, 5);
  // Sends the tooltip event directly, with the position in button and in screen coordinates, so
  // the test need not wait for a mouse to rest there.
  QHelpEvent help(QEvent::ToolTip, inside, button->mapToGlobal(inside));
  QApplication::sendEvent(button, &help);
  EXPECT_EQ(QToolTip::text(), "Ouvrir un fichier");
  // Takes the tip down again so that it does not stay on the screen.
  QToolTip::hideText();
}

// Tab belongs to the text: it inserts a character and does not move the focus to another control.
TEST_F(EditWindowTest, TabTypesATab) {
  Memo().SetFocus();
  QTest::keyClick(Memo().Editor(), Qt::Key_Tab);
  EXPECT_EQ(Memo().Text(), "\t");
  EXPECT_TRUE(Memo().Focused());
}

TEST_F(EditWindowTest, AboutBoxShowsItsTextAndLeavesEverythingAlone) {
  // 3 spaces, 15 characters of name and version and 3 spaces make 21; the 22nd is the carriage
  // return. The text holds CR, but in the box the lines are separated by LF alone, so the first
  // line compared below ends in its spaces.
  EXPECT_EQ(AboutText().substr(0, 22), "   Scrivora v1.001   \r");
  Memo().SetText("abc");
  Memo().SetSelStart(1);
  Memo().SetSelLength(1);
  Doc().DocModified = false;
  SeenBox seen;
  AnswerBox(mrOk, &seen);
  FrmEdit->CmdAbout->Click();
  EXPECT_EQ(seen.caption, "Information");
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  QStringList lines = seen.text.split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "   Scrivora v1.001   ");
  EXPECT_TRUE(lines[1].startsWith("      ") && lines[1].contains("Scrivora") && lines[1].contains("2026"));
  EXPECT_TRUE(lines[2].startsWith("        "));

  // The real box closes with Enter and with Escape.
  // The key itself must close it, not a driver's or the watch's deadline.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    bool shown = false, closedByKey = false;
    // Set up before the click, because the click does not return while the box is open.
    WhenModal([key, &shown, &closedByKey](QWidget* box) {
      shown = true;
      QTest::keyClick(box, key);
      // Read inside the callback, straight after the key, so that a later closing by other means
      // does not count.
      closedByKey = !box->isVisible();
    });
    FrmEdit->CmdAbout->Click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(closedByKey);
  }
  // After three showings of the box, text, selection and modified flag must be as they were.
  EXPECT_EQ(Memo().Text(), "abc");
  EXPECT_EQ(Memo().SelStart(), 1);
  EXPECT_EQ(Memo().SelLength(), 1);
  EXPECT_FALSE(Doc().DocModified);
}

TEST_F(EditWindowTest, QuitRightAfterStartAsksNothing) {
  // No answer is prepared, since an unmodified document needs no question before quitting.
  FrmEdit->CmdQuitter->Click();
  EXPECT_TRUE(platform::Application().Terminated());
  EXPECT_FALSE(FrmEdit->Showing());
}

TEST_F(EditWindowTest, CloseBoxTakesTheSamePathAsQuit) {
  Memo().SetText("abc");
  // Cancel keeps both the window and the program, No ends both without saving. The two closings
  // come by different ways, the window's own close and the menu, and meet the same question.
  AnswerBox(mrCancel);
  FrmEdit->Widget()->close();
  EXPECT_TRUE(FrmEdit->Showing());
  EXPECT_FALSE(platform::Application().Terminated());
  AnswerBox(mrNo);
  FrmEdit->MnuQuitter->Action()->trigger();
  EXPECT_FALSE(FrmEdit->Showing());
  EXPECT_TRUE(platform::Application().Terminated());
}

// The session's closing of the windows asks nothing once the user answered its
// request to end, until the user types again.
TEST_F(EditWindowTest, SessionAnswerHoldsOnlyUntilTheUserTypesAgain) {
  // The new text counts as modified, which is what gives the close query something to ask.
  Memo().SetText("abc");
  AnswerBox(mrNo);
  ASSERT_TRUE(platform::Application().AnswerSessionEnd());
  // Typing voids the answer just given, so the close below must ask again. Cancel then keeps the
  // window open for the second half.
  QTest::keyClicks(Memo().Widget(), "d");
  SeenBox asked;
  AnswerBox(mrCancel, &asked);
  FrmEdit->Widget()->close();
  EXPECT_EQ(asked.count, 1);
  EXPECT_TRUE(FrmEdit->Showing());

  AnswerBox(mrNo);
  ASSERT_TRUE(platform::Application().AnswerSessionEnd());
  // This time nothing is typed after the answer and none is prepared for this close, which has to
  // go through without a question.
  FrmEdit->Widget()->close();
  EXPECT_FALSE(FrmEdit->Showing());
  EXPECT_TRUE(platform::Application().Terminated());
}

// A failure while the close query runs is shown and refuses the close: the text
// stays, unsaved as it is.
TEST_F(EditWindowTest, AFailureInTheCloseQueryKeepsTheWindowOpen) {
  Memo().SetText("abc");
  // Takes the place of the user's answer to the save question and throws from within it. The
  // answers are used in order, so the mrOk prepared next goes to the error box.
  platform::PushModalAnswer([](QDialog&) -> int { throw platform::EError("Disque plein"); });
  SeenBox error;
  AnswerBox(mrOk, &error);
  FrmEdit->MnuQuitter->Action()->trigger();
  // The full stop is added when the error is shown; the exception's text has none.
  EXPECT_EQ(error.text.toStdString(), "Disque plein.");
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_TRUE(FrmEdit->Showing());
  EXPECT_FALSE(platform::Application().Terminated());
  EXPECT_EQ(Memo().Text(), "abc");
  EXPECT_TRUE(Doc().DocModified);
}

// However small the window is made, the toolbar keeps every button and the
// status pane its line count: the quit button ends at 464 + 25, with the
// toolbar's margin of 8 after it, and the two panels are 33 high.
TEST_F(EditWindowTest, ShrinkingKeepsTheToolbarAndTheStatusPaneWhole) {
  TFrmEdit& f = *FrmEdit;
  f.Widget()->resize(50, 50);
  QApplication::processEvents();
  // 497 wide and 66 high, although 50 x 50 was asked for.
  EXPECT_EQ(f.ClientWidth(), 464 + 25 + 8);
  EXPECT_EQ(f.ClientHeight(), 33 + 33);
  for (TPanel* panel : {f.PnlOutils, f.PnlEtat}) {
    EXPECT_EQ(panel->Width(), f.ClientWidth());
    // Direct children only, because their geometry is in the panel's coordinates; that of deeper
    // widgets is relative to their own parents.
    for (QWidget* child : panel->Widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      EXPECT_TRUE(panel->Widget()->rect().contains(child->geometry())) << child->objectName().toStdString();
  }
  // The status pane follows the toolbar directly, and the text between them is squeezed to a
  // height of 0.
  EXPECT_EQ(f.PnlEtat->Top(), f.PnlOutils->Height());
  EXPECT_EQ(Memo().Height(), 0);
}
