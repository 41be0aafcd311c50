/*
 * Grows zero-filled storage ahead of the used bytes, so appended text can be read back as a
 * string.
 */
#include "net/ByteBuffer.h"

#include <cstring>

namespace tavix::net {

void ByteBuffer::Reserve(size_t n) {
  if (n < storage_.size() - used_) return;
  size_t grow = growthStep_;
  // With step 1024 and an empty buffer, n = 1023 gives 1024 bytes, while n = 1024 gives 2048.
  if (n >= growthStep_) grow += n;
  storage_.resize(storage_.size() + grow, '\0');
}

void ByteBuffer::Append(const char* data, size_t n) {
  if (data == nullptr || n == 0) return;
  Reserve(n);  // leaves at least one zero byte behind the contents
  std::memcpy(storage_.data() + used_, data, n);
  used_ += n;
}

void ByteBuffer::Free() {
  storage_.clear();
  storage_.shrink_to_fit();
  used_ = 0;
  growthStep_ = 0;
}

std::string ByteBuffer::Text() const {
  if (storage_.empty()) return std::string();
  return std::string(storage_.data(), strnlen(storage_.data(), used_));
}

}  // namespace tavix::net
