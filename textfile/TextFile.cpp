#include "textfile/TextFile.h"

#include "platform/Memo.h"
#include "textfile/FileAccess.h"
#include "textfile/TextConvert.h"

void LoadTextFile(platform::TMemo& memo, const std::string& path) {
  const std::string text = ConvertLoadedBytes(ReadTextFileBytes(path));
  // Reopening the file just saved keeps caret, selection and scroll position:
  // replacing an equal text would reset them for nothing.
  if (text == memo.Text()) return;
  memo.SetText(text);
}

void SaveTextFile(const platform::TMemo& memo, const std::string& path) {
  WriteTextFileBytes(path, memo.Text());
}
