/*
 * Checks binary records kept as text in a profile file, first as single struct values and then as
 * records split over several numbered keys. A struct value is hex digits followed by a checksum,
 * and each chunk is stored as one such value, so damage to a chunk is caught by the struct read
 * beneath it. Each test writes to a file in its own temporary directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/paramdesk/model/ProfileChunks.h"
#include "platform/ProfileIni.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::paramdesk {
namespace chunk_test {
namespace {

using platform::GetPrivateProfileKeys;
using platform::GetPrivateProfileString;
using platform::GetPrivateProfileStruct;
using platform::WritePrivateProfileString;
using platform::WritePrivateProfileStruct;

TEST(ChunkTest, StructValuesAreHexWithAChecksumAndRefusedWhenDamaged) {
  const std::string path = (tavix::test::MakeTempDir("struct") / "s.cfg").string();
  const uint8_t bytes[] = {0x00, 0x7F, 0xA5, 0xFF};
  ASSERT_TRUE(WritePrivateProfileStruct("Basic Info", "k", bytes, sizeof bytes, path));
  // The last two digits are the low byte of the sum of the data: 127 + 165 + 255 is 547, which
  // leaves 35, written as 23.
  EXPECT_EQ(GetPrivateProfileString("Basic Info", "k", "", 64, path), "007FA5FF23");  // 0x123 mod 256
  struct Row {
    const char* value;
    bool ok;
  };
  // Lower-case digits are accepted. Refused are a wrong checksum, a digit too few, a byte too
  // many, a character that is not hex, and an empty value.
  const Row rows[] = {{"007FA5FF23", true}, {"007fa5ff23", true}, {"007FA5FF24", false}, {"007FA5FF2", false},
                      {"007FA5FF2300", false}, {"007GA5FF23", false}, {"", false}};
  for (const Row& row : rows) {
    ASSERT_TRUE(WritePrivateProfileString("Basic Info", "k", row.value, path));
    // The 9s show that a refused read leaves the caller's buffer alone.
    uint8_t read[4] = {9, 9, 9, 9};
    EXPECT_EQ(GetPrivateProfileStruct("Basic Info", "k", read, sizeof read, path), row.ok) << row.value;
    if (row.ok) {
      EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(bytes, bytes + 4));
    } else {
      EXPECT_EQ(std::vector<uint8_t>(read, read + 4), std::vector<uint8_t>(4, 9)) << row.value;
    }
  }
  uint8_t none = 0;
  EXPECT_FALSE(GetPrivateProfileStruct("Basic Info", "missing", &none, 1, path));
  EXPECT_TRUE(WritePrivateProfileStruct("Basic Info", "empty", nullptr, 0, path));
  EXPECT_TRUE(GetPrivateProfileStruct("Basic Info", "empty", nullptr, 0, path));
  EXPECT_FALSE(WritePrivateProfileStruct("Basic Info", "null", nullptr, 3, path));
}

TEST(ChunkTest, RecordsSplitIntoChunksOf20000BytesAndReadBackWhole) {
  const std::string path = (tavix::test::MakeTempDir("chunks") / "Config.cfg").string();
  std::vector<uint8_t> record(45000);
  // The i / 256 term helps tell the chunks apart: byte 0 is 0 while byte 20000 is 46, so a chunk
  // copied to the wrong place shows.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7 + i / 256);
  ASSERT_TRUE(WriteProfileChunks("Basic Info", "01Cfg_15", record.data(), record.size(), path));
  EXPECT_EQ(GetPrivateProfileKeys("Basic Info", path),
            (std::vector<std::string>{"01Cfg_15_00", "01Cfg_15_01", "01Cfg_15_02"}));
  const uint32_t lengths[] = {20000, 20000, 5000};
  for (uint32_t i = 0; i < 3; ++i) {
    auto chunk = std::make_unique<ProfileChunkRecord>();
    // A struct read wants the exact length, so the last chunk is also stored at the full record
    // size; chunkLength tells how much of it counts.
    ASSERT_TRUE(GetPrivateProfileStruct("Basic Info", ProfileChunkKey("01Cfg_15", i), chunk.get(),
                                        sizeof(ProfileChunkRecord), path));
    EXPECT_EQ(chunk->totalSize, 45000u);
    EXPECT_EQ(chunk->chunkIndex, i);
    EXPECT_EQ(chunk->chunkLength, lengths[i]);
  }
  std::vector<uint8_t> read(45000, 0);
  ASSERT_TRUE(ReadProfileChunks("Basic Info", "01Cfg_15", read.data(), read.size(), path));
  EXPECT_EQ(read, record);
  // A record of another size is not this one.
  std::vector<uint8_t> other(40000, 0);
  // 40000 bytes would be exactly the first two chunks, so it is the stored total of 45000 that
  // tells the records apart.
  EXPECT_FALSE(ReadProfileChunks("Basic Info", "01Cfg_15", other.data(), other.size(), path));

  // One flipped digit in the last chunk: refused, the chunks before it copied.
  std::string text = GetPrivateProfileString("Basic Info", "01Cfg_15_02", "", 1u << 20, path);
  // Digit 200 is the high half of byte 100. Changing one digit shifts the sum by less than 256, so
  // the checksum can no longer match.
  text[200] = text[200] == '0' ? '1' : '0';
  ASSERT_TRUE(WritePrivateProfileString("Basic Info", "01Cfg_15_02", text, path));
  std::vector<uint8_t> damaged(45000, 0);
  EXPECT_FALSE(ReadProfileChunks("Basic Info", "01Cfg_15", damaged.data(), damaged.size(), path));
  // Chunks are copied as they are read, so after a failure the buffer is partly filled and must
  // not be used as a record.
  EXPECT_TRUE(std::equal(record.begin(), record.begin() + 40000, damaged.begin()));
  EXPECT_TRUE(std::all_of(damaged.begin() + 40000, damaged.end(), [](uint8_t b) { return b == 0; }));
  // A missing chunk is refused too.
  ASSERT_TRUE(platform::DeletePrivateProfileKey("Basic Info", "01Cfg_15_01", path));
  EXPECT_FALSE(ReadProfileChunks("Basic Info", "01Cfg_15", damaged.data(), damaged.size(), path));
}

}  // namespace
}  // namespace chunk_test
}  // namespace tavix::paramdesk
