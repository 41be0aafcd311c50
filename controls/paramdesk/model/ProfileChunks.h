#pragma once
// A binary record in an INI file as chunk records of at most 20,000 bytes, each stored
// as a profile structure under "<prefix>_<nn>" (nn from 00). Qt-free.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix::platform {
class ProfileText;
}

namespace tavix::paramdesk {

#pragma pack(push, 1)
struct ProfileChunkRecord {
  static constexpr uint32_t kDataSize = 20000;
  uint32_t totalSize;  // size of the whole record that was split
  uint8_t zero[36];
  uint32_t chunkIndex;
  uint32_t chunkLength;  // bytes of data used
  uint8_t data[kDataSize];
};
#pragma pack(pop)
static_assert(sizeof(ProfileChunkRecord) == 20048);
static_assert(offsetof(ProfileChunkRecord, chunkIndex) == 40 && offsetof(ProfileChunkRecord, data) == 48);

// The key of chunk index under prefix ("01Cfg_15", 2 -> "01Cfg_15_02").
std::string ProfileChunkKey(const std::string& prefix, uint32_t index);
// Writes the record as ceil(size / 20000) chunks; false at the first write that fails.
bool WriteProfileChunks(const std::string& section, const std::string& prefix, const uint8_t* buffer, size_t size,
                        const std::string& path);
// Reads the chunks of a record of exactly size bytes into buffer: every chunk present with
// a good checksum, chunk 0's total equal to size, each index its own and each length
// within its place. False on the first bad chunk (chunks read before it stay copied).
bool ReadProfileChunks(const std::string& section, const std::string& prefix, uint8_t* buffer, size_t size,
                       const std::string& path);

// The same chunks as "key=value" lines ("\n" ends each), for a file written whole.
void AppendProfileChunks(std::string& text, const std::string& prefix, const uint8_t* buffer, size_t size);
// ReadProfileChunks from a file parsed once.
bool ReadProfileChunks(const platform::ProfileText& file, const std::string& section, const std::string& prefix,
                       uint8_t* buffer, size_t size);

}  // namespace tavix::paramdesk
