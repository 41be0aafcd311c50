#pragma once
// Little helpers of the converters: bounded reads and writes of little-endian fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavix::paramdesk::bytes {

template <typename T>
T Get(const uint8_t* base, size_t offset) {
  T value;
  std::memcpy(&value, base + offset, sizeof value);
  return value;
}

template <typename T>
void Put(uint8_t* base, size_t offset, T value) {
  std::memcpy(base + offset, &value, sizeof value);
}

// A record and its size; reads past the end give 0 and writes past it are dropped, so a
// short record (a device with fewer channels) can never be overrun.
struct Span {
  uint8_t* data = nullptr;
  size_t size = 0;

  explicit operator bool() const { return data != nullptr; }
  bool Holds(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
  template <typename T>
  T Get(size_t offset) const {
    return Holds(offset, sizeof(T)) ? bytes::Get<T>(data, offset) : T{};
  }
  template <typename T>
  void Put(size_t offset, T value) const {
    if (Holds(offset, sizeof(T))) bytes::Put<T>(data, offset, value);
  }
  // Copies length bytes of from at fromOffset to this at offset, as far as both hold them.
  void CopyFrom(size_t offset, const Span& from, size_t fromOffset, size_t length) const {
    if (offset >= size || fromOffset >= from.size) return;
    const size_t n = std::min({length, size - offset, from.size - fromOffset});
    std::memmove(data + offset, from.data + fromOffset, n);
  }
};

}  // namespace tavix::paramdesk::bytes
