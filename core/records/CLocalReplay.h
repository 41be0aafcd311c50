#pragma once
// Reader of one local recording file: reads at a 64-bit position that moves only when the
// caller says the bytes were taken. Not thread-safe; the replay manager locks it.
#include <cstdint>
#include <string>

namespace tavix {

class CLocalReplay {
 public:
  CLocalReplay() = default;
  CLocalReplay(const CLocalReplay&) = delete;
  CLocalReplay& operator=(const CLocalReplay&) = delete;
  virtual ~CLocalReplay();

  // Closes any open file and opens the path read-only; stores its length and the path.
  // The position is kept. 0, or -1 when the file cannot be opened or is not a regular file.
  int Open(const std::string& path);
  // Reads up to *length bytes at the position into buffer; *length becomes the count.
  // -1 (nothing read) for a null buffer or length, no open file, a negative position, a
  // position at or past the length, or a failed read. The position does not move.
  int ReadChunk(uint8_t* buffer, uint32_t* length);
  // Adds count to the position; 0.
  int Advance(int64_t count) {
    position_ += count;
    return 0;
  }
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  int64_t Size() const { return size_; }
  int64_t Position() const { return position_; }
  void SetPosition(int64_t position) { position_ = position; }
  const std::string& Path() const { return path_; }

  // The names the core uses.
  int ReadAt(uint8_t* buffer, uint32_t* length) { return ReadChunk(buffer, length); }

 private:
  int64_t size_ = 0;
  int64_t position_ = 0;
  int fd_ = -1;
  std::string path_;
};

}  // namespace tavix
