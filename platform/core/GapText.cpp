#include "platform/core/GapText.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// Room kept beyond what an edit needs when the buffer grows: a share of the
// text, so that growing stays linear overall, within bounds that keep a small
// text small and a large one from holding megabytes of gap.
std::size_t Slack(std::size_t size) { return std::clamp<std::size_t>(size / 32, 4096, 1 << 20); }

}  // namespace

// The buffer holds one byte more than its capacity, for the zero that View
// puts after the text however the gap stands.
void TGapText::Assign(std::string_view bytes) {
  capacity_ = bytes.size() + Slack(bytes.size());
  buffer_ = std::make_unique_for_overwrite<char[]>(capacity_ + 1);
  if (!bytes.empty()) std::memcpy(buffer_.get(), bytes.data(), bytes.size());
  gapStart_ = bytes.size();
  gapEnd_ = capacity_;
}

void TGapText::MoveGap(std::size_t at) {
  char* b = buffer_.get();
  if (at < gapStart_) {
    const std::size_t n = gapStart_ - at;
    std::memmove(b + gapEnd_ - n, b + at, n);
    gapStart_ = at;
    gapEnd_ -= n;
  } else if (at > gapStart_) {
    const std::size_t n = at - gapStart_;
    std::memmove(b + gapStart_, b + gapEnd_, n);
    gapStart_ = at;
    gapEnd_ += n;
  }
}

void TGapText::Widen(std::size_t room) {
  if (gapEnd_ - gapStart_ >= room) return;
  const std::size_t tail = capacity_ - gapEnd_;
  const std::size_t capacity = gapStart_ + room + tail + Slack(size() + room);
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity + 1);
  if (gapStart_ > 0) std::memcpy(buffer.get(), buffer_.get(), gapStart_);
  if (tail > 0) std::memcpy(buffer.get() + capacity - tail, buffer_.get() + gapEnd_, tail);
  buffer_ = std::move(buffer);
  gapEnd_ = capacity - tail;
  capacity_ = capacity;
}

void TGapText::Replace(std::size_t at, std::size_t removed, std::string_view bytes) {
  MoveGap(at);
  gapEnd_ += removed;
  Widen(bytes.size());
  if (!bytes.empty()) std::memcpy(buffer_.get() + gapStart_, bytes.data(), bytes.size());
  gapStart_ += bytes.size();
}

bool TGapText::Equals(std::size_t at, std::size_t length, std::string_view bytes) const {
  if (length != bytes.size()) return false;
  const char* b = buffer_.get();
  // The part before the gap, then the part after it.
  const std::size_t before = at < gapStart_ ? std::min(length, gapStart_ - at) : 0;
  if (before > 0 && std::memcmp(b + at, bytes.data(), before) != 0) return false;
  const std::size_t after = length - before;
  const std::size_t from = gapEnd_ + (at + before - gapStart_);
  return after == 0 || std::memcmp(b + from, bytes.data() + before, after) == 0;
}

void TGapText::CopyTo(std::size_t at, std::size_t length, char* out) const {
  const char* b = buffer_.get();
  const std::size_t before = at < gapStart_ ? std::min(length, gapStart_ - at) : 0;
  if (before > 0) std::memcpy(out, b + at, before);
  const std::size_t after = length - before;
  if (after > 0) std::memcpy(out + before, b + gapEnd_ + (at + before - gapStart_), after);
}

std::string TGapText::Substr(std::size_t at, std::size_t length) const {
  std::string out(length, '\0');
  CopyTo(at, length, out.data());
  return out;
}

// The gap goes to whichever end of the text is nearer, which moves the fewer bytes.
std::string_view TGapText::View() {
  if (!buffer_) Assign({});
  const std::size_t length = size();
  if (gapStart_ <= length / 2) {
    MoveGap(0);
    buffer_[capacity_] = '\0';
    return {buffer_.get() + gapEnd_, length};
  }
  MoveGap(length);
  buffer_[length] = '\0';
  return {buffer_.get(), length};
}

}  // namespace platform
