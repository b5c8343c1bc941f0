#include "textfile/TextFile.h"

#include "platform/widgets/Memo.h"
#include "textfile/FileAccess.h"
#include "textfile/TextConvert.h"

FileIdentity LoadTextFile(platform::TMemo& memo, const std::string& path, TLoadFacts* facts) {
  FileIdentity identity;
  const std::string bytes = ReadTextFileBytes(path, &identity);
  const std::string text = ConvertLoadedBytes(bytes);
  if (facts) {
    const auto nul = bytes.find('\0');
    facts->droppedAfterNul = nul == std::string::npos ? 0 : static_cast<long long>(bytes.size() - nul);
    facts->loneLineEnds = LoneLineEnds(bytes);
  }
  // Reopening the file just saved keeps caret, selection and scroll position:
  // replacing an equal text would reset them for nothing.
  if (text != memo.Text()) memo.SetText(text);
  return identity;
}

FileIdentity SaveTextFile(const platform::TMemo& memo, const std::string& path) {
  return WriteTextFileBytes(path, memo.Text());
}
