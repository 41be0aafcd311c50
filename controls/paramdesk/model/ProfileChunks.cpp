/*
 * Splits a binary buffer into numbered chunk records for an INI file and puts it together again.
 * Writing and appending share FillChunk, and both readers share ReadChunks, differing only in the
 * callable that fetches one chunk by key. All loops advance by the same 20,000 bytes, so a chunk's
 * index fixes its place in the buffer, and a reader must know the record's exact size beforehand.
 */
#include "controls/paramdesk/model/ProfileChunks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/ProfileIni.h"

namespace tavix::paramdesk {

std::string ProfileChunkKey(const std::string& prefix, uint32_t index) {
  char number[16];
  // Two digits are a minimum: index 7 gives "_07" and index 100 gives "_100".
  std::snprintf(number, sizeof number, "_%02u", index);
  return prefix + number;
}

namespace {

// Fills a chunk record with bytes offset.. of the buffer.
void FillChunk(ProfileChunkRecord& chunk, const uint8_t* buffer, size_t size, size_t offset, size_t index) {
  // The record is reused for every chunk, so without clearing it a short last chunk would carry
  // the previous chunk's bytes in its tail.
  std::memset(&chunk, 0, sizeof(ProfileChunkRecord));
  // offset must be below size, or the unsigned difference wraps. A size of 45000 gives lengths of
  // 20000, 20000 and 5000.
  const size_t length = std::min<size_t>(ProfileChunkRecord::kDataSize, size - offset);
  chunk.totalSize = static_cast<uint32_t>(size);
  chunk.chunkIndex = static_cast<uint32_t>(index);
  chunk.chunkLength = static_cast<uint32_t>(length);
  std::memcpy(chunk.data, buffer + offset, length);
}

// Reads every chunk through `read` (false: missing or damaged) and checks it.
template <class Read>
bool ReadChunks(uint8_t* buffer, size_t size, const std::string& prefix, Read read) {
  // A size of 0 needs no buffer: the loop does not run and the result is true without a read.
  if (!buffer && size > 0) return false;
  auto chunk = std::make_unique<ProfileChunkRecord>();
  for (size_t offset = 0, index = 0; offset < size; offset += ProfileChunkRecord::kDataSize, ++index) {
    if (!read(ProfileChunkKey(prefix, static_cast<uint32_t>(index)), *chunk)) return false;
    // Checked before the copy, because the stored length decides how many bytes go into the
    // buffer. It is held to an upper limit only; after a shorter chunk the rest of its place keeps
    // what the buffer had.
    if (chunk->totalSize != size || chunk->chunkIndex != index || chunk->chunkLength > ProfileChunkRecord::kDataSize ||
        chunk->chunkLength > size - offset) {
      return false;
    }
    std::memcpy(buffer + offset, chunk->data, chunk->chunkLength);
  }
  return true;
}

}  // namespace

// Writes chunk by chunk, so those before a failure remain in the file. Keys of an earlier, longer
// record are not removed: going from 45000 to 30000 bytes leaves "_02" behind, which a read of
// 30000 bytes does not ask for.
bool WriteProfileChunks(const std::string& section, const std::string& prefix, const uint8_t* buffer, size_t size,
                        const std::string& path) {
  if (!buffer && size > 0) return false;
  auto chunk = std::make_unique<ProfileChunkRecord>();
  for (size_t offset = 0, index = 0; offset < size; offset += ProfileChunkRecord::kDataSize, ++index) {
    FillChunk(*chunk, buffer, size, offset, index);
    if (!platform::WritePrivateProfileStruct(section, ProfileChunkKey(prefix, static_cast<uint32_t>(index)),
                                             chunk.get(), sizeof(ProfileChunkRecord), path)) {
      return false;
    }
  }
  return true;
}


// Goes to the file at path once for each chunk; the overload taking a ProfileText looks the keys
// up in text that is already parsed.
bool ReadProfileChunks(const std::string& section, const std::string& prefix, uint8_t* buffer, size_t size,
                       const std::string& path) {
  return ReadChunks(buffer, size, prefix, [&](const std::string& key, ProfileChunkRecord& chunk) {
    return platform::GetPrivateProfileStruct(section, key, &chunk, sizeof(ProfileChunkRecord), path);
  });
}

bool ReadProfileChunks(const platform::ProfileText& file, const std::string& section, const std::string& prefix,
                       uint8_t* buffer, size_t size) {
  return ReadChunks(buffer, size, prefix, [&](const std::string& key, ProfileChunkRecord& chunk) {
    const std::string* value = file.Find(section, key);
    // A null value means the key is missing, which ends the read like a damaged chunk does.
    return value && platform::ParseProfileStructText(*value, &chunk, sizeof(ProfileChunkRecord));
  });
}

// Adds key lines only, so the caller must already have put the section header into text. A null
// buffer with a size above 0 adds nothing and is not reported.
void AppendProfileChunks(std::string& text, const std::string& prefix, const uint8_t* buffer, size_t size) {
  if (!buffer && size > 0) return;
  auto chunk = std::make_unique<ProfileChunkRecord>();
  for (size_t offset = 0, index = 0; offset < size; offset += ProfileChunkRecord::kDataSize, ++index) {
    FillChunk(*chunk, buffer, size, offset, index);
    text += ProfileChunkKey(prefix, static_cast<uint32_t>(index));
    text += '=';
    text += platform::ProfileStructText(chunk.get(), sizeof(ProfileChunkRecord));
    text += '\n';
  }
}

}  // namespace tavix::paramdesk
