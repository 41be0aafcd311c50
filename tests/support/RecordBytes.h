#pragma once
// Records written and read as bytes in tests: a record from bytes of its size, its bytes,
// and a text put into bytes at an offset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tavix::test {

// The record the bytes hold; a failure when they are not the record's size.
template <class R>
R FromBytes(const std::vector<uint8_t>& bytes) {
  R record{};
  EXPECT_EQ(bytes.size(), sizeof record);
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return record;
}
template <class R>
std::vector<uint8_t> ToBytes(const R& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}
// The text's characters (no terminator) at the offset.
inline void WriteText(std::vector<uint8_t>& bytes, size_t at, const char* text) {
  std::memcpy(&bytes[at], text, std::strlen(text));
}

}  // namespace tavix::test
