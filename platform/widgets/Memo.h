#pragma once
// TMemo: the multi-line edit control. It presents its text as Windows-1252
// bytes with CR LF line breaks and positions that count CR LF as two, and hides
// the paragraph model of the Qt editor underneath completely.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/widgets/Component.h"
#include "platform/widgets/Font.h"

class QPlainTextEdit;
class QRect;
class QTextBlock;
class QTextCursor;
class QTextLayout;

namespace platform {

class MemoEditor;  // the Qt widget behind the memo

class TMemo;

// The bytes [from, to) of the memo's text.
struct TByteRange {
  int from;
  int to;
};

// The memo's lines as displayed: each piece of a wrapped line is one line; a
// final empty line is not counted.
class TMemoLines {
 public:
  explicit TMemoLines(const TMemo& memo) : memo_(memo) {}
  int Count() const;
  // Every line as displayed (bytes, without line break); the space at a wrap
  // stays on the line before it.
  std::vector<std::string> All() const;

 private:
  const TMemo& memo_;
};

// BeginUpdate ... EndUpdate for a scope, also when it is left by an error.
class TMemoUpdate {
 public:
  explicit TMemoUpdate(TMemo& memo);
  ~TMemoUpdate();
  TMemoUpdate(const TMemoUpdate&) = delete;
  TMemoUpdate& operator=(const TMemoUpdate&) = delete;

 private:
  TMemo& memo_;
};

class TMemo : public TControl {
 public:
  explicit TMemo(TOwnerForm* owner);
  ~TMemo() override;

  // The whole text: bytes without NUL, line breaks CR LF.
  std::string Text() const;
  // Replaces the whole text in one step (one change event); a lone CR or LF
  // becomes CR LF, a NUL ends the text.
  void SetText(std::string_view bytes);
  int GetTextLen() const;
  // The whole text without a copy, a terminating zero after it; valid until
  // the text next changes.
  std::string_view TextView() const;

  int SelStart() const;
  // Collapses the selection to a caret at `position` (clamped into the text; a
  // position inside a CR LF pair moves before it).
  void SetSelStart(int position);
  int SelLength() const;
  // Extends the selection from its start by `length` bytes and scrolls it into view.
  void SetSelLength(int length);
  std::string SelText() const;
  // Replaces the selection with `bytes` and leaves the caret after them.
  void SetSelText(std::string_view bytes);
  // Replaces every one of `ranges` (ascending, disjoint, inside the text and
  // none between the CR and the LF of a break) with `bytes` at once, then
  // selects as SetSelStart(selStart) and SetSelLength(selLength) do: one change
  // event when the text changes, one undo step, and only the lines of the
  // replaced ranges laid out again. Linear in the text and the replacements,
  // where as many SetSelText calls would each cost the length of the text.
  void ReplaceRanges(const std::vector<TByteRange>& ranges, std::string_view bytes, int selStart,
                     int selLength);

  TMemoLines Lines() const { return TMemoLines(*this); }

  // Brackets a run of edits that the program makes itself (a replace-all):
  // each edit still raises the change event and Lines() stays exact whenever it
  // is read, but Qt lays the edited text out once, when the outermost update
  // ends, instead of after every edit (a long line would cost its whole length
  // each time). Only the memo's own operations may edit the text meanwhile.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const;
  // Runs `action` at once, or, during an update, when it ends; a later request
  // of the same update replaces an earlier one. For what only the final text
  // needs, like a status pane's line count. `action` must not throw.
  void AfterUpdate(std::function<void()> action);

  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();

  // The memo's own font object: assigning to it changes the displayed font.
  TFont& Font() { return *font_; }

  void SetProperty(const std::string& property, const TValue& value) override;
  void BindEvent(const std::string& event, TNotifyEvent handler) override;

  // Where the selection shows (the caret when there is none), in screen
  // coordinates, once it has been scrolled into view.
  QRect SelectionRect() const;

  // The Qt widget, for tests and simulated keys; it shows the memo's latest selection.
  QPlainTextEdit* Editor() const;

 private:
  friend class TMemoLines;
  friend class MemoEditor;
  void RaiseChange();
  int LineCount() const;
  std::vector<std::string> AllLines() const;

  // Brackets one operation: the change event is raised once, at its end.
  void BeginBatch();
  void EndBatch();
  // Qt's report of an edit, merged into the range that Sync applies.
  void NoteEdit(int from, int removed, int added);
  void NoteOwnEdit(int from, int removed, int charsBefore);
  void EditSelection(void (QPlainTextEdit::*edit)());
  void TextChanged();
  // Applies the reported edits to the byte copy and marks their blocks for
  // recounting; CountLines then lays out and counts only those blocks.
  void Sync() const;
  void CountLines() const;
  // Lays `block` out as the editor shows it, in the memo's own layout (valid
  // until the next call), leaving the block's layout alone.
  const QTextLayout& LayOutAlone(const QTextBlock& block) const;
  std::string BytesOfRange(int from, int to) const;
  int ByteFromPosition(int position) const;
  int PositionFromByte(int byte) const;
  void ReplaceAll(std::string bytes);
  void RecountRanges(std::string_view before, const std::vector<TByteRange>& ranges,
                     const std::string& inserted);
  // The memo's selection, handed to the widget lazily (ApplySelection).
  QTextCursor Selection() const;
  void SetSelection(const QTextCursor& cursor);
  void ApplySelection() const;
  void ApplyFont();
  void SetHideSelection(bool hide);
  // The settings of a description: its texts are UTF-8, as it is.
  void SetWantTabs(bool wantTabs);
  void SetWordWrap(bool wordWrap);
  void SetWantReturns(bool wantReturns);
  void SetDescribedText(const std::string& text);
  void SetDescribedLines(const TValue& lines);

  MemoEditor* editor_;
  std::unique_ptr<TFont> font_;
  TNotifyEvent onChange_;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
