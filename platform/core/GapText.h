#pragma once
// Bytes with a gap where they were last edited: an edit costs its distance
// from the one before and its own length, not the length of the whole text, so
// that typing in the middle of megabytes stays as cheap as typing in a line.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class TGapText {
 public:
  std::size_t size() const { return gapStart_ + (capacity_ - gapEnd_); }
  // The text becomes `bytes`.
  void Assign(std::string_view bytes);
  // Replaces the `removed` bytes at `at` with `bytes`; at + removed <= size().
  void Replace(std::size_t at, std::size_t removed, std::string_view bytes);
  // True when the `length` bytes at `at` are `bytes`; at + length <= size().
  bool Equals(std::size_t at, std::size_t length, std::string_view bytes) const;
  // The `length` bytes at `at`, into `out` (which has room for them).
  void CopyTo(std::size_t at, std::size_t length, char* out) const;
  std::string Substr(std::size_t at, std::size_t length) const;
  // The whole text in one piece, a zero after it; valid until the next change.
  // Costs the distance from the last edit to the nearer end of the text.
  std::string_view View();

 private:
  // Moves the gap to byte `at` of the text.
  void MoveGap(std::size_t at);
  // Makes the gap at least `room` bytes wide.
  void Widen(std::size_t room);

  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t gapStart_ = 0;  // text is [0, gapStart_) then [gapEnd_, capacity_)
  std::size_t gapEnd_ = 0;
};

}  // namespace platform
