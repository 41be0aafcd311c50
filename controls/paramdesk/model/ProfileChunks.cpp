#include "controls/paramdesk/model/ProfileChunks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/ProfileIni.h"

namespace tavix::paramdesk {

std::string ProfileChunkKey(const std::string& prefix, uint32_t index) {
  char number[16];
  std::snprintf(number, sizeof number, "_%02u", index);
  return prefix + number;
}

bool WriteProfileChunks(const std::string& section, const std::string& prefix, const uint8_t* buffer, size_t size,
                        const std::string& path) {
  if (!buffer && size > 0) return false;
  auto chunk = std::make_unique<ProfileChunkRecord>();
  for (size_t offset = 0, index = 0; offset < size; offset += ProfileChunkRecord::kDataSize, ++index) {
    std::memset(chunk.get(), 0, sizeof(ProfileChunkRecord));
    const size_t length = std::min<size_t>(ProfileChunkRecord::kDataSize, size - offset);
    chunk->totalSize = static_cast<uint32_t>(size);
    chunk->chunkIndex = static_cast<uint32_t>(index);
    chunk->chunkLength = static_cast<uint32_t>(length);
    std::memcpy(chunk->data, buffer + offset, length);
    if (!platform::WritePrivateProfileStruct(section, ProfileChunkKey(prefix, static_cast<uint32_t>(index)),
                                             chunk.get(), sizeof(ProfileChunkRecord), path)) {
      return false;
    }
  }
  return true;
}

bool ReadProfileChunks(const std::string& section, const std::string& prefix, uint8_t* buffer, size_t size,
                       const std::string& path) {
  if (!buffer && size > 0) return false;
  auto chunk = std::make_unique<ProfileChunkRecord>();
  for (size_t offset = 0, index = 0; offset < size; offset += ProfileChunkRecord::kDataSize, ++index) {
    if (!platform::GetPrivateProfileStruct(section, ProfileChunkKey(prefix, static_cast<uint32_t>(index)),
                                           chunk.get(), sizeof(ProfileChunkRecord), path)) {
      return false;
    }
    if (chunk->totalSize != size || chunk->chunkIndex != index || chunk->chunkLength > ProfileChunkRecord::kDataSize ||
        chunk->chunkLength > size - offset) {
      return false;
    }
    std::memcpy(buffer + offset, chunk->data, chunk->chunkLength);
  }
  return true;
}

}  // namespace tavix::paramdesk
