#pragma once
// The modeless find and replace dialogs, in French. Each keeps its texts and
// options for the whole run, also while closed, and reports them through its
// properties just before it raises an event. The two edit boxes hold only
// what the code page can store: as the user types or pastes, a character outside
// it shows as '?' and a line break as a space, so what is seen is what is searched.
//
// Child widgets (objectName), for tests: FindEdit, ReplaceEdit, WholeWordBox,
// MatchCaseBox, DirectionGroup, UpButton, DownButton, FindNextButton,
// ReplaceButton, ReplaceAllButton, CancelButton.
#include <memory>
#include <string>
#include <string_view>

#include "platform/widgets/Component.h"
#include "platform/core/FindOptions.h"

class QDialog;
class QRect;

namespace platform {

class TFindDialog : public TComponent {
 public:
  // The longest find or replace text, in characters.
  static constexpr int kMaxTextLength = 255;

  explicit TFindDialog(TOwnerForm* owner);
  ~TFindDialog() override;

  // The text to look for (Windows-1252 bytes) as last reported or set.
  const std::string& FindText() const { return findText_; }
  // Cut to kMaxTextLength; shown at once when the dialog is open.
  void SetFindText(std::string_view bytes);
  // Direction, case, whole word and the button that raised the last event;
  // [frDown] at first.
  TFindOptions Options() const { return options_; }
  // Shown at once when the dialog is open (direction, boxes, hidden or greyed parts).
  void SetOptions(TFindOptions options);

  // Shows the dialog without blocking, filled from FindText (ReplaceText) and
  // Options; when it is open already, only brings it to the front, contents
  // unchanged. Returns Showing().
  bool Execute();
  bool Showing() const;
  // Closes the dialog; raises no event.
  void CloseDialog();
  // Moves the open dialog off `area` (screen coordinates, such as the memo's
  // SelectionRect), above or below it, or else beside it, wherever the screen
  // has room; leaves it where it is when it covers nothing of it.
  void KeepClearOf(const QRect& area);

  // FindText, Options (a set of TFindOption names).
  void SetProperty(const std::string& property, const TValue& value) override;
  // OnFind: the find-next button was pressed (Options hold frFindNext).
  void BindEvent(const std::string& event, TNotifyEvent handler) override;

  QDialog* Dialog() const;

 protected:
  struct TWidgets;
  TFindDialog(TOwnerForm* owner, bool withReplace);
  // The find text of a description, UTF-8 as it is.
  void SetDescribedFindText(const std::string& text);

  // Stores the edit texts and the controls' state, `button` being the one member
  // of frFindNext, frReplace and frReplaceAll that is set; then raises `event`.
  void Report(TFindOption button, const TNotifyEvent& event);
  // Fills the controls from the properties.
  void ShowProperties();

  std::unique_ptr<TWidgets> ui_;
  std::string findText_;
  std::string replaceText_;
  TFindOptions options_{TFindOption::frDown};
  TNotifyEvent onFind_;
  TNotifyEvent onReplace_;
};

class TReplaceDialog : public TFindDialog {
 public:
  explicit TReplaceDialog(TOwnerForm* owner);

  // The replacement text (Windows-1252 bytes) as last reported or set.
  const std::string& ReplaceText() const { return replaceText_; }
  // Cut to kMaxTextLength; shown at once when the dialog is open.
  void SetReplaceText(std::string_view bytes);

  // ReplaceText, and those of TFindDialog.
  void SetProperty(const std::string& property, const TValue& value) override;
  // OnReplace: the replace (frReplace) or replace-all (frReplaceAll) button was
  // pressed; and OnFind.
  void BindEvent(const std::string& event, TNotifyEvent handler) override;

 private:
  void SetDescribedReplaceText(const std::string& text);
};

}  // namespace platform
