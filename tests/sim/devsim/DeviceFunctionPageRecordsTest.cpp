// The device function records a device starts with: the camera settings of at most 16
// channels, the camera capability beside the picture settings in block 14, the talk
// encoding, the SIP account with 0xA5 in the bytes no page writes, the registration
// state, and the talk format text, whose length may change up to 512 bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/DeviceFunctionRecords.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "sim/devsim/ConfigStore.h"
#include "sim/devsim/DeviceFunctionPageRecords.h"
#include "sim/devsim/HostRecordDefaults.h"

namespace tavix::devsim::test::devfunc_records {
namespace {

namespace df = devproto::devfunc;

// Checks that filler bytes are untouched. It is true for a size of 0, so callers pass the size of
// the field itself.
bool AllA5(const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0xA5) return false;
  }
  return true;
}

template <class R>
R At(const std::vector<uint8_t>& bytes, size_t offset) {
  // The record is copied out with memcpy, because the bytes at an offset need not be aligned for
  // R. If too few bytes are there, the test fails and the caller gets a zeroed record instead of a
  // read past the end. EXPECT is used since ASSERT can't return from a function with a result.
  R record{};
  EXPECT_GE(bytes.size(), offset + sizeof record);
  if (bytes.size() >= offset + sizeof record) std::memcpy(&record, bytes.data() + offset, sizeof record);
  return record;
}

// Runs below and above the limit of 16. Four channels give 4 * 132 = 528 bytes of camera settings;
// twenty give 16 * 132 = 2112. The capability block is not capped, so twenty channels give 20 *
// 136 = 2720 bytes.
TEST(DeviceFunctionPageRecordsTest, CameraRecordsOfAtMostSixteenChannelsAndTheirCapability) {
  for (const int channels : {4, 20}) {
    SCOPED_TRACE(channels);
    DeviceProfile profile;
    profile.channels = static_cast<uint8_t>(channels);
    ConfigStore store(profile);
    // Fills the store with the defaults, so it must come before the reads below.
    PutHostRecordDefaults(store, profile);
    // A missing record turns into an empty vector, so it shows up as a wrong size rather than as
    // access to an empty optional.
    const auto cameras = store.Get(df::kCameraConfig, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    ASSERT_EQ(cameras.size(), std::min(channels, 16) * 132u);
    // The size worked out from the profile must agree with the record actually stored, at both
    // channel counts.
    EXPECT_EQ(DefaultRecordSize(df::kCameraConfig, devproto::kDeviceWide, profile), cameras.size());
    const auto first = At<df::CameraRecord>(cameras, 0);
    EXPECT_EQ(first.exposure, 2);
    EXPECT_EQ(first.autoLensPresent, 1);
    EXPECT_EQ(first.autoLens, 0);
    EXPECT_TRUE(AllA5(first.reserved0, 4));
    EXPECT_TRUE(AllA5(first.reserved13, sizeof first.reserved13));
    // Record 2 starts at byte 264. This camera has no auto lens, so the setting keeps the filler
    // 0xA5, while the first camera, which has one, holds a real 0.
    const auto third = At<df::CameraRecord>(cameras, 2 * 132);
    EXPECT_EQ(third.autoLensPresent, 0);
    EXPECT_EQ(third.autoLens, 0xA5);
    const auto block = store.Get(BlockCommand(df::kCameraCapabilityBlock), devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
    ASSERT_EQ(block.size(), channels * 136u);
    for (int c = 0; c < channels; ++c) {
      // One capability entry per channel, those past the sixteenth included: with twenty channels
      // the last starts at 19 * 136 = 2584.
      const auto cap = At<df::CameraCapability>(block, 136u * c);
      EXPECT_EQ(cap.reserved0[0], 1);  // the picture settings stay offered
      EXPECT_EQ(cap.exposureKind, 4);
      EXPECT_EQ(cap.backlightKind, 2);
      EXPECT_EQ(cap.whiteBalanceKind, 2);
      EXPECT_EQ(cap.signalFormats, 0x03);
    }
  }
}

TEST(DeviceFunctionPageRecordsTest, TalkEncodingSipAccountAndState) {
  DeviceProfile profile;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  const auto talk = At<df::TalkEncodeRecord>(store.Get(df::kTalkEncodeConfig, devproto::kDeviceWide).value_or(std::vector<uint8_t>{}), 0);
  EXPECT_EQ(talk.encoding, 2);
  EXPECT_EQ(talk.amrMode, 0);
  EXPECT_TRUE(AllA5(talk.reserved12, sizeof talk.reserved12));
  // The list of encodings on offer is a record of its own. Its first entry has type 2, the same
  // value as the configured encoding above, so the default choice is one the device offers.
  const auto offered = At<df::TalkEncodeListRecord>(store.Get(9, devproto::kDeviceWide).value_or(std::vector<uint8_t>{}), 0);
  EXPECT_EQ(offered.count, 2);
  EXPECT_EQ(offered.entries[0].type, 2);
  EXPECT_EQ(offered.entries[1].type, 4);
  const auto sipBytes = store.Get(df::kSipConfig, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  // The length is checked fatally before the bytes are read as a SIP record.
  ASSERT_EQ(sipBytes.size(), 1560u);
  const auto sip = At<df::SipRecord>(sipBytes, 0);
  EXPECT_STREQ(sip.accountName, kSipAccountName);
  EXPECT_EQ(sip.localSipPort, 5060);
  EXPECT_EQ(sip.localRtpPort, 10000);
  EXPECT_TRUE(AllA5(sip.reserved536, sizeof sip.reserved536));
  // The registration state is built from the profile, not read from the store that holds the
  // configuration records.
  const auto states = DefaultStates(profile);
  // at() throws if the state is missing, which fails the test rather than adding an empty entry.
  ASSERT_EQ(states.at(df::kSipState).size(), sizeof(df::SipStateRecord));
  EXPECT_EQ(At<df::SipStateRecord>(states.at(df::kSipState), 0).registered, 1);
}

TEST(DeviceFunctionPageRecordsTest, TheTalkFormatTextChangesItsLengthUpTo512Bytes) {
  DeviceProfile profile;
  ConfigStore store(profile);
  PutHostRecordDefaults(store, profile);
  const uint16_t command = devproto::extended::kCommandBase + devproto::extended::kTalkFormatText;
  // Builds the default without going through the store. Comparing all its bytes shows that the
  // text is kept without a terminator.
  const auto made = DefaultRecord(command, devproto::kAllChannels, profile);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(std::string(made->begin(), made->end()), "1,16,8000,16::14,64,8000,16&&14");
  // One character shorter than the default, 30 against 31, so the write below succeeds only if
  // this record may change its length.
  const std::string shorter = "1,16,8000,16::14,64,8000,16&&1";
  EXPECT_EQ(store.Write(command, devproto::kAllChannels, std::vector<uint8_t>(shorter.begin(), shorter.end())),
            ConfigStore::WriteResult::Done);
  EXPECT_EQ(store.Write(command, devproto::kAllChannels, std::vector<uint8_t>(512, '1')), ConfigStore::WriteResult::Done);
  // One byte over the limit. The refused write must leave the stored record alone, so the 512
  // bytes written just before are still there at the end.
  EXPECT_EQ(store.Write(command, devproto::kAllChannels, std::vector<uint8_t>(513, '1')),
            ConfigStore::WriteResult::TooLarge);
  EXPECT_EQ(store.Get(command, devproto::kAllChannels)->size(), 512u);
}

}  // namespace
}  // namespace tavix::devsim::test::devfunc_records
