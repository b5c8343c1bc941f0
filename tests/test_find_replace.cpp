// The find, replace and find-next commands on the real main window, driven
// through the dialogs' own events.
#include <QAction>
#include <QDialog>
#include <QPlainTextEdit>
#include <QScreen>

#include <chrono>

#include "EditFixture.h"
#include "MemoSupport.h"
#include "platform/core/CodePage.h"
#include "platform/core/FindOptions.h"

using namespace platform;

namespace {
using enum TFindOption;

// Presses a button of the replace dialog with the given texts and options.
void PressReplace(TReplaceDialog& dialog, const std::string& find, const std::string& replace,
                  TFindOptions options) {
  // The options carry which button was pressed: frReplace for one occurrence, frReplaceAll for all
  // of them. Texts and options must be in the dialog before the call, since Replace is handed
  // nothing but the dialog.
  dialog.SetFindText(find);
  dialog.SetReplaceText(replace);
  dialog.SetOptions(options);
  FrmEdit->Replace(&dialog);
}
}  // namespace

// Runs every case on the same window and dialog, so each pass sets text, flag, selection, find
// text, replacement and options anew. A setting left out here would leak from one case into the
// next.
TEST_F(EditWindowTest, ReplaceCases) {
  struct Case {
    const char* name;
    std::string text;
    int selStart, selLength;
    std::string find, replace;
    TFindOptions options;
    std::string textAfter;
    int selStartAfter, selLengthAfter;
    bool message;
  };
  // Positions count characters from 0. In the first case both words become "x", and the caret ends
  // behind the last replacement, at 3 in "x x bar". Backward, the search goes on before the
  // inserted text: "a a a" gives "aa aa aa" with the caret at 0, although "aa" itself holds "a".
  // With "foofoo" selected, the selection is not the find text as a whole, so nothing is replaced
  // and the next "foo" after it, at 7, is selected.
  const Case cases[] = {
      {"replace all, case ignored", "foo Foo bar", 0, 0, "foo", "x", {frDown, frReplaceAll},
       "x x bar", 3, 0, false},
      {"replace all, nothing found: nothing changes", "abc def", 1, 2, "zz", "y",
       {frDown, frReplaceAll}, "abc def", 1, 2, false},
      {"selection FOO replaced despite match case, next searched with case", "FOO foo FOO", 0, 3,
       "foo", "x", {frDown, frReplace, frMatchCase}, "x foo FOO", 2, 3, false},
      {"replace at the last occurrence: replaced, then not found", "a foo", 2, 3, "foo", "bar",
       {frDown, frReplace}, "a bar", 5, 0, true},
      {"selection not an occurrence: the next one is selected", "ab foo", 0, 1, "foo", "x",
       {frDown, frReplace}, "ab foo", 3, 3, false},
      {"backward replace all whose replacement holds the find text ends", "a a a", 5, 0, "a", "aa",
       {frReplaceAll}, "aa aa aa", 0, 0, false},
      {"backward replace all from a selected occurrence", "foo", 0, 3, "foo", "xfoo",
       {frReplaceAll}, "xfoo", 0, 0, false},
      {"replace all from a selected occurrence", "foo bar Foo", 0, 3, "foo", "foo!",
       {frDown, frReplaceAll}, "foo! bar foo!", 13, 0, false},
      {"backward replace all from the last word selected", "foo bar foo", 8, 3, "foo", "xfoo",
       {frReplaceAll}, "xfoo bar xfoo", 0, 0, false},
      {"backward replace selects the occurrence before the inserted text", "foo bar foo", 8, 3,
       "foo", "xfoo", {frReplace}, "foo bar xfoo", 0, 3, false},
      {"a long selection is not replaced on a partial match", "foofoo foo", 0, 6, "foo", "x",
       {frDown, frReplace}, "foofoo foo", 7, 3, false},
      {"empty find text replaces nothing", "abc", 1, 0, "", "x", {frDown, frReplaceAll}, "abc", 1,
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A replace-all that never ends fails here, not at the runner's time-out.
    const TDeadline deadline(std::string("a replace of case ") + c.name);
    Memo().SetText(c.text);
    // Setting the text marks the document modified, so the flag is cleared after it and not
    // before.
    Doc().DocModified = false;
    Memo().SetSelStart(c.selStart);
    Memo().SetSelLength(c.selLength);
    SeenBox seen;
    // The answer has to be waiting before the press, because the message box is modal and Replace
    // does not return until it is closed.
    if (c.message) AnswerBox(mrOk, &seen);
    PressReplace(*FrmEdit->ReplaceDialog, c.find, c.replace, c.options);
    EXPECT_EQ(Memo().Text(), c.textAfter);
    EXPECT_EQ(Memo().SelStart(), c.selStartAfter);
    EXPECT_EQ(Memo().SelLength(), c.selLengthAfter);
    // The flag must follow the text exactly: a press that merely selects the next occurrence
    // leaves the document unmodified.
    EXPECT_EQ(Doc().DocModified, c.text != c.textAfter);
    if (c.message) {
      // One box, even though the replacement itself succeeded: it reports that no further
      // occurrence follows.
      EXPECT_EQ(seen.count, 1);
      EXPECT_EQ(seen.text, QString::fromUtf8("La chaine \"") + Q(c.find) + QString::fromUtf8("\" n'éxiste pas."));
      EXPECT_EQ(seen.caption, Q(ProgramFileName()));
      EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    }
  }
}

// A line break can be searched for like other text. Both CR LF pairs become spaces, so three lines
// shrink to one, and the count shown must follow without a further event.
TEST_F(EditWindowTest, ReplaceAllMarksModifiedAndRefreshesTheCount) {
  Memo().SetText("un\r\ndeux\r\nun");
  Doc().DocModified = false;
  Memo().SetSelStart(0);
  PressReplace(*FrmEdit->ReplaceDialog, "\r\n", " ", {frDown, frReplaceAll});
  EXPECT_EQ(Memo().Text(), "un deux un");
  EXPECT_TRUE(Doc().DocModified);
  EXPECT_EQ(LineCountText(), "Nb lignes : 1");
}

// Undo takes back a whole replace-all, the selected occurrence's replacement
// with it, and the count follows.
TEST_F(EditWindowTest, ReplaceAllIsOneUndoStep) {
  Memo().SetText("un deux un\r\ntrois un");
  Memo().SetSelStart(0);
  Memo().SetSelLength(2);
  QApplication::processEvents();
  PressReplace(*FrmEdit->ReplaceDialog, "un", "une longue suite de mots qui passe a la ligne",
               {frDown, frReplaceAll});
  // The long replacement has to wrap and so change the count. Without that, the count of 2
  // expected after the undo would prove nothing.
  ASSERT_NE(LineCountText(), "Nb lignes : 2");
  Memo().Editor()->undo();
  EXPECT_EQ(Memo().Text(), "un deux un\r\ntrois un");
  EXPECT_EQ(LineCountText(), "Nb lignes : 2");
  // Being back at the old text does not clear the modified flag.
  EXPECT_TRUE(Doc().DocModified);
}

// One long wrapped line of generated data, as replace-all meets it.
TEST_F(EditWindowTest, LineCountAfterReplaceAllOnOneLongLineIsExact) {
  std::string line;
  // 1500 groups of four characters. Replacing "x" by "yy" makes each group five long, hence the
  // 7500 characters expected below.
  for (int i = 0; i < 1500; ++i) line += "x00 ";
  Memo().SetText(line);
  Memo().SetSelStart(0);
  QApplication::processEvents();
  const std::string before = LineCountText();
  PressReplace(*FrmEdit->ReplaceDialog, "x", "yy", {frDown, frReplaceAll});
  EXPECT_EQ(Memo().GetTextLen(), 1500 * 5);
  // The count must really change, or a stale one could pass the exact comparison that follows.
  EXPECT_NE(LineCountText(), before);
  EXPECT_EQ(LineCountText(), "Nb lignes : " + std::to_string(LinesFromScratch(Memo())));
  // Compared a second time once the pending events have run, so that late layout work cannot leave
  // the shown count behind.
  QApplication::processEvents();
  EXPECT_EQ(LineCountText(), "Nb lignes : " + std::to_string(LinesFromScratch(Memo())));
}

TEST_F(EditWindowTest, NotFoundMessageIsCutAt255Characters) {
  EXPECT_EQ(Utf8FromBytes(NotFoundMessage("foo")), "La chaine \"foo\" n'éxiste pas.");
  // The fixed parts take 11 and 15 characters, 26 together, which holds because the accented
  // letter is a single byte in the message. That is also why the first check converts to UTF-8
  // before comparing.
  EXPECT_EQ(NotFoundMessage("").size(), 26u);
  std::string longText(240, 'z');
  std::string message = NotFoundMessage(longText);
  EXPECT_EQ(message.size(), 255u);
  EXPECT_EQ(message.substr(0, 11), "La chaine \"");
  // Uncut, the message would have 11 + 240 + 15 = 266 bytes. The opening and the 240 letters fill
  // 251, so just four bytes of the ending remain, up to the apostrophe.
  EXPECT_EQ(message.substr(251), "\" n'");
}

TEST_F(EditWindowTest, FindNextIsEnabledOnceTheFindDialogShowsAndUsesItsSettingsOnly) {
  TFrmEdit& f = *FrmEdit;
  f.CmdRemplace->Click();
  // Opening the replace dialog does not enable find-next; showing the find dialog does, and
  // closing it again leaves the command enabled.
  EXPECT_FALSE(f.CmdSuivant->Enabled());
  f.ReplaceDialog->CloseDialog();

  f.MnuCherche->Action()->trigger();
  EXPECT_TRUE(f.FindDialog->Showing());
  EXPECT_TRUE(f.CmdSuivant->Enabled());
  EXPECT_TRUE(f.MnuSuivant->Enabled());
  f.FindDialog->CloseDialog();
  EXPECT_TRUE(f.CmdSuivant->Enabled());

  Memo().SetText("alpha beta alpha");
  Memo().SetSelStart(0);
  f.FindDialog->SetFindText("alpha");
  f.FindDialog->SetOptions({frDown, frFindNext});
  // A decoy: had find-next read the replace dialog, it would select "beta" at 6.
  f.ReplaceDialog->SetFindText("beta");
  f.CmdSuivant->Click();
  // An occurrence that starts right at the caret counts as found. The next search starts behind
  // the selection and reaches the second "alpha" at 11.
  EXPECT_EQ(Memo().SelStart(), 0);
  EXPECT_EQ(Memo().SelLength(), 5);
  f.MnuSuivant->Action()->trigger();
  EXPECT_EQ(Memo().SelStart(), 11);

  SeenBox seen;
  AnswerBox(mrOk, &seen);
  f.CmdSuivant->Click();
  EXPECT_EQ(seen.text, "La chaine \"alpha\" n'éxiste pas.");
  // A failed search leaves the last occurrence selected where it was.
  EXPECT_EQ(Memo().SelStart(), 11);
}

// Find accepts either dialog and takes text and options from the one it is given, here finding
// "deux" at 3.
TEST_F(EditWindowTest, FindThroughTheReplaceDialogUsesItsOwnTexts) {
  Memo().SetText("un deux");
  Memo().SetSelStart(0);
  FrmEdit->ReplaceDialog->SetFindText("deux");
  FrmEdit->ReplaceDialog->SetOptions({frDown, frFindNext});
  FrmEdit->Find(FrmEdit->ReplaceDialog);
  EXPECT_EQ(Memo().SelStart(), 3);
  EXPECT_EQ(Memo().SelText(), "deux");
}

// The dialogs open beside the window where the screen has room, and move off
// each occurrence they find, wherever they were put.
TEST_F(EditWindowTest, DialogsKeepTheFoundOccurrenceInSight) {
  TFrmEdit& f = *FrmEdit;
  QWidget* window = f.Widget();
  const QRect screen = window->screen()->availableGeometry();
  // No narrower than its toolbar: pushed past the screen's left edge, so that
  // 260 pixels of it show and the screen has room beside it.
  window->resize(0, 400);
  window->move(screen.topLeft() - QPoint(window->frameGeometry().width() - 260, 0));
  QApplication::processEvents();
  f.CmdRemplace->Click();
  QDialog* replace = f.ReplaceDialog->Dialog();
  EXPECT_FALSE(replace->frameGeometry().intersects(window->frameGeometry()));
  EXPECT_TRUE(screen.contains(replace->frameGeometry()));
  f.ReplaceDialog->CloseDialog();
  window->resize(548, 379);
  // Centred, the window leaves the dialogs less room beside it, and the cases below put them over
  // the text on purpose.
  window->move(screen.center() - window->rect().center());
  QApplication::processEvents();

  std::string text;
  for (int i = 0; i < 40; ++i) text += "ligne " + std::to_string(i) + " du texte\r\n";
  Memo().SetText(text);
  struct Case {
    const char* name;
    TFindDialog* dialog;
    std::string find;
    TFindOptions options;
  };
  const Case cases[] = {
      {"find, line 3", f.FindDialog, "ligne 3 ", {frDown, frFindNext}},
      {"find, line 35 scrolled into view", f.FindDialog, "ligne 35", {frDown, frFindNext}},
      {"replace selects the next, line 6", f.ReplaceDialog, "ligne 6 ", {frDown, frReplace}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With the caret at the start and nothing selected, Replace has no occurrence to replace and
    // just selects the next one.
    Memo().SetSelStart(0);
    c.dialog->Execute();
    QDialog* dialog = c.dialog->Dialog();
    // Over the text area, as a user may have left it.
    const QRect text = f.MmoEdit->Editor()->viewport()->rect().translated(
        f.MmoEdit->Editor()->viewport()->mapToGlobal(QPoint(0, 0)));
    dialog->move(text.topLeft());
    QApplication::processEvents();
    c.dialog->SetFindText(c.find);
    c.dialog->SetOptions(c.options);
    if (c.dialog == f.ReplaceDialog)
      f.Replace(c.dialog);
    else
      f.Find(c.dialog);
    QApplication::processEvents();
    // Stops here if the search failed, as the rectangle checks below would then speak of some
    // other place.
    ASSERT_EQ(Memo().SelText(), c.find);
    const QRect selection = Memo().SelectionRect();
    EXPECT_TRUE(text.contains(selection.center()));
    EXPECT_FALSE(dialog->frameGeometry().intersects(selection));
    // Moving off the occurrence must not push the dialog beyond the usable screen.
    EXPECT_TRUE(screen.contains(dialog->frameGeometry()));
    c.dialog->CloseDialog();
  }
}
