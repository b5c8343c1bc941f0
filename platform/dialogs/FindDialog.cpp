/*
 * Runs the modeless search window and its search-and-replace form, both built by one constructor
 * whose flag adds a second field and two buttons. The component holds the texts, as bytes, and the
 * options; the widgets are a view of them, filled when the window opens and by the setters while
 * it shows. What the user types comes back only through Report, at a click on a search or replace
 * button, which stores the widgets' state and then calls the handler bound to that button. No
 * searching is done here. Execute returns at once, and closing only hides the window, ready for
 * the next Execute.
 */
#include "platform/dialogs/FindDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/core/Error.h"
#include "platform/dialogs/DialogWindow.h"
#include "platform/widgets/QtText.h"

namespace platform {
namespace {

// The limit counts bytes here and characters in the edit boxes, which take the same constant as
// their maximum length. A shorter text, even an empty one, comes back whole.
std::string CutText(std::string_view bytes) {
  return std::string(bytes.substr(0, TFindDialog::kMaxTextLength));
}

// Rewrites an edit box as it is typed or pasted into, so that the box shows
// exactly the bytes that will be searched or put in the text.
class TCodePageValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // Always accepts, after fitting `input` and `pos`: a line break becomes a space.
  State validate(QString& input, int& pos) const override {
    // The cursor goes through the fitting with the text, so that it can keep its place when
    // characters change.
    input = FitToCodePage(input, TBreaks::AsSpace, &pos);
    return Acceptable;
  }
};

QPushButton* AddButton(QVBoxLayout* column, const char* caption, const char* name) {
  auto* button = new QPushButton(QString::fromUtf8(caption));
  button->setObjectName(QString::fromUtf8(name));
  // Two average characters of room each side of the caption: Qt's own width
  // lets a long caption ("Remplacer tout") touch the button's edges.
  const QFontMetrics metrics = button->fontMetrics();
  // The '&' that marks the shortcut key is not drawn, so it is taken out of a copy before
  // measuring. With a caption of 80 pixels and an average character of 7, room is 80 + 28 = 108,
  // which wins over a size hint of 90.
  const int room = metrics.horizontalAdvance(button->text().remove('&')) + 4 * metrics.averageCharWidth();
  button->setMinimumWidth(std::max(button->sizeHint().width(), room));
  column->addWidget(button);
  return button;
}

QLineEdit* AddField(QGridLayout* grid, int row, const char* caption, const char* name) {
  auto* label = new QLabel(QString::fromUtf8(caption));
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromUtf8(name));
  edit->setMaxLength(TFindDialog::kMaxTextLength);
  // The box is the validator's parent and deletes it.
  edit->setValidator(new TCodePageValidator(edit));
  edit->setMinimumWidth(220);
  label->setBuddy(edit);
  grid->addWidget(label, row, 0);
  grid->addWidget(edit, row, 1);
  return edit;
}

// Space left between the dialog and what it keeps clear of.
constexpr int kClearance = 8;

// Puts `dialog`, about to open, beside `window` on its screen: on the side
// where it covers least of the window (none where the screen has room), its
// top level with the window's; when it must cover some, level with the
// window's bottom, where it hides no toolbar. Its frame is taken to be the window's.
void PlaceBeside(QDialog& dialog, const QWidget& window) {
  // A worked case: on a screen 1920 wide, a window from x = 100 to 899 and a dialog 400 wide give
  // right = 900, covering nothing, and left = 0, covering 300, so the dialog goes to 900. With the
  // window over the whole width, right = 1520 and left = 0 each cover 400; the tie goes to the
  // right, level with the window's bottom.
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QRect avail = screen->availableGeometry();
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  // The dialog has not been laid out for showing yet, so its size must be settled before width and
  // height are read.
  dialog.adjustSize();
  const int w = dialog.width() + (outer.width() - inner.width());
  const int h = dialog.height() + (outer.height() - inner.height());
  const int right = std::max(avail.left(), std::min(outer.right() + 1, avail.right() + 1 - w));
  const int left = std::min(avail.right() + 1 - w, std::max(outer.left() - w, avail.left()));
  const int coverRight = std::max(0, outer.right() + 1 - right);
  const int coverLeft = std::max(0, left + w - outer.left());
  const int x = coverLeft < coverRight ? left : right;
  const int level = std::min(coverLeft, coverRight) > 0 ? outer.bottom() + 1 - h : outer.top();
  // The top edge is applied last, so a dialog taller than the screen keeps its title bar in view.
  const int y = std::max(avail.top(), std::min(level, avail.bottom() + 1 - h));
  dialog.move(x, y);
}

}  // namespace

// The dialog is the Qt parent of the other widgets, whose plain pointers are good only as long as
// it lives. replaceEdit, replace and replaceAll stay null in a dialog built without replacement.
struct TFindDialog::TWidgets {
  QPointer<QDialog> dialog;
  QLineEdit* findEdit = nullptr;
  QLineEdit* replaceEdit = nullptr;
  QCheckBox* wholeWord = nullptr;
  QCheckBox* matchCase = nullptr;
  QGroupBox* direction = nullptr;
  QRadioButton* up = nullptr;
  QRadioButton* down = nullptr;
  QPushButton* findNext = nullptr;
  QPushButton* replace = nullptr;
  QPushButton* replaceAll = nullptr;
  QPushButton* cancel = nullptr;

  // The buttons that search need a text to search for.
  void UpdateButtons() const {
    // The two replace buttons may be null, hence the test in the loop; the cancel button is left
    // out so that it stays usable with an empty text.
    const bool any = !findEdit->text().isEmpty();
    for (QPushButton* b : {findNext, replace, replaceAll})
      if (b) b->setEnabled(any);
  }

  // Direction, boxes and their hidden or greyed state from `options`.
  void ShowOptions(TFindOptions options) const {
    (options.Contains(TFindOption::frDown) ? down : up)->setChecked(true);
    // A box hidden or greyed below still holds its checked state, and Report reads it back, so
    // hiding a choice does not lose its value.
    matchCase->setChecked(options.Contains(TFindOption::frMatchCase));
    wholeWord->setChecked(options.Contains(TFindOption::frWholeWord));
    matchCase->setVisible(!options.Contains(TFindOption::frHideMatchCase));
    wholeWord->setVisible(!options.Contains(TFindOption::frHideWholeWord));
    direction->setVisible(!options.Contains(TFindOption::frHideUpDown));
    matchCase->setEnabled(!options.Contains(TFindOption::frDisableMatchCase));
    wholeWord->setEnabled(!options.Contains(TFindOption::frDisableWholeWord));
    direction->setEnabled(!options.Contains(TFindOption::frDisableUpDown));
  }
};

TFindDialog::TFindDialog(TOwnerForm* owner) : TFindDialog(owner, false) {}

TFindDialog::TFindDialog(TOwnerForm* owner, bool withReplace)
    : TComponent(owner), ui_(std::make_unique<TWidgets>()) {
  // A child window of the owner's window: it stays in front of it and never
  // blocks it.
  QWidget* parent = owner ? owner->Widget() : nullptr;
  auto* dialog = new QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  dialog->setObjectName(withReplace ? "ReplaceDialog" : "FindDialog");
  dialog->setWindowTitle(withReplace ? "Remplacer" : "Rechercher");
  dialog->setModal(false);
  dialog->setSizeGripEnabled(false);
  TWidgets& ui = *ui_;
  ui.dialog = dialog;

  auto* fields = new QGridLayout;
  ui.findEdit = AddField(fields, 0, "Rechercher :", "FindEdit");
  if (withReplace) ui.replaceEdit = AddField(fields, 1, "Remplacer par :", "ReplaceEdit");

  auto* boxes = new QVBoxLayout;
  ui.wholeWord = new QCheckBox(QString::fromUtf8("Mot &entier"));
  ui.wholeWord->setObjectName("WholeWordBox");
  ui.matchCase = new QCheckBox(QString::fromUtf8("Respecter la &casse"));
  ui.matchCase->setObjectName("MatchCaseBox");
  boxes->addWidget(ui.wholeWord);
  boxes->addWidget(ui.matchCase);
  boxes->addStretch();

  ui.direction = new QGroupBox(QString::fromUtf8("Direction"));
  ui.direction->setObjectName("DirectionGroup");
  ui.up = new QRadioButton(QString::fromUtf8("&Haut"));
  ui.up->setObjectName("UpButton");
  ui.down = new QRadioButton(QString::fromUtf8("&Bas"));
  ui.down->setObjectName("DownButton");
  // Being children of the same group box makes the two radio buttons exclude each other, so
  // ShowOptions need check only one.
  auto* directions = new QHBoxLayout(ui.direction);
  directions->addWidget(ui.up);
  directions->addWidget(ui.down);

  auto* choices = new QHBoxLayout;
  choices->addLayout(boxes);
  choices->addWidget(ui.direction);

  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addLayout(choices);
  left->addStretch();

  auto* buttons = new QVBoxLayout;
  ui.findNext = AddButton(buttons, "&Suivant", "FindNextButton");
  if (withReplace) {
    ui.replace = AddButton(buttons, "&Remplacer", "ReplaceButton");
    ui.replaceAll = AddButton(buttons, "Remplacer &tout", "ReplaceAllButton");
  }
  ui.cancel = AddButton(buttons, "Annuler", "CancelButton");
  buttons->addStretch();
  ui.findNext->setDefault(true);

  // The widgets made above had no parent; adding their layouts to the dialog's own layout makes
  // them its descendants, to be deleted with it.
  auto* layout = new QHBoxLayout(dialog);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
  // Holds the dialog at its size hint: the user cannot resize it, and it shrinks or grows when
  // ShowOptions hides or shows a box.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  QObject::connect(ui.findEdit, &QLineEdit::textChanged, dialog, [this] { ui_->UpdateButtons(); });
  // The handler is looked up at the click, so one bound after construction is the one called. The
  // dialog as context ends the connection when it is destroyed.
  QObject::connect(ui.findNext, &QPushButton::clicked, dialog,
                   [this] { Report(TFindOption::frFindNext, onFind_); });
  if (withReplace) {
    QObject::connect(ui.replace, &QPushButton::clicked, dialog,
                     [this] { Report(TFindOption::frReplace, onReplace_); });
    // Shares onReplace_ with the single replacement; the handler tells them apart by the flag that
    // Report leaves in the options.
    QObject::connect(ui.replaceAll, &QPushButton::clicked, dialog,
                     [this] { Report(TFindOption::frReplaceAll, onReplace_); });
  }
  QObject::connect(ui.cancel, &QPushButton::clicked, dialog, &QDialog::reject);

  ShowProperties();
}

// The owner's window, as Qt parent, may have deleted the dialog already; the QPointer is then null
// and the delete does nothing. Otherwise the dialog goes while ui_, which its connections use,
// still exists.
TFindDialog::~TFindDialog() { delete ui_->dialog.data(); }

QDialog* TFindDialog::Dialog() const { return ui_->dialog; }

// While the dialog is hidden the text is only stored; Execute puts it in the box.
void TFindDialog::SetFindText(std::string_view bytes) {
  findText_ = CutText(bytes);
  if (Showing()) ui_->findEdit->setText(QFromBytes(findText_));
}

void TFindDialog::SetOptions(TFindOptions options) {
  options_ = options;
  if (Showing()) ui_->ShowOptions(options_);
}

// On a dialog already open, what the user has typed and where the dialog stands are kept, and it
// only comes to the front. On a hidden one the stored values replace whatever was typed but never
// reported before it was closed.
bool TFindDialog::Execute() {
  QDialog* dialog = ui_->dialog;
  if (!dialog->isVisible()) {
    ShowProperties();
    // Not over the text it is to search: Qt would centre it on its window.
    if (QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr)
      PlaceBeside(*dialog, *window);
    PrepareDialogWindow(*dialog);
    dialog->show();
    // With the old text selected, typing replaces it at once.
    ui_->findEdit->selectAll();
    ui_->findEdit->setFocus(Qt::OtherFocusReason);
  }
  dialog->raise();
  dialog->activateWindow();
  return Showing();
}

bool TFindDialog::Showing() const { return ui_->dialog->isVisible(); }

void TFindDialog::CloseDialog() { ui_->dialog->hide(); }

// Takes `area` in screen coordinates, as frameGeometry is. A hidden dialog, an empty area or a
// frame already clear of it leaves everything as it is.
void TFindDialog::KeepClearOf(const QRect& area) {
  QDialog* dialog = ui_->dialog;
  if (!dialog->isVisible() || area.isEmpty()) return;
  const QRect clear = area.adjusted(-kClearance, -kClearance, kClearance, kClearance);
  const QRect frame = dialog->frameGeometry();
  if (!frame.intersects(clear)) return;
  // The area's own screen bounds the move, even if the dialog stands on another; screenAt gives
  // null when the centre lies on no screen.
  const QScreen* screen = QGuiApplication::screenAt(area.center());
  if (screen == nullptr) screen = dialog->screen();
  const QRect avail = screen->availableGeometry();
  // Above or below, whichever moves it less; else to the left or right.
  std::vector<QRect> places;
  // QRect's bottom is its last row, hence the ones. For a frame with rows 300 to 499 and a clear
  // zone of 392 to 427, above is a shift of -108, ending at row 391, and below a shift of +128,
  // starting at 428; above is then tried first.
  for (QRect r : {frame.translated(0, clear.top() - 1 - frame.bottom()),
                  frame.translated(0, clear.bottom() + 1 - frame.top())}) {
    r.moveLeft(std::max(avail.left(), std::min(r.left(), avail.right() + 1 - r.width())));
    places.push_back(r);
  }
  if (std::abs(places[1].top() - frame.top()) < std::abs(places[0].top() - frame.top()))
    std::swap(places[0], places[1]);
  for (QRect r : {frame.translated(clear.left() - 1 - frame.right(), 0),
                  frame.translated(clear.right() + 1 - frame.left(), 0)}) {
    r.moveTop(std::max(avail.top(), std::min(r.top(), avail.bottom() + 1 - r.height())));
    places.push_back(r);
  }
  // Each place was slid into the screen along one axis only, so it may still stick out along the
  // other. The first that fits wholly is taken; when none does, the dialog stays put.
  for (const QRect& r : places) {
    if (avail.contains(r) && !r.intersects(clear)) {
      dialog->move(r.topLeft());
      return;
    }
  }
}

void TFindDialog::ShowProperties() {
  ui_->findEdit->setText(QFromBytes(findText_));
  if (ui_->replaceEdit) ui_->replaceEdit->setText(QFromBytes(replaceText_));
  ui_->ShowOptions(options_);
  // Called outright because setText signals a change only when the text differs: a new, empty box
  // given an empty text would leave the buttons enabled.
  ui_->UpdateButtons();
}

// Everything is stored before the event, so the handler sees the current text and choices. Of the
// three button flags exactly one is left set: a click on the next-search button after a
// replace-all clears frReplaceAll and sets frFindNext. The hiding and greying flags are untouched.
void TFindDialog::Report(TFindOption button, const TNotifyEvent& event) {
  findText_ = CutText(BytesFromQ(ui_->findEdit->text()));
  if (ui_->replaceEdit) replaceText_ = CutText(BytesFromQ(ui_->replaceEdit->text()));
  options_.Set(TFindOption::frDown, ui_->down->isChecked())
      .Set(TFindOption::frMatchCase, ui_->matchCase->isChecked())
      .Set(TFindOption::frWholeWord, ui_->wholeWord->isChecked())
      .Exclude(TFindOption::frFindNext)
      .Exclude(TFindOption::frReplace)
      .Exclude(TFindOption::frReplaceAll)
      .Include(button);
  if (event) event(this);
}

void TFindDialog::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TFindDialog> table{
      SCRIVORA_TFINDDIALOG(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  // The table is built once and shared by all instances; a property it does not apply goes on to
  // the base class.
  if (!table.Apply(*this, property, value)) TComponent::SetProperty(property, value);
}

void TFindDialog::BindEvent(const std::string& event, TNotifyEvent handler) {
  static const TEventTable<TFindDialog> table{
      SCRIVORA_TFINDDIALOG(SCRIVORA_NO_ENTRY, SCRIVORA_NO_ENTRY, SCRIVORA_BINDER)};
  // The handler is passed here without a move, since the base class still needs it when this table
  // does not know the event.
  if (!table.Bind(*this, event, handler)) TComponent::BindEvent(event, std::move(handler));
}

// Turns the described text into bytes by way of a QString, then leaves the cutting and showing to
// SetFindText.
void TFindDialog::SetDescribedFindText(const std::string& text) { SetFindText(BytesFromQ(Q(text))); }

TReplaceDialog::TReplaceDialog(TOwnerForm* owner) : TFindDialog(owner, true) {}

void TReplaceDialog::SetReplaceText(std::string_view bytes) {
  replaceText_ = CutText(bytes);
  // The replace field needs no null test here, since this class's constructor always asks for it.
  if (Showing()) ui_->replaceEdit->setText(QFromBytes(replaceText_));
}

void TReplaceDialog::SetProperty(const std::string& property, const TValue& value) {
  static const TPropertyTable<TReplaceDialog> table{
      SCRIVORA_TREPLACEDIALOG(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  // Names are tried from the most derived class down: this table, then TFindDialog's, then
  // TComponent.
  if (!table.Apply(*this, property, value)) TFindDialog::SetProperty(property, value);
}

void TReplaceDialog::BindEvent(const std::string& event, TNotifyEvent handler) {
  static const TEventTable<TReplaceDialog> table{
      SCRIVORA_TREPLACEDIALOG(SCRIVORA_NO_ENTRY, SCRIVORA_NO_ENTRY, SCRIVORA_BINDER)};
  if (!table.Bind(*this, event, handler)) TFindDialog::BindEvent(event, std::move(handler));
}

void TReplaceDialog::SetDescribedReplaceText(const std::string& text) { SetReplaceText(BytesFromQ(Q(text))); }

}  // namespace platform
