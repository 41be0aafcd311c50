/*
 * Moves per-channel data between the combined numbering and that of one member. SpliceBits puts a
 * member's bits into a combined mask, while SliceNames and SliceRecords cut a member's range out
 * of a request and renumber it from 0. The functions keep no state; a slice carries the request's
 * header with a new body length.
 */
#include "libs/enrollee/internal/ChannelMapping.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "libs/enrollee/internal/EnrolleeTypes.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/WireText.h"

namespace tavix::enrollee {

namespace {
std::vector<uint8_t> BareHeader(const uint8_t* request) {
  std::vector<uint8_t> out(request, request + kHeader);
  devproto::WriteU32(out.data() + 4, 0);
  return out;
}
}  // namespace

uint32_t SpliceBits(uint32_t mask, uint32_t source, int offset, int count) {
  for (int i = 0; i < count; ++i) {
    const int bit = offset + i;
    // Shifting a 32-bit value by 32 or more is undefined, so such bits are skipped.
    // SpliceBits(0x0F, 0x2, 4, 4) sets bit 5 and gives 0x2F.
    if (bit < 0 || bit >= 32 || i >= 32) continue;
    const uint32_t value = (source >> i) & 1u;
    mask = (mask & ~(1u << bit)) | (value << bit);
  }
  return mask;
}

// Each table holds 16 records, for example 2880 / 180.
size_t TableSize(size_t recordSize) {
  switch (recordSize) {
    case 180: return 2880;
    case 40: return 640;
    case 16: return 256;
    default: return 0;
  }
}

// The range excludes end. From four names A to D, first 2 and end 4 give "C&&D" with body length
// 4; a range behind the last name gives length 0.
std::vector<uint8_t> SliceNames(const uint8_t* request, size_t length, int first, int end) {
  if (request == nullptr || length < kHeader) return {};
  std::vector<uint8_t> out = BareHeader(request);
  if (length == kHeader) return out;
  const std::string text(reinterpret_cast<const char*>(request + kHeader), length - kHeader);
  const std::vector<std::string> names = devproto::SplitNames(text);
  end = std::min<int>(end, static_cast<int>(names.size()));
  std::string joined;
  for (int i = std::max(first, 0); i < end; ++i) {
    joined += names[static_cast<size_t>(i)];
    joined += "&&";
  }
  if (!joined.empty()) joined.resize(joined.size() - 2);
  out.insert(out.end(), joined.begin(), joined.end());
  devproto::WriteU32(out.data() + 4, static_cast<uint32_t>(joined.size()));
  return out;
}

std::vector<uint8_t> SliceRecords(const uint8_t* request, size_t length, int first, int end, size_t recordSize) {
  if (request == nullptr || length < kHeader) return {};
  const size_t table = TableSize(recordSize);
  if (table == 0) return BareHeader(request);
  const uint8_t* body = request + kHeader;
  const size_t bodyLength = length - kHeader;
  first = std::max(first, 0);
  end = std::max(end, first);
  // The 16-byte table may be shorter than 256 bytes as long as it reaches the member's last
  // record; the others must be complete.
  const bool enough = recordSize == 16 ? bodyLength >= static_cast<size_t>(end) * recordSize : bodyLength >= table;
  if (!enough) return BareHeader(request);

  std::vector<uint8_t> work(table, 0);
  std::memcpy(work.data(), body, std::min(bodyLength, table));
  // The loop overwrites record j including its byte 12, which is then needed again from this copy.
  const std::vector<uint8_t> original = work;
  const size_t records = table / recordSize;
  for (size_t j = 0; first + j < static_cast<size_t>(end) && first + j < records; ++j) {
    std::memcpy(work.data() + j * recordSize, original.data() + (first + j) * recordSize, recordSize);
    // In the 16-byte table byte 12 belongs to the table position, not to the record.
    if (recordSize == 16) work[j * 16 + 12] = original[j * 16 + 12];
  }
  const size_t outBody = recordSize == 16 ? bodyLength : table;
  std::vector<uint8_t> out = BareHeader(request);
  out.resize(kHeader + outBody, 0);
  std::memcpy(out.data() + kHeader, work.data(), std::min(outBody, table));
  devproto::WriteU32(out.data() + 4, static_cast<uint32_t>(outBody));
  return out;
}

}  // namespace tavix::enrollee
