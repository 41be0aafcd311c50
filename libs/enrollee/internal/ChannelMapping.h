#pragma once
// Pieces of combined-device routing that work on bytes alone: alarm mask splicing and the
// slicing of set requests into the part that belongs to one member.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::enrollee {

// The mask with bit offset+i set to bit i of `source`, for i below count; bits beyond 31
// do not exist and are left out.
uint32_t SpliceBits(uint32_t mask, uint32_t source, int offset, int count);

// The part of a channel-names set request (header + "&&"-joined names) for channels
// first..end-1: the header copied, the names joined again, bytes 4..7 set to the body
// length. A request without a body gives the bare header (body length 0).
std::vector<uint8_t> SliceNames(const uint8_t* request, size_t length, int first, int end);

// The part of a channel-table set request with `recordSize`-byte records (180, 40 or 16)
// for channels first..end-1, moved to the front of the table. A body too short for the
// table gives the bare header (body length 0).
std::vector<uint8_t> SliceRecords(const uint8_t* request, size_t length, int first, int end, size_t recordSize);

// The table size that goes with a record size: 2,880, 640 or 256 (0 for others).
size_t TableSize(size_t recordSize);

}  // namespace tavix::enrollee
