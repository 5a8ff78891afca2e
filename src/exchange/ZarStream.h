#pragma once
// The answer on its way to the exchange file, for TJGdata::StreamTempFile.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "platform/TextFile.h"

namespace zar {

// Lines are encoded into a piece that goes to the save's temporary file once it is full.
// "z" lines at its end stay in it: the entity command that follows may still take them
// back, and only a line after them makes them final.
class AnswerStream {
 public:
  // About this much is written at a time: few writes, and a piece that stays in the cache.
  static constexpr size_t kPiece = 64 * 1024;

  bool Begin(const std::u16string& path, bool utf8) {
    if (!file_.Begin(path)) return false;
    utf8_ = utf8;
    piece_.reserve(kPiece + 4096);
    Empty();
    return true;
  }
  const std::u16string& Path() const { return file_.Path(); }

  // Line `index` of the answer (counted from 0, as in t_Mem).
  void Add(int32_t index, std::u16string_view line) {
    if (piece_.size() >= kPiece) Flush();
    const size_t start = piece_.size();
    starts_[static_cast<size_t>(index) % starts_.size()] = flushed_ + start;
    platform::AppendEncodedLine(line, utf8_, piece_);
    const bool attr = line.size() == 2 && line[0] == u'z';
    if (!attr)
      attrRun_ = kNone;
    else if (attrRun_ == kNone)
      attrRun_ = start;
  }

  // Drops line `index` and every one after it: a few "z" lines still in the piece.
  void TakeBackFrom(int32_t index) {
    if (failed_) return;
    const unsigned long long at = starts_[static_cast<size_t>(index) % starts_.size()];
    if (at < flushed_ || at - flushed_ > piece_.size()) return;  // not ours to take back
    piece_.resize(static_cast<size_t>(at - flushed_));
    if (attrRun_ != kNone && attrRun_ >= piece_.size()) attrRun_ = kNone;
  }

  // Throws away everything streamed so far.
  void Restart() {
    failed_ = !file_.Restart();
    Empty();
  }

  // Writes the rest and moves the file into place; `quit` adds the lone "hq" of an
  // empty answer.
  bool Commit(bool quit) {
    if (quit) platform::AppendEncodedLine(u"hq", utf8_, piece_);
    if (!failed_) file_.Write(piece_);
    std::string().swap(piece_);
    return file_.Commit();
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void Empty() {
    piece_.clear();
    flushed_ = 0;
    attrRun_ = kNone;
    if (utf8_) piece_.append(platform::kUtf8Mark);
  }

  // Writes the piece but for a run of "z" lines at its end.
  void Flush() {
    const size_t keep = attrRun_ == kNone ? piece_.size() : attrRun_;
    if (keep == 0) return;
    // After a failed write the bytes are dropped: the save fails at the commit anyway.
    if (!failed_ && !file_.Write(std::string_view(piece_).substr(0, keep))) failed_ = true;
    flushed_ += keep;
    piece_.erase(0, keep);
    if (attrRun_ != kNone) attrRun_ = 0;
  }

  platform::AtomicFile file_;
  std::string piece_;
  bool utf8_ = true;
  bool failed_ = false;
  unsigned long long flushed_ = 0;  // bytes written before piece_
  size_t attrRun_ = kNone;          // where the "z" lines at the piece's end begin
  // Where the last lines begin, counted from the file's start: an entity's "z" lines are
  // at most five, all of them at the end.
  std::array<unsigned long long, 8> starts_{};
};

}  // namespace zar
