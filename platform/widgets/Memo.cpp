#include "platform/widgets/Memo.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QRect>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include "platform/core/CodePage.h"
#include "platform/core/Error.h"
#include "platform/core/GapText.h"
#include "platform/core/LineBreaks.h"
#include "platform/widgets/QtText.h"

namespace platform {
namespace {

// Tab stops every this many average character widths of the memo's font.
constexpr int kTabStopChars = 8;

constexpr char16_t kParagraphSeparator = 0x2029;

// Appends the bytes of n document characters, one byte per UTF-16 unit so that
// byte positions and document positions stay in step.
void AppendBytes(std::string& out, const QChar* text, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t c = text[i].unicode();
    out += c < 0x80 ? static_cast<char>(c) : static_cast<char>(ByteFromCodePoint(c));
  }
}

// The key sequences of a standard key on this platform, looked up once:
// QKeyEvent::matches looks them up anew at each call, a cost every keystroke paid.
class TStandardKey {
 public:
  explicit TStandardKey(QKeySequence::StandardKey key) : bindings_(QKeySequence::keyBindings(key)) {}
  // As QKeyEvent::matches: the keypad and group switch modifiers make no difference.
  bool Matches(const QKeyEvent& e) const {
    const int pressed = (e.modifiers().toInt() | e.key()) & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    return bindings_.contains(QKeySequence(pressed));
  }

 private:
  QList<QKeySequence> bindings_;
};

// Keeps the glyphs of the blocks in view and of the block where the memo last
// edited or put its selection, which Qt would shape anew each time it needs
// them: an edited block up to four times over (to lay it out, to place the
// caret, to paint it and its caret), and the lines around it at each paint. A
// block that leaves the view, or the selection's move to another block, lets
// its glyphs go: only a screenful and one block hold them, whatever the length
// of the text.
class TGlyphKeeper {
 public:
  // Starts a paint's list of the blocks in view.
  void BeginShown() { nowShown_.clear(); }
  // `block` is in view: before Qt lays it out to place it, so that its shaping is kept too.
  void Shown(const QTextBlock& block) {
    if (std::shared_ptr<bool> alive = Mark(block)) nowShown_.push_back({block, std::move(alive)});
  }
  // Lets go of the blocks shown before and not now.
  void EndShown() {
    shown_.swap(nowShown_);
    for (const TKept& k : nowShown_) LetGoUnlessKept(k);
    nowShown_.clear();
  }
  // An edit starts or the selection goes in `block`: its glyphs are kept until
  // the next one goes to another block.
  void Used(const QTextBlock& block) {
    if (edited_.alive && *edited_.alive && edited_.block == block) return;
    const TKept before = std::move(edited_);
    edited_ = {block, Mark(block)};
    LetGoUnlessKept(before);
  }

 private:
  // Qt deletes a block's user data with the block: the mark says whether it is still there.
  class TMark : public QTextBlockUserData {
   public:
    explicit TMark(std::shared_ptr<bool> a) : alive(std::move(a)) {}
    ~TMark() override { *alive = false; }
    std::shared_ptr<bool> alive;
  };
  struct TKept {
    QTextBlock block;
    std::shared_ptr<bool> alive;  // null: not kept
  };

  // Turns the keeping of `block`'s glyphs on, once; null for a block that
  // carries someone else's data.
  static std::shared_ptr<bool> Mark(QTextBlock block) {
    if (!block.isValid()) return nullptr;
    if (auto* mark = dynamic_cast<TMark*>(block.userData())) return mark->alive;
    if (block.userData() != nullptr || block.layout()->cacheEnabled()) return nullptr;
    block.layout()->setCacheEnabled(true);
    auto alive = std::make_shared<bool>(true);
    block.setUserData(new TMark(alive));
    return alive;
  }

  bool Keeps(const std::shared_ptr<bool>& alive) const {
    return alive == edited_.alive ||
           std::any_of(shown_.begin(), shown_.end(), [&](const TKept& k) { return k.alive == alive; });
  }

  // Drops the glyphs and lines of a block that nothing keeps any more (and
  // still exists); Qt lays it out again when it needs it.
  void LetGoUnlessKept(const TKept& k) {
    if (!k.alive || !*k.alive || Keeps(k.alive)) return;
    QTextBlock block = k.block;
    QTextLayout* layout = block.layout();
    layout->setCacheEnabled(false);
    block.setUserData(nullptr);
    layout->beginLayout();
    layout->endLayout();
  }

  std::vector<TKept> shown_;
  std::vector<TKept> nowShown_;
  TKept edited_;
};

// What a block's display lines depend on, besides its text.
struct TLayoutKey {
  qreal width = -1;
  qreal margin = -1;
  qreal tab = -1;
  int wrap = -1;
  int flags = -1;
  QFont font;  // compared last, as it costs the most
  bool operator==(const TLayoutKey&) const = default;
};

}  // namespace

// What the memo knows of its document beyond Qt: the text as bytes and the
// display-line count of every block, both kept up to date edit by edit.
struct TMemo::State {
  QObject context;  // owner of the signal connections; gone with the state

  TGapText bytes;  // the text as it was after the last Sync

  // Edits not yet applied to the caches: one range of the current document
  // that covers every change since the last Sync.
  bool edited = false;
  int editFrom = 0;
  int editTo = 0;
  // Qt's report of edits whose effect the caches hold already (a new text, a
  // run of replacements, the end of an update) is not applied again.
  bool ignoreReport = false;

  // Display lines per block (-1: not counted yet); total counts the counted ones.
  bool linesValid = false;
  std::vector<int> blockLines;
  long long totalLines = 0;
  int dirtyFrom = 0;  // blocks that may hold -1, inclusive range
  int dirtyTo = -1;
  // What the counts were computed with: any difference clears them.
  TLayoutKey layout;
  // Blocks are counted in a layout of the memo's own, set up as Qt's layout of
  // the document lays out a block; their own layouts are left to Qt, which
  // keeps them only for what it shows. lineWidth: the width of a display line.
  QTextLayout counter;
  qreal lineWidth = 0;

  // The selection set through the memo, not yet handed to the widget.
  QTextCursor selection;
  bool selectionPending = false;
  bool applyPosted = false;

  // The change event: raised once per operation, never while loading.
  bool changed = false;
  int batch = 0;
  int silent = 0;

  // BeginUpdate depth; while above 0 the document holds one open edit block.
  int updating = 0;
  std::function<void()> afterUpdate;
};

// The Qt editor behind the memo: everything that enters the document passes
// through the code page, and every operation raises at most one change event.
class MemoEditor : public QPlainTextEdit {
 public:
  TMemo* memo = nullptr;
  bool wantReturns = true;
  TGlyphKeeper glyphs;

  // An edit starts, or the selection goes, at document position `position`.
  void UsesAt(int position) { glyphs.Used(document()->findBlock(position)); }

  // Lets a hidden memo lay out at its real width: the resizes that Qt delays
  // until the first show are delivered now, the frame's (which places the
  // viewport) and then the viewport's (which sets the text width).
  void DeliverPendingResize() {
    ensurePolished();
    for (QWidget* w : {static_cast<QWidget*>(this), viewport()}) {
      if (!w->testAttribute(Qt::WA_PendingResizeEvent)) continue;
      w->setAttribute(Qt::WA_PendingResizeEvent, false);
      QResizeEvent event(w->size(), QSize());
      QCoreApplication::sendEvent(w, &event);
    }
  }

 protected:
  // Whatever the widget does next sees the memo's selection.
  bool event(QEvent* e) override {
    if (memo) memo->ApplySelection();
    // Cut, copy and paste keys go to the window's shortcuts first (its menu
    // items run the clipboard commands); without one they reach the editor.
    if (e->type() == QEvent::ShortcutOverride) {
      static const TStandardKey cut(QKeySequence::Cut), copy(QKeySequence::Copy), paste(QKeySequence::Paste);
      const auto& key = *static_cast<QKeyEvent*>(e);
      if (cut.Matches(key) || copy.Matches(key) || paste.Matches(key)) {
        e->ignore();
        return false;
      }
    }
    return QPlainTextEdit::event(e);
  }
  bool viewportEvent(QEvent* e) override {
    if (memo) memo->ApplySelection();
    return QPlainTextEdit::viewportEvent(e);
  }

  // The blocks in view keep their glyphs, found as QPlainTextEdit::paintEvent
  // finds the blocks it paints.
  void paintEvent(QPaintEvent* e) override {
    QPointF offset = contentOffset();
    const int height = viewport()->height();
    glyphs.BeginShown();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
      glyphs.Shown(block);
      offset.ry() += blockBoundingRect(block).height();
      if (offset.y() > height) break;
    }
    glyphs.EndShown();
    QPlainTextEdit::paintEvent(e);
  }

  void keyPressEvent(QKeyEvent* e) override {
    if (!wantReturns && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
      e->ignore();
      return;
    }
    UsesAt(textCursor().selectionStart());
    auto batch = Batch();
    // Shift+Enter would put a line separator inside the paragraph: make it Enter.
    static const TStandardKey lineSeparator(QKeySequence::InsertLineSeparator);
    if (lineSeparator.Matches(*e)) {
      QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, QStringLiteral("\r"),
                      e->isAutoRepeat(), static_cast<ushort>(e->count()));
      QPlainTextEdit::keyPressEvent(&plain);
      e->setAccepted(plain.isAccepted());
      return;
    }
    const QString text = e->text();
    if (!text.isEmpty()) {
      const QString fit = FitToCodePage(text, TBreaks::Keep);
      if (fit != text) {
        QKeyEvent mapped(e->type(), e->key(), e->modifiers(), fit, e->isAutoRepeat(),
                         static_cast<ushort>(e->count()));
        QPlainTextEdit::keyPressEvent(&mapped);
        e->setAccepted(mapped.isAccepted());
        return;
      }
    }
    QPlainTextEdit::keyPressEvent(e);
  }

  void inputMethodEvent(QInputMethodEvent* e) override {
    UsesAt(textCursor().selectionStart());
    auto batch = Batch();
    const QString fit = FitToCodePage(e->commitString(), TBreaks::Keep);
    if (fit == e->commitString()) {
      QPlainTextEdit::inputMethodEvent(e);
      return;
    }
    QInputMethodEvent mapped(e->preeditString(), e->attributes());
    mapped.setCommitString(fit, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&mapped);
  }

  void dropEvent(QDropEvent* e) override {
    auto batch = Batch();  // a move is a removal and an insertion: one change
    QPlainTextEdit::dropEvent(e);
  }

  // Paste and drop: the plain text only, made fit for the document; no text, no change.
  void insertFromMimeData(const QMimeData* source) override {
    if (source == nullptr || !source->hasText()) return;
    const QString fit = FitToCodePage(source->text(), TBreaks::AsNewline);
    if (fit.isEmpty()) return;
    QMimeData plain;
    plain.setText(fit);
    QPlainTextEdit::insertFromMimeData(&plain);
  }

  bool canInsertFromMimeData(const QMimeData* source) const override {
    return source != nullptr && source->hasText();
  }

  // Copy and drag: the selected bytes with "\n" breaks, as other programs expect;
  // read from the memo's bytes, since Qt's own plain text loses U+00A0.
  QMimeData* createMimeDataFromSelection() const override {
    if (memo == nullptr) return QPlainTextEdit::createMimeDataFromSelection();
    std::string bytes = memo->SelText();
    std::string lf;
    lf.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) lf += bytes[i];
    auto* data = new QMimeData;
    data->setText(QFromBytes(lf));
    return data;
  }

 private:
  struct BatchGuard {
    TMemo* memo;
    explicit BatchGuard(TMemo* m) : memo(m) {
      if (memo) memo->BeginBatch();
    }
    ~BatchGuard() {
      if (memo) memo->EndBatch();
    }
    BatchGuard(const BatchGuard&) = delete;
    BatchGuard& operator=(const BatchGuard&) = delete;
  };
  BatchGuard Batch() { return BatchGuard(memo); }
};

// ---------------------------------------------------------------------------

namespace {
QWidget* NewEditor() { return new MemoEditor; }
}  // namespace

TMemo::TMemo(TOwnerForm* owner)
    : TControl(owner, NewEditor()), font_(std::make_unique<TFont>()),
      state_(std::make_unique<State>()) {
  editor_ = static_cast<MemoEditor*>(Widget());
  editor_->memo = this;
  editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // Always on: a bar that comes and goes would re-wrap the whole text.
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor_->setTabChangesFocus(false);
  SetHideSelection(false);

  QTextDocument* doc = editor_->document();
  QObject::connect(doc, &QTextDocument::contentsChange, &state_->context,
                   [this](int from, int removed, int added) { NoteEdit(from, removed, added); });
  QObject::connect(editor_, &QPlainTextEdit::textChanged, &state_->context,
                   [this] { TextChanged(); });

  font_->OnChange = [this] { ApplyFont(); };
  ApplyFont();
}

TMemo::~TMemo() {
  if (Widget() != nullptr) editor_->memo = nullptr;
  font_->OnChange = nullptr;
}

QPlainTextEdit* TMemo::Editor() const {
  ApplySelection();
  return editor_;
}

QRect TMemo::SelectionRect() const {
  ApplySelection();  // scrolls the selection into view
  const QTextCursor cursor = editor_->textCursor();
  QTextCursor start = cursor;
  start.setPosition(cursor.selectionStart());
  QTextCursor end = cursor;
  end.setPosition(cursor.selectionEnd());
  QRect rect = editor_->cursorRect(start).united(editor_->cursorRect(end));
  // Over several display lines the selection runs across the whole width.
  if (editor_->cursorRect(start).top() != editor_->cursorRect(end).top())
    rect = QRect(0, rect.top(), editor_->viewport()->width(), rect.height());
  return rect.translated(editor_->viewport()->mapToGlobal(QPoint(0, 0)));
}

// --- text -----------------------------------------------------------------

std::string TMemo::Text() const {
  Sync();
  return state_->bytes.Substr(0, state_->bytes.size());
}

int TMemo::GetTextLen() const {
  Sync();
  return static_cast<int>(state_->bytes.size());
}

std::string_view TMemo::TextView() const {
  Sync();
  return state_->bytes.View();
}

void TMemo::SetText(std::string_view bytes) { ReplaceAll(NormalizeLineBreaks(bytes)); }

void TMemo::ReplaceAll(std::string bytes) {
  Sync();
  if (state_->bytes.Equals(0, state_->bytes.size(), bytes)) return;
  BeginBatch();
  state_->selectionPending = false;  // the new text starts with a caret at 0
  // Qt clears the document for a new text: not inside an open edit block.
  if (state_->updating > 0) QTextCursor(editor_->document()).endEditBlock();
  state_->ignoreReport = true;
  editor_->setPlainText(QFromBytes(bytes));
  state_->ignoreReport = false;
  if (state_->updating > 0) QTextCursor(editor_->document()).beginEditBlock();
  state_->edited = false;
  state_->bytes.Assign(bytes);
  state_->linesValid = false;
  state_->changed = true;
  EndBatch();
}

// --- positions and selection ----------------------------------------------

int TMemo::ByteFromPosition(int position) const {
  return position + editor_->document()->findBlock(position).blockNumber();
}

int TMemo::PositionFromByte(int byte) const {
  const QTextDocument* doc = editor_->document();
  byte = std::clamp(byte, 0, doc->characterCount() - 1 + doc->blockCount() - 1);
  // The last block whose first byte is at or before `byte`.
  int lo = 0;
  int hi = doc->blockCount() - 1;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (doc->findBlockByNumber(mid).position() + mid <= byte)
      lo = mid;
    else
      hi = mid - 1;
  }
  const QTextBlock block = doc->findBlockByNumber(lo);
  // Between the CR and the LF of a break: before the break.
  const int offset = std::min(byte - (block.position() + lo), block.length() - 1);
  return block.position() + offset;
}

// The memo's selection lives in a document cursor of its own and reaches the
// widget once, before the widget sees its next event: a run of selections and
// replacements (a replace-all) then costs one scroll and one repaint, not one each.
QTextCursor TMemo::Selection() const {
  return state_->selectionPending ? state_->selection : editor_->textCursor();
}

void TMemo::SetSelection(const QTextCursor& cursor) {
  State& s = *state_;
  s.selection = cursor;
  s.selectionPending = true;
  if (s.applyPosted) return;
  s.applyPosted = true;
  QMetaObject::invokeMethod(&s.context, [this] {
    state_->applyPosted = false;
    ApplySelection();
  }, Qt::QueuedConnection);
}

void TMemo::ApplySelection() const {
  State& s = *state_;
  if (!s.selectionPending || Widget() == nullptr) return;
  s.selectionPending = false;
  const QTextCursor cursor = std::move(s.selection);
  s.selection = QTextCursor();
  editor_->setTextCursor(cursor);  // also scrolls it into view
}

int TMemo::SelStart() const { return ByteFromPosition(Selection().selectionStart()); }

void TMemo::SetSelStart(int position) {
  QTextCursor cursor = Selection();
  const int at = PositionFromByte(position);
  editor_->UsesAt(at);  // before the cursor lays the line out to place itself
  cursor.setPosition(at);
  SetSelection(cursor);
}

int TMemo::SelLength() const {
  const QTextCursor cursor = Selection();
  return ByteFromPosition(cursor.selectionEnd()) - ByteFromPosition(cursor.selectionStart());
}

void TMemo::SetSelLength(int length) {
  QTextCursor cursor = Selection();
  const int start = cursor.selectionStart();
  const int end = PositionFromByte(ByteFromPosition(start) + length);
  editor_->UsesAt(end);
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  SetSelection(cursor);
}

std::string TMemo::SelText() const {
  const QTextCursor cursor = Selection();
  const int start = ByteFromPosition(cursor.selectionStart());
  const int end = ByteFromPosition(cursor.selectionEnd());
  Sync();
  return state_->bytes.Substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

void TMemo::SetSelText(std::string_view bytes) {
  BeginBatch();
  QTextCursor cursor = Selection();
  state_->selectionPending = false;
  const int from = cursor.selectionStart();
  const int removed = cursor.selectionEnd() - from;
  const int charsBefore = editor_->document()->characterCount();
  editor_->UsesAt(from);
  // The edit block spares the cursor a caret-x layout that nobody reads.
  cursor.beginEditBlock();
  cursor.insertText(QFromBytes(NormalizeLineBreaks(bytes)));
  cursor.endEditBlock();
  NoteOwnEdit(from, removed, charsBefore);
  SetSelection(cursor);
  EndBatch();
}

// Inside an update Qt reports edits only when it ends: an edit of the memo's
// own replaced [from, from + removed) and changed the length from charsBefore.
// Qt also keeps the edited blocks' old lines until then, and goes over them at
// each further edit: they are dropped, to be laid out when next needed.
void TMemo::NoteOwnEdit(int from, int removed, int charsBefore) {
  if (state_->updating == 0) return;
  const QTextDocument* doc = editor_->document();
  const int added = removed + doc->characterCount() - charsBefore;
  NoteEdit(from, removed, added);
  const QTextBlock last = doc->findBlock(from + added);
  for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
    b.clearLayout();
    if (b == last) break;
  }
}

// Runs a widget edit of the selection (cut, paste), noted as NoteOwnEdit says.
void TMemo::EditSelection(void (QPlainTextEdit::*edit)()) {
  BeginBatch();
  ApplySelection();
  const QTextCursor before = editor_->textCursor();
  const int charsBefore = editor_->document()->characterCount();
  editor_->UsesAt(before.selectionStart());
  (editor_->*edit)();
  NoteOwnEdit(before.selectionStart(), before.selectionEnd() - before.selectionStart(), charsBefore);
  EndBatch();
}

void TMemo::ReplaceRanges(const std::vector<TByteRange>& ranges, std::string_view bytes,
                          int selStart, int selLength) {
  State& s = *state_;
  Sync();
  const std::string_view before = s.bytes.View();
  const int size = static_cast<int>(before.size());
  auto insideBreak = [&](int b) { return b > 0 && b < size && before[b] == '\n' && before[b - 1] == '\r'; };
  int done = 0;
  for (const TByteRange& r : ranges) {
    if (r.from < done || r.to < r.from || r.to > size || insideBreak(r.from) || insideBreak(r.to))
      throw EError("Plage de texte hors limites");
    done = r.to;
  }
  const std::string inserted = NormalizeLineBreaks(bytes);

  BeginBatch();
  struct EndBatchOnExit {
    TMemo& memo;
    ~EndBatchOnExit() { memo.EndBatch(); }
  } endBatch{*this};
  if (!ranges.empty()) {
    // Document positions: a CR LF is one position there, so a byte position
    // less the breaks before it.
    std::vector<std::pair<int, int>> positions;
    positions.reserve(ranges.size());
    int counted = 0;
    int breaks = 0;
    for (const TByteRange& r : ranges) {
      breaks += static_cast<int>(std::count(before.begin() + counted, before.begin() + r.from, '\n'));
      const int from = r.from - breaks;
      breaks += static_cast<int>(std::count(before.begin() + r.from, before.begin() + r.to, '\n'));
      counted = r.to;
      positions.emplace_back(from, r.to - breaks);
    }

    s.selectionPending = false;
    QTextDocument* doc = editor_->document();
    const QString text = QFromBytes(inserted);
    QTextCursor cursor(doc);
    // From the last range to the first, so that each one's positions hold
    // still; one edit block, so that Qt lays out and reports once, at its end.
    cursor.beginEditBlock();
    for (auto p = positions.rbegin(); p != positions.rend(); ++p) {
      cursor.setPosition(p->first);
      cursor.setPosition(p->second, QTextCursor::KeepAnchor);
      cursor.insertText(text);
      // As in NoteOwnEdit: Qt would go over the old lines at each further edit.
      const QTextBlock last = cursor.block();
      for (QTextBlock b = doc->findBlock(p->first); b.isValid(); b = b.next()) {
        b.clearLayout();
        if (b == last) break;
      }
    }
    s.ignoreReport = true;
    cursor.endEditBlock();
    s.ignoreReport = false;

    std::string after;
    after.reserve(before.size() + ranges.size() * inserted.size());
    done = 0;
    for (const TByteRange& r : ranges) {
      after.append(before, static_cast<std::size_t>(done), static_cast<std::size_t>(r.from - done));
      if (before.compare(static_cast<std::size_t>(r.from), static_cast<std::size_t>(r.to - r.from), inserted) != 0)
        s.changed = true;
      after += inserted;
      done = r.to;
    }
    after.append(before, static_cast<std::size_t>(done));
    RecountRanges(before, ranges, inserted);
    s.bytes.Assign(after);
  }
  SetSelStart(selStart);
  SetSelLength(selLength);
}

// The line counts after ReplaceRanges: the blocks that the ranges touched are
// counted again, the others keep their counts. `before` is the text before.
void TMemo::RecountRanges(std::string_view before, const std::vector<TByteRange>& ranges,
                          const std::string& inserted) {
  State& s = *state_;
  if (!s.linesValid) return;
  const int insertedBreaks = static_cast<int>(std::count(inserted.begin(), inserted.end(), '\n'));
  const int blocks = editor_->document()->blockCount();
  std::vector<int> lines;
  lines.reserve(static_cast<std::size_t>(blocks));
  int carried = 0;  // the old blocks before this one are in `lines`
  int breaks = 0;   // the breaks before `counted` in the old text
  int counted = 0;
  int shift = 0;    // new block number less old block number, before the range
  for (const TByteRange& r : ranges) {
    breaks += static_cast<int>(std::count(before.begin() + counted, before.begin() + r.from, '\n'));
    const int first = breaks;  // the old block of r.from
    breaks += static_cast<int>(std::count(before.begin() + r.from, before.begin() + r.to, '\n'));
    counted = r.to;
    if (first >= carried) lines.insert(lines.end(), s.blockLines.begin() + carried, s.blockLines.begin() + first);
    const int newLast = first + shift + insertedBreaks;
    if (static_cast<int>(lines.size()) <= newLast) lines.resize(static_cast<std::size_t>(newLast) + 1, -1);
    shift += insertedBreaks - (breaks - first);
    carried = std::max(carried, breaks + 1);
  }
  if (carried < static_cast<int>(s.blockLines.size()))
    lines.insert(lines.end(), s.blockLines.begin() + carried, s.blockLines.end());
  if (static_cast<int>(lines.size()) != blocks) {
    s.linesValid = false;  // cannot happen; count everything again
    return;
  }
  s.totalLines = 0;
  s.dirtyFrom = 0;
  s.dirtyTo = -1;
  for (int b = 0; b < blocks; ++b) {
    if (lines[b] >= 0) {
      s.totalLines += lines[b];
    } else {
      if (s.dirtyTo < s.dirtyFrom) s.dirtyFrom = b;
      s.dirtyTo = b;
    }
  }
  s.blockLines = std::move(lines);
}

// --- updates --------------------------------------------------------------

void TMemo::BeginUpdate() {
  if (state_->updating++ > 0) return;
  Sync();
  QTextCursor(editor_->document()).beginEditBlock();
}

void TMemo::EndUpdate() {
  State& s = *state_;
  if (s.updating == 0 || --s.updating > 0) return;
  // Qt reports the whole run now as one edit and lays it out; the caches hold
  // its text and counts already, each edit having been noted as it was made,
  // so the report is no change (and the lines between two edits far apart are
  // not counted again).
  BeginBatch();
  s.ignoreReport = true;
  QTextCursor(editor_->document()).endEditBlock();
  s.ignoreReport = false;
  EndBatch();
  if (s.afterUpdate) {
    const std::function<void()> action = std::move(s.afterUpdate);
    s.afterUpdate = nullptr;
    action();
  }
}

bool TMemo::Updating() const { return state_->updating > 0; }

void TMemo::AfterUpdate(std::function<void()> action) {
  if (state_->updating > 0)
    state_->afterUpdate = std::move(action);
  else if (action)
    action();
}

TMemoUpdate::TMemoUpdate(TMemo& memo) : memo_(memo) { memo_.BeginUpdate(); }
TMemoUpdate::~TMemoUpdate() { memo_.EndUpdate(); }

// --- clipboard ------------------------------------------------------------

void TMemo::CutToClipboard() { EditSelection(&QPlainTextEdit::cut); }

void TMemo::CopyToClipboard() {
  ApplySelection();
  editor_->copy();
}

void TMemo::PasteFromClipboard() { EditSelection(&QPlainTextEdit::paste); }

// --- the change event -----------------------------------------------------

void TMemo::BeginBatch() { ++state_->batch; }

void TMemo::EndBatch() {
  if (--state_->batch > 0) return;
  Sync();
  if (!state_->changed) return;
  state_->changed = false;
  if (state_->silent == 0) RaiseChange();
}

void TMemo::RaiseChange() {
  if (onChange_) onChange_(this);
}

// Qt reports each edit as (from, removed, added) on the document as it is now;
// the edits are merged into one range and applied to the caches in Sync.
void TMemo::NoteEdit(int from, int removed, int added) {
  State& s = *state_;
  if (s.ignoreReport) return;
  if (!s.edited) {
    s.edited = true;
    s.editFrom = from;
    s.editTo = from + added;
    return;
  }
  const int oldTo = s.editTo;
  const int mappedTo = oldTo < from ? oldTo : oldTo < from + removed ? from + added : oldTo + added - removed;
  s.editFrom = std::min(s.editFrom, from);
  s.editTo = std::max(mappedTo, from + added);
}

// An edit outside the memo's own operations (typing, undo, a drop): one change
// event now that Qt has finished it.
void TMemo::TextChanged() {
  if (state_->batch > 0) return;
  BeginBatch();
  EndBatch();
}

// The bytes of document range [from, to), CR LF for each block break inside it.
// Read through a cursor, which visits only the range's own pieces: a block's
// text() would assemble the whole block, a long line each time.
std::string TMemo::BytesOfRange(int from, int to) const {
  std::string out;
  if (to <= from) return out;
  QTextCursor range(editor_->document());
  range.setPosition(from);
  range.setPosition(to, QTextCursor::KeepAnchor);
  const QString text = range.selectedText();
  out.reserve(static_cast<std::size_t>(text.size()) + 16);
  const QChar* p = text.constData();
  const QChar* end = p + text.size();
  while (p < end) {
    const QChar* run = p;
    while (p < end && p->unicode() != kParagraphSeparator) ++p;
    AppendBytes(out, run, p - run);
    if (p < end) {
      out += "\r\n";
      ++p;
    }
  }
  return out;
}

void TMemo::Sync() const {
  State& s = *state_;
  if (!s.edited) return;
  s.edited = false;
  const QTextDocument* doc = editor_->document();
  const int chars = doc->characterCount() - 1;  // without the final paragraph end
  const int blocks = doc->blockCount();
  const int newLength = chars + blocks - 1;
  const int from = std::clamp(s.editFrom, 0, chars);
  const int to = std::clamp(s.editTo, from, chars);

  // Bytes: the text before `from` and after `to` did not change.
  const int byteFrom = ByteFromPosition(from);
  const int byteTo = ByteFromPosition(to);
  const int suffix = newLength - byteTo;
  const int oldMiddleEnd = static_cast<int>(s.bytes.size()) - suffix;
  if (oldMiddleEnd < byteFrom) {
    // Cannot happen with a well-formed report; start again from the document.
    std::string all = BytesOfRange(0, chars);
    s.changed |= !s.bytes.Equals(0, s.bytes.size(), all);
    s.bytes.Assign(all);
    s.linesValid = false;
    return;
  }
  const std::string middle = BytesOfRange(from, to);
  const auto oldMiddle = static_cast<std::size_t>(oldMiddleEnd - byteFrom);
  if (!s.bytes.Equals(static_cast<std::size_t>(byteFrom), oldMiddle, middle)) {
    s.changed = true;
    s.bytes.Replace(static_cast<std::size_t>(byteFrom), oldMiddle, middle);
  }

  // Line counts: the blocks of the range are counted again.
  if (!s.linesValid) return;
  const int oldBlocks = static_cast<int>(s.blockLines.size());
  const int firstBlock = doc->findBlock(from).blockNumber();
  const int lastBlock = doc->findBlock(to).blockNumber();
  const int oldLastBlock = lastBlock - (blocks - oldBlocks);
  if (oldLastBlock < firstBlock || oldLastBlock >= oldBlocks) {
    s.linesValid = false;
    return;
  }
  for (int b = firstBlock; b <= oldLastBlock; ++b)
    if (s.blockLines[b] > 0) s.totalLines -= s.blockLines[b];
  const int keep = std::min(oldLastBlock, lastBlock) - firstBlock + 1;
  std::fill_n(s.blockLines.begin() + firstBlock, std::max(keep, 0), -1);
  if (lastBlock > oldLastBlock)
    s.blockLines.insert(s.blockLines.begin() + oldLastBlock + 1, lastBlock - oldLastBlock, -1);
  else if (oldLastBlock > lastBlock)
    s.blockLines.erase(s.blockLines.begin() + lastBlock + 1, s.blockLines.begin() + oldLastBlock + 1);
  const int shift = blocks - oldBlocks;
  if (s.dirtyTo < s.dirtyFrom) {
    s.dirtyFrom = firstBlock;
    s.dirtyTo = lastBlock;
  } else {
    s.dirtyTo = std::max(s.dirtyTo > oldLastBlock ? s.dirtyTo + shift : lastBlock, lastBlock);
    s.dirtyFrom = std::min(s.dirtyFrom, firstBlock);
  }
}

// --- lines ----------------------------------------------------------------

void TMemo::CountLines() const {
  State& s = *state_;
  editor_->DeliverPendingResize();
  Sync();
  QTextDocument* doc = editor_->document();
  auto* layout = static_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
  const QTextOption option = doc->defaultTextOption();
  // Qt lays the document out at the viewport's width (once its resize is delivered).
  TLayoutKey key{.width = static_cast<qreal>(editor_->viewport()->width()),
                 .margin = doc->documentMargin(),
                 .tab = option.tabStopDistance(),
                 .wrap = static_cast<int>(option.wrapMode()),
                 .flags = static_cast<int>(option.flags()),
                 .font = doc->defaultFont()};
  if (key != s.layout) {
    s.layout = std::move(key);
    const TLayoutKey& now = s.layout;
    // As QPlainTextDocumentLayout::layoutBlock: the width less the margins and
    // the room for a shown paragraph mark; no width, no wrap.
    qreal extra = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
      extra = QFontMetrics(now.font).horizontalAdvance(QChar(0x21B5));
    s.lineWidth = (now.width > 0 ? now.width : qreal(INT_MAX)) - 2 * now.margin - extra;
    const QPaintDevice* device = layout->paintDevice();
    s.counter.setFont(device ? QFont(now.font, device) : now.font);
    s.counter.setTextOption(option);
    s.linesValid = false;
  }
  if (!s.linesValid) {
    s.blockLines.assign(static_cast<std::size_t>(doc->blockCount()), -1);
    s.totalLines = 0;
    s.dirtyFrom = 0;
    s.dirtyTo = doc->blockCount() - 1;
    s.linesValid = true;
  }
  if (s.dirtyTo < s.dirtyFrom) return;
  QTextBlock block = doc->findBlockByNumber(s.dirtyFrom);
  if (s.dirtyFrom == s.dirtyTo) {
    // One block, as a keystroke leaves it: Qt has laid it out to show it
    // (or lays it out now), so its own lines are counted.
    layout->ensureBlockLayout(block);
    const int n = block.layout()->lineCount();
    s.blockLines[s.dirtyFrom] = n;
    s.totalLines += n;
  } else {
    // Many blocks (a new text, a paste, another width): each is laid out apart
    // and only its count kept. Qt's document learns the counts too, so that
    // its scroll bar spans the display lines, as when it lays them out itself.
    bool resized = false;
    for (int b = s.dirtyFrom; b <= s.dirtyTo && block.isValid(); ++b, block = block.next()) {
      if (s.blockLines[b] >= 0) continue;
      const int n = LayOutAlone(block).lineCount();
      s.blockLines[b] = n;
      s.totalLines += n;
      if (block.isVisible() && block.lineCount() != n) {
        block.setLineCount(n);
        resized = true;
      }
    }
    if (resized) emit layout->documentSizeChanged(layout->documentSize());
  }
  s.dirtyFrom = 0;
  s.dirtyTo = -1;
}

const QTextLayout& TMemo::LayOutAlone(const QTextBlock& block) const {
  QTextLayout& layout = state_->counter;
  layout.setText(block.text());
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
    line.setLineWidth(state_->lineWidth);
  layout.endLayout();
  return layout;
}

int TMemo::LineCount() const {
  CountLines();
  const bool lastEmpty = editor_->document()->lastBlock().length() == 1;
  return static_cast<int>(state_->totalLines) - (lastEmpty ? 1 : 0);
}

std::vector<std::string> TMemo::AllLines() const {
  const int count = LineCount();
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  const QTextDocument* doc = editor_->document();
  // A block of one line is that line (when no paragraph mark shows at its
  // end): only the blocks that wrap are laid out again.
  const bool marks = state_->layout.flags & QTextOption::ShowLineAndParagraphSeparators;
  int b = 0;
  for (QTextBlock block = doc->begin(); block.isValid() && static_cast<int>(lines.size()) < count;
       block = block.next(), ++b) {
    if (!marks && state_->blockLines[static_cast<std::size_t>(b)] == 1) {
      const QString text = block.text();
      std::string piece;
      AppendBytes(piece, text.constData(), text.size());
      lines.push_back(std::move(piece));
      continue;
    }
    const QTextLayout& layout = LayOutAlone(block);
    const QString text = layout.text();
    for (int k = 0; k < layout.lineCount() && static_cast<int>(lines.size()) < count; ++k) {
      const QTextLine line = layout.lineAt(k);
      std::string piece;
      AppendBytes(piece, text.constData() + line.textStart(), line.textLength());
      lines.push_back(std::move(piece));
    }
  }
  return lines;
}

int TMemoLines::Count() const { return memo_.LineCount(); }
std::vector<std::string> TMemoLines::All() const { return memo_.AllLines(); }

// --- settings -------------------------------------------------------------

void TMemo::ApplyFont() {
  QFont font = font_->ToQFont();
  editor_->setFont(font);
  editor_->setTabStopDistance(kTabStopChars * QFontMetricsF(font).averageCharWidth());
  ShowTextColor(*editor_, font_->Color(), {QPalette::Text});
  state_->linesValid = false;
}

void TMemo::SetHideSelection(bool hide) {
  QPalette palette = editor_->palette();
  const QPalette base = QApplication::palette(editor_);
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    const QColor inactive = hide ? base.color(QPalette::Inactive, role)
                                 : palette.color(QPalette::Active, role);
    palette.setColor(QPalette::Inactive, role, inactive);
  }
  editor_->setPalette(palette);
}

void TMemo::SetWantTabs(bool wantTabs) { editor_->setTabChangesFocus(!wantTabs); }

void TMemo::SetWordWrap(bool wordWrap) {
  editor_->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SetWantReturns(bool wantReturns) { editor_->wantReturns = wantReturns; }

void TMemo::SetDescribedText(const std::string& text) { SetText(BytesFromQ(Q(text))); }

void TMemo::SetDescribedLines(const TValue& lines) {
  if (lines.kind != TValue::Kind::Set) {
    SetDescribedText(lines.text);
    return;
  }
  std::string text;
  for (const std::string& line : lines.items) text += BytesFromQ(Q(line)) + "\r\n";
  SetText(text);
}

void TMemo::SetProperty(const std::string& property, const TValue& value) {
  // Settings from a stored description never count as a change of the text.
  ++state_->silent;
  struct Restore {
    State& s;
    ~Restore() { --s.silent; }
  } restore{*state_};

  static const TPropertyTable<TMemo> table{SCRIVORA_TMEMO(SCRIVORA_SETTER, SCRIVORA_IGNORED, SCRIVORA_NO_ENTRY)};
  if (!font_->SetProperty(property, value) && !table.Apply(*this, property, value))
    TControl::SetProperty(property, value);
}

void TMemo::BindEvent(const std::string& event, TNotifyEvent handler) {
  static const TEventTable<TMemo> table{SCRIVORA_TMEMO(SCRIVORA_NO_ENTRY, SCRIVORA_NO_ENTRY, SCRIVORA_BINDER)};
  if (!table.Bind(*this, event, handler)) TControl::BindEvent(event, std::move(handler));
}

}  // namespace platform
