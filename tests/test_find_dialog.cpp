// The find and replace dialogs through their widgets, and FindInMemo on a real memo.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/core/Error.h"
#include "platform/dialogs/FindDialog.h"
#include "platform/forms/Form.h"
#include "platform/widgets/Memo.h"
#include "search/FindInMemo.h"

namespace {

using platform::TComponent;
using platform::TFindDialog;
using platform::TReplaceDialog;
using O = TFindOption;

// What a handler saw when an event came.
struct Event {
  // The name Record was given, "Found" or "Replaced"; tests compare it to see which handler ran.
  std::string handler;
  TComponent* sender;
  // Both texts are held as code page bytes, one byte per character, not as UTF-8: a typed œ is
  // stored here as \x9C.
  std::string findText;
  // Stays empty when the sender is a plain find dialog, which has no replace text.
  std::string replaceText;
  TFindOptions options;
};

// A form holding a memo and both dialogs, their events bound by name.
class TFrmFind : public platform::TForm {
 public:
  // Fields and handlers are registered under their names first and LoadDescription comes last, so
  // the names are known by the time the description is loaded. The tests use the three pointers as
  // soon as the constructor returns.
  TFrmFind() : TForm("TFrmFind", TestDataPath("find_dialog.form")) {
    Field("MmoEdit", MmoEdit);
    Field("FindDialog", FindDialog);
    Field("ReplaceDialog", ReplaceDialog);
    Handler("Found", &TFrmFind::Found);
    Handler("Replaced", &TFrmFind::Replaced);
    LoadDescription();
  }

  platform::TMemo* MmoEdit = nullptr;
  TFindDialog* FindDialog = nullptr;
  TReplaceDialog* ReplaceDialog = nullptr;
  // Events in the order they came. Tests check the size as well as the content, so a second,
  // unwanted event also fails them.
  std::vector<Event> events;

 private:
  void Found(TComponent* sender) { Record("Found", sender); }
  void Replaced(TComponent* sender) { Record("Replaced", sender); }
  // Copies the texts and options out of the dialog while the event is being handled, so later
  // changes to the dialog cannot alter what was recorded. The fatal assertion needs a function
  // returning void and leaves just this function: a sender that is no find dialog adds no event,
  // and the test goes on.
  void Record(const char* handler, TComponent* sender) {
    auto* dialog = dynamic_cast<TFindDialog*>(sender);
    ASSERT_NE(dialog, nullptr);
    // Null for the plain find dialog, and that is expected: it selects the empty replace text
    // below.
    auto* replace = dynamic_cast<TReplaceDialog*>(sender);
    events.push_back({handler, sender, dialog->FindText(),
                      replace ? replace->ReplaceText() : std::string(), dialog->Options()});
  }
};

// Presses and releases `key` on `widget`; what it ignores goes on to its parents.
void PressKey(QWidget* widget, Qt::Key key) {
  // sendEvent delivers the event directly and returns once it has been handled, so callers can
  // check the results on the next line without running an event loop. The widget must outlive the
  // press: Escape closes the dialog, and the release is still sent to the same box afterwards.
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

// Finds a widget by object name at any depth below the dialog's window. The check is EXPECT
// because the fatal ASSERT macros do not compile in a function that returns a value; the streamed
// name tells which widget was missing.
template <class W>
W* Child(TFindDialog& dialog, const char* name) {
  W* widget = dialog.Dialog()->findChild<W*>(QString::fromUtf8(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

// gtest builds a new fixture object for each test, so texts, options and recorded events start
// afresh every time. The clipboard belongs to the application and does carry over, which is why
// each paste below sets it first.
class FindDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { form = std::make_unique<TFrmFind>(); }

  // Types into a dialog's edit box as a user would, replacing what it holds;
  // key events carry the characters, so accented ones type too.
  void Type(TFindDialog& dialog, const char* edit, const QString& text) {
    QLineEdit* box = Child<QLineEdit>(dialog, edit);
    // With all selected, the first character typed replaces the old content. An empty `text` sends
    // no key at all and so leaves the box as it was.
    box->selectAll();
    // Goes by UTF-16 units, so a character that needs a surrogate pair would arrive as two
    // separate key presses. The case with such a character is pasted instead.
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(box, &press);
    }
  }

  std::unique_ptr<TFrmFind> form;
};

// One click on one button: which dialog, how the controls are set beforehand, and what must be
// reported.
struct ButtonCase {
  const char* name;
  bool replaceDialog;
  const char* button;
  bool wholeWord, matchCase, down;
  const char* handler;
  // The one button member that must be in the options afterwards; the other two must be absent.
  TFindOption reported;
};

class DialogEvents : public FindDialogTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(DialogEvents, ReportTextsAndControlsWithExactlyOneButtonMember) {
  const ButtonCase& c = GetParam();
  TFindDialog& dialog = c.replaceDialog ? static_cast<TFindDialog&>(*form->ReplaceDialog)
                                        : *form->FindDialog;
  // Stale button members and a member no control shows must come out right.
  dialog.SetOptions({O::frDown, O::frFindNext, O::frReplace, O::frReplaceAll, O::frShowHelp});
  ASSERT_TRUE(dialog.Execute());
  // Has to come before the click: the search buttons are disabled while the find text is empty,
  // and click() on a disabled button does nothing.
  Type(dialog, "FindEdit", QString::fromUtf8("œuvre"));
  if (c.replaceDialog) Type(dialog, "ReplaceEdit", QString::fromUtf8("été"));
  Child<QCheckBox>(dialog, "WholeWordBox")->setChecked(c.wholeWord);
  Child<QCheckBox>(dialog, "MatchCaseBox")->setChecked(c.matchCase);
  Child<QRadioButton>(dialog, c.down ? "DownButton" : "UpButton")->setChecked(true);

  // click() runs the handler before it returns, so the event can be checked straight away.
  Child<QPushButton>(dialog, c.button)->click();

  ASSERT_EQ(form->events.size(), 1u);
  const Event& e = form->events[0];
  EXPECT_EQ(e.handler, c.handler);
  EXPECT_EQ(e.sender, &dialog);
  EXPECT_EQ(e.findText, "\x9Cuvre");
  EXPECT_EQ(e.replaceText, c.replaceDialog ? "\xE9t\xE9" : "");
  // Built from the case, not from the options set at the start. For ReplaceAllUpWord it becomes
  // frReplaceAll, frShowHelp and frWholeWord: the earlier frDown, frFindNext and frReplace are
  // gone, while frShowHelp, which no control shows, has survived.
  TFindOptions expected{c.reported, O::frShowHelp};
  expected.Set(O::frWholeWord, c.wholeWord).Set(O::frMatchCase, c.matchCase).Set(O::frDown, c.down);
  EXPECT_EQ(e.options, expected);
  EXPECT_EQ(dialog.Options(), expected);
  EXPECT_TRUE(dialog.Showing());  // the dialog stays open after each event
}

// Find Next runs Found from either dialog, while both replace buttons run Replaced and differ only
// in the member reported. The last argument makes the case name part of the test name, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Buttons, DialogEvents,
    ::testing::Values(
        ButtonCase{"FindNext", false, "FindNextButton", false, false, true, "Found", O::frFindNext},
        ButtonCase{"FindNextUpWordCase", false, "FindNextButton", true, true, false, "Found",
                   O::frFindNext},
        ButtonCase{"FindNextWord", false, "FindNextButton", true, false, true, "Found",
                   O::frFindNext},
        ButtonCase{"ReplaceDialogFindNext", true, "FindNextButton", false, true, true, "Found",
                   O::frFindNext},
        ButtonCase{"Replace", true, "ReplaceButton", false, false, true, "Replaced", O::frReplace},
        ButtonCase{"ReplaceUpWordCase", true, "ReplaceButton", true, true, false, "Replaced",
                   O::frReplace},
        ButtonCase{"ReplaceAllCase", true, "ReplaceAllButton", false, true, true, "Replaced",
                   O::frReplaceAll},
        ButtonCase{"ReplaceAllUpWord", true, "ReplaceAllButton", true, false, false, "Replaced",
                   O::frReplaceAll}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindDialogTest, StartsEmptyDownwardsWithFrenchCaptions) {
  EXPECT_EQ(form->FindDialog->Options(), TFindOptions{O::frDown});
  EXPECT_EQ(form->ReplaceDialog->Options(), TFindOptions{O::frDown});
  EXPECT_FALSE(form->FindDialog->Showing());
  EXPECT_FALSE(form->ReplaceDialog->Showing());
  // The form's window is the parent and the dialog is not modal, so the memo stays usable while
  // the dialog is open.
  EXPECT_EQ(form->FindDialog->Dialog()->parentWidget(), form->Widget());
  EXPECT_FALSE(form->FindDialog->Dialog()->isModal());

  form->FindDialog->Execute();
  form->ReplaceDialog->Execute();
  EXPECT_EQ(form->FindDialog->Dialog()->windowTitle(), "Rechercher");
  EXPECT_EQ(form->ReplaceDialog->Dialog()->windowTitle(), "Remplacer");
  // The casts give both pointers the same type, which the braced list needs to deduce its element
  // type.
  for (TFindDialog* d : {static_cast<TFindDialog*>(form->FindDialog),
                         static_cast<TFindDialog*>(form->ReplaceDialog)}) {
    EXPECT_TRUE(Child<QRadioButton>(*d, "DownButton")->isChecked());
    // The ampersand marks the access key and is part of the text Qt returns, so it belongs in the
    // expected captions.
    EXPECT_EQ(Child<QRadioButton>(*d, "UpButton")->text(), "&Haut");
    EXPECT_EQ(Child<QRadioButton>(*d, "DownButton")->text(), "&Bas");
    EXPECT_EQ(Child<QCheckBox>(*d, "WholeWordBox")->text(), "Mot &entier");
    EXPECT_EQ(Child<QCheckBox>(*d, "MatchCaseBox")->text(), "Respecter la &casse");
    EXPECT_EQ(Child<QPushButton>(*d, "FindNextButton")->text(), "&Suivant");
    EXPECT_EQ(Child<QPushButton>(*d, "CancelButton")->text(), "Annuler");
    // The default button is the one Enter presses from an edit box.
    EXPECT_TRUE(Child<QPushButton>(*d, "FindNextButton")->isDefault());
    EXPECT_EQ(Child<QLineEdit>(*d, "FindEdit")->text(), "");
  }
  TFindDialog& r = *form->ReplaceDialog;
  EXPECT_EQ(Child<QPushButton>(r, "ReplaceButton")->text(), "&Remplacer");
  EXPECT_EQ(Child<QPushButton>(r, "ReplaceAllButton")->text(), "Remplacer &tout");
  QStringList labels;
  // The labels are looked up by their text, whatever their object names.
  for (QLabel* label : r.Dialog()->findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains("Rechercher :"));
  EXPECT_TRUE(labels.contains("Remplacer par :"));
  // The find dialog has no replace box at all, not even a hidden one.
  EXPECT_EQ(form->FindDialog->Dialog()->findChild<QLineEdit*>("ReplaceEdit"), nullptr);
}

TEST_F(FindDialogTest, ButtonCaptionsHaveRoomInsideTheirButtons) {
  struct Case {
    TFindDialog* dialog;
    QStringList captions;  // every button it shows
  };
  for (const Case& c : {Case{form->FindDialog, {"&Suivant", "Annuler"}},
                        Case{form->ReplaceDialog, {"&Suivant", "&Remplacer", "Remplacer &tout", "Annuler"}}}) {
    // Opened first, so that the widths measured below are those of the laid out dialog.
    c.dialog->Execute();
    QStringList seen;
    for (QPushButton* b : c.dialog->Dialog()->findChildren<QPushButton*>()) {
      seen << b->text();
      const QFontMetrics metrics = b->fontMetrics();
      // Room left on each side of a centred caption: a button 100 wide with a caption of 60 gives
      // 20. The ampersand is not drawn, so it is taken out of the copy before measuring.
      const int gap = (b->width() - metrics.horizontalAdvance(b->text().remove('&'))) / 2;
      EXPECT_GE(gap, metrics.averageCharWidth() + 2) << b->text().toStdString();
    }
    // Compares the whole list, so a missing button, an extra one or a changed order fails too.
    EXPECT_EQ(seen, c.captions);
  }
}

TEST_F(FindDialogTest, SearchButtonsWaitForAFindTextAndEnterFindsNext) {
  TFindDialog& d = *form->ReplaceDialog;
  d.Execute();
  for (const char* b : {"FindNextButton", "ReplaceButton", "ReplaceAllButton"})
    EXPECT_FALSE(Child<QPushButton>(d, b)->isEnabled()) << b;
  Type(d, "FindEdit", "x");
  for (const char* b : {"FindNextButton", "ReplaceButton", "ReplaceAllButton"})
    EXPECT_TRUE(Child<QPushButton>(d, b)->isEnabled()) << b;

  // The edit box does not consume Return; it passes to the dialog, which presses its default
  // button, Find Next, even though two other buttons are enabled.
  PressKey(Child<QLineEdit>(d, "FindEdit"), Qt::Key_Return);
  ASSERT_EQ(form->events.size(), 1u);
  EXPECT_EQ(form->events[0].handler, "Found");
  EXPECT_TRUE(form->events[0].options.Contains(O::frFindNext));
}

TEST_F(FindDialogTest, ClosingRaisesNothingAndKeepsWhatWasLastReported) {
  TFindDialog& d = *form->FindDialog;
  d.Execute();
  Type(d, "FindEdit", "begin");
  Child<QCheckBox>(d, "MatchCaseBox")->setChecked(true);
  Child<QPushButton>(d, "FindNextButton")->click();
  // frDown comes from the initial state, frMatchCase from the box ticked above and frFindNext from
  // the button clicked.
  const TFindOptions reported{O::frDown, O::frMatchCase, O::frFindNext};
  ASSERT_EQ(d.Options(), reported);

  // Every way of closing: none raises an event or changes the properties,
  // whatever was typed meanwhile.
  const std::vector<std::function<void()>> closes = {
      [&] { Child<QPushButton>(d, "CancelButton")->click(); },
      [&] { PressKey(Child<QLineEdit>(d, "FindEdit"), Qt::Key_Escape); },
      [&] { d.Dialog()->close(); },
      [&] { d.CloseDialog(); }};
  // The dialog is closed and opened again four times on the same form, so each round also checks
  // that the edits abandoned in the round before were dropped.
  for (std::size_t i = 0; i < closes.size(); ++i) {
    // Names the way of closing in a failure: 0 is Cancel, 1 Escape, 2 the window's close, 3
    // CloseDialog.
    SCOPED_TRACE(i);
    ASSERT_TRUE(d.Execute());
    // Re-opened: the last reported text and options, not what was typed before closing.
    EXPECT_EQ(Child<QLineEdit>(d, "FindEdit")->text(), "begin");
    EXPECT_TRUE(Child<QCheckBox>(d, "MatchCaseBox")->isChecked());
    // Text, case and direction are all changed without pressing a search button, so none of them
    // may reach the properties.
    Type(d, "FindEdit", "end");
    Child<QCheckBox>(d, "MatchCaseBox")->setChecked(false);
    Child<QRadioButton>(d, "UpButton")->setChecked(true);
    closes[i]();
    EXPECT_FALSE(d.Showing());
    // The one event is the click made before the loop.
    EXPECT_EQ(form->events.size(), 1u);
    EXPECT_EQ(d.FindText(), "begin");
    EXPECT_EQ(d.Options(), reported);
  }
  // The other dialog shares nothing.
  EXPECT_EQ(form->ReplaceDialog->FindText(), "");
  EXPECT_EQ(form->ReplaceDialog->Options(), TFindOptions{O::frDown});
}

TEST_F(FindDialogTest, ExecuteWhileOpenOnlyRaisesIt) {
  TReplaceDialog& d = *form->ReplaceDialog;
  d.SetFindText("foo");
  d.SetReplaceText("bar");
  // Without frDown the direction is upwards, so the Up button must be the checked one.
  d.SetOptions({O::frWholeWord});
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(Child<QLineEdit>(d, "FindEdit")->text(), "foo");
  EXPECT_EQ(Child<QLineEdit>(d, "ReplaceEdit")->text(), "bar");
  EXPECT_TRUE(Child<QCheckBox>(d, "WholeWordBox")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(d, "UpButton")->isChecked());

  Type(d, "FindEdit", "typed");
  Child<QCheckBox>(d, "WholeWordBox")->setChecked(false);
  // A second Execute on an open dialog must not load the properties into the controls again, or
  // the user's typing would be lost.
  ASSERT_TRUE(d.Execute());
  EXPECT_EQ(Child<QLineEdit>(d, "FindEdit")->text(), "typed");
  EXPECT_FALSE(Child<QCheckBox>(d, "WholeWordBox")->isChecked());
  // Typing alone does not change the property; the text is taken over when a search button is
  // pressed.
  EXPECT_EQ(d.FindText(), "foo");
  EXPECT_TRUE(form->events.empty());
}

TEST_F(FindDialogTest, TextsAreCodePageBytesOfAtMost255) {
  TReplaceDialog& d = *form->ReplaceDialog;
  d.SetFindText(std::string(300, 'a'));
  // One byte over the limit, to catch a cut that is off by one; the 300 above is well past it.
  d.SetReplaceText(std::string(256, 'b'));
  EXPECT_EQ(d.FindText(), std::string(255, 'a'));
  EXPECT_EQ(d.ReplaceText(), std::string(255, 'b'));

  // The property takes code page bytes and the box shows characters: \xE9 appears as é and \x80 as
  // €.
  d.SetFindText("caf\xE9 \x80");
  d.Execute();
  EXPECT_EQ(Child<QLineEdit>(d, "FindEdit")->text(), QString::fromUtf8("café €"));
  Child<QLineEdit>(d, "FindEdit")->setText(QString(400, 'c'));
  Child<QPushButton>(d, "FindNextButton")->click();
  EXPECT_EQ(d.FindText(), std::string(255, 'c'));

  // The boxes themselves stop at 255 characters, typed or pasted, so that what
  // the user sees is what is searched and put in the text, never cut unseen.
  for (const char* edit : {"FindEdit", "ReplaceEdit"}) {
    SCOPED_TRACE(edit);
    QLineEdit* box = Child<QLineEdit>(d, edit);
    // The first key replaces the old content, the box fills at 255 and the last 45 keys add
    // nothing.
    Type(d, edit, QString(300, 'd'));
    EXPECT_EQ(box->text().toStdString(), std::string(255, 'd'));
    // The box is full after the typing above, so it is emptied to give the paste room.
    box->clear();
    QGuiApplication::clipboard()->setText(QString(300, 'e'));
    box->paste();
    EXPECT_EQ(box->text().toStdString(), std::string(255, 'e'));
  }
}

// What the user types or pastes into a box: the box itself shows it fitted to
// the code page at once, the cursor stays after what went in, and the bytes
// reported are exactly what the box shows.
struct EntryCase {
  const char* name;
  const char* edit;
  bool paste;          // from the clipboard at `cursor` into `before`; else typed over all
  const char* before;  // UTF-8
  // Used for pasting only; typed cases start by selecting everything.
  int cursor;
  const char* entered;  // UTF-8
  const char* shown;    // UTF-8
  // Counted in the text as shown, not as entered: "a→b" is three characters but ends at 4, because
  // the arrow became two.
  int cursorAfter;
  // What the property must hold, in code page bytes. "a€bœ" is four bytes here, though longer in
  // UTF-8.
  std::string bytes;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of EntryCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class BoxEntry : public FindDialogTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(BoxEntry, ShowsAndStoresOnlyCodePageText) {
  const EntryCase& c = GetParam();
  TReplaceDialog& d = *form->ReplaceDialog;
  // Both texts start out known and not empty: a case for the replace box still needs a find text,
  // or Find Next would be disabled, and the box left alone must report its own value unchanged.
  d.SetFindText("x");
  d.SetReplaceText("y");
  ASSERT_TRUE(d.Execute());
  QLineEdit* box = Child<QLineEdit>(d, c.edit);
  if (c.paste) {
    box->setText(QString::fromUtf8(c.before));
    // setText moves the cursor to the end, so the position has to be set after it.
    box->setCursorPosition(c.cursor);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.entered));
    box->paste();
  } else {
    Type(d, c.edit, QString::fromUtf8(c.entered));
  }
  EXPECT_EQ(box->text(), QString::fromUtf8(c.shown));
  // A pasted emoji is two UTF-16 units but becomes one question mark: pasting it with é at 1 in
  // "ab" gives "a?éb" and leaves the cursor at 3, not 4.
  EXPECT_EQ(box->cursorPosition(), c.cursorAfter);

  Child<QPushButton>(d, "FindNextButton")->click();
  // Compared as std::string, since comparing the two pointers would compare addresses.
  const bool find = std::string(c.edit) == "FindEdit";
  EXPECT_EQ(d.FindText(), find ? c.bytes : "x");
  EXPECT_EQ(d.ReplaceText(), find ? "y" : c.bytes);
}

// A CR LF pair gives one space, not two, so the seven words with 28 letters and 6 spaces end at
// 34. The tab is kept: "a", a space, "->" and the tab are 5 characters put in at 1, hence the
// cursor at 6. Some byte strings are split in two literals because a hex escape runs on over every
// hex digit, and the b after \x80 is one.
INSTANTIATE_TEST_SUITE_P(
    Entries, BoxEntry,
    ::testing::Values(
        EntryCase{"TypedInCodePageKept", "FindEdit", false, "", 0, "a€bœ", "a€bœ", 4,
                  "a\x80" "b\x9C"},
        EntryCase{"TypedGreekBecomesQuestionMark", "FindEdit", false, "", 0, "aαb", "a?b", 3,
                  "a?b"},
        EntryCase{"TypedArrowBecomesItsSign", "FindEdit", false, "", 0, "a→b", "a->b", 4,
                  "a->b"},
        EntryCase{"TypedIntoReplaceBox", "ReplaceEdit", false, "", 0, "→é", "->é", 3, "->\xE9"},
        EntryCase{"PastedPairIsOneQuestionMark", "FindEdit", true, "ab", 1, "😀é", "a?éb", 3,
                  "a?\xE9" "b"},
        EntryCase{"PastedLineBreaksBecomeSpaces", "FindEdit", true, "", 0,
                  "un\r\ndeux\ntrois\rquatre\u2029cinq\u2028six\u0085sept",
                  "un deux trois quatre cinq six sept", 34, "un deux trois quatre cinq six sept"},
        EntryCase{"PastedIntoReplaceBoxMiddle", "ReplaceEdit", true, "[]", 1, "a\r\n→\t", "[a ->\t]",
                  6, "[a ->\t]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindDialogTest, DescriptionSettingsAndEventNames) {
  TReplaceDialog& d = *form->ReplaceDialog;
  platform::TValue text;
  // Description values are UTF-8; setting the property converts them, so œ becomes the single byte
  // \x9C.
  text.text = "bœuf";
  d.SetProperty("FindText", text);
  d.SetProperty("ReplaceText", text);
  EXPECT_EQ(d.FindText(), "b\x9C" "uf");
  EXPECT_EQ(d.ReplaceText(), "b\x9C" "uf");
  platform::TValue set;
  set.kind = platform::TValue::Kind::Set;
  set.items = {"frWholeWord", "frMatchCase"};
  d.SetProperty("Options", set);
  // The set replaces the options as a whole: the initial frDown is gone. The extra parentheses
  // keep the macro from splitting its argument at the comma inside the braces.
  EXPECT_EQ(d.Options(), (TFindOptions{O::frWholeWord, O::frMatchCase}));

  // An unknown member, property or event name is an error, not something skipped. ReplaceText and
  // OnReplace exist for the replace dialog alone, so the find dialog must refuse them.
  set.items = {"frNowhere"};
  EXPECT_THROW(d.SetProperty("Options", set), platform::EError);
  EXPECT_THROW(d.SetProperty("Caption", text), platform::EError);
  EXPECT_THROW(form->FindDialog->SetProperty("ReplaceText", text), platform::EError);
  EXPECT_THROW(form->FindDialog->BindEvent("OnReplace", [](TComponent*) {}), platform::EError);
  EXPECT_THROW(d.BindEvent("OnClose", [](TComponent*) {}), platform::EError);
}

// FindInMemo on the real memo: the selection it leaves, and the text untouched.
struct MemoCase {
  const char* name;
  std::string text;
  // Where the memo's selection stands before the search. Positions count bytes of `text` from 0,
  // and a line break counts as two.
  int selStart, selLength;
  std::string what;
  TFindOptions options;
  bool found;
  int wantStart, wantLength;  // the selection afterwards
};

class FindInMemoTest : public FindDialogTest, public ::testing::WithParamInterface<MemoCase> {};

TEST_P(FindInMemoTest, SelectsTheOccurrence) {
  const MemoCase& c = GetParam();
  const TDeadline deadline("a search in the memo");
  platform::TMemo& memo = *form->MmoEdit;
  memo.SetText(c.text);
  memo.SetSelStart(c.selStart);
  memo.SetSelLength(c.selLength);
  EXPECT_EQ(FindInMemo(memo, c.what, c.options), c.found);
  // Checked after a failed search as well, where the selection must be the one set above.
  EXPECT_EQ(memo.SelStart(), c.wantStart);
  EXPECT_EQ(memo.SelLength(), c.wantLength);
  EXPECT_EQ(memo.Text(), c.text);  // the search folds its own copy, never the text
}

// With neither frMatchCase nor frWholeWord, case is ignored and parts of words match.
const TFindOptions kDown{O::frDown};

// Downwards the search starts after the selection: "abcabc" with 0 to 3 selected finds the match
// at 3. Upwards, with no options set, it goes back from the caret: in "un\r\ndeux\r\ndeux" the
// words begin at 4 and 10, so from 14 it finds 10. By whole word, "cat concat" with the first word
// selected finds nothing, as the other "cat" ends a longer word, and does not wrap round to the
// start. An empty search string is never found.
INSTANTIATE_TEST_SUITE_P(
    Memo, FindInMemoTest,
    ::testing::Values(
        MemoCase{"AtEnd", "abc", 0, 0, "C", kDown, true, 2, 1},
        MemoCase{"AfterSelection", "abcabc", 0, 3, "abc", kDown, true, 3, 3},
        MemoCase{"NotFoundKeepsSelection", "abcabc", 0, 3, "ABC",
                 TFindOptions{O::frDown, O::frMatchCase}, false, 0, 3},
        MemoCase{"LineBreaksCountTwo", "un\r\ndeux\r\ndeux", 0, 0, "DEUX", kDown, true, 4, 4},
        MemoCase{"BackwardsFromCaret", "un\r\ndeux\r\ndeux", 14, 0, "deux", {}, true, 10, 4},
        MemoCase{"AccentsFold", "Une \xC9tude", 0, 0, "\xE9tude", kDown, true, 4, 5},
        MemoCase{"WholeWordLastWord", "cat concat", 0, 3, "cat",
                 TFindOptions{O::frDown, O::frWholeWord}, false, 0, 3},
        MemoCase{"WholeWordFirstWord", "cat concat", 0, 0, "cat",
                 TFindOptions{O::frDown, O::frWholeWord}, true, 0, 3},
        MemoCase{"EmptyString", "abc", 1, 1, "", kDown, false, 1, 1},
        MemoCase{"EmptyText", "", 0, 0, "a", kDown, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindDialogTest, RepeatedFindsWalkThroughTheMemo) {
  platform::TMemo& memo = *form->MmoEdit;
  // The words lie at 40000 and 40004, beyond 32767, so a position squeezed into a signed 16-bit
  // number would show up as a wrong start.
  memo.SetText(std::string(40000, ' ') + "fin fin");
  memo.SetSelStart(0);
  const TDeadline deadline("finding again and again");
  std::vector<int> starts;
  // Each match is left selected, and the next search goes on from its end. The limit of 10 ends
  // the loop if a search kept finding the same place or wrapped round.
  while (starts.size() < 10 && FindInMemo(memo, "FIN", TFindOptions{O::frDown, O::frWholeWord}))
    starts.push_back(memo.SelStart());
  EXPECT_EQ(starts, (std::vector<int>{40000, 40004}));
  // The third search fails and leaves the second "fin" selected.
  EXPECT_EQ(memo.SelLength(), 3);
}

}  // namespace
