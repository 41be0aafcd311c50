// Large configuration records travel in fragments and are rebuilt exactly, or refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "sdk/devproto/ConfigAssembler.h"

namespace tavix::devproto {
namespace config_assembler_test {
namespace {

// Cuts records of known content into fragments, passes them through encoding and decoding, and
// feeds them to an assembler one at a time. In the good case the assembler answers Incomplete
// until the last fragment and then releases a record equal to the input. The refusal test spoils
// one property of a good fragment list per case and expects a refusal and no record. A final test
// covers a single fragment that states no total. Each case uses a fresh assembler, since it
// carries state from one fragment to the next.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> v(size);
  // The second term breaks the 256-byte repeat of the first, so misplaced pieces show up: byte 0
  // is 0, but byte 32768 is 130 (0 from the product, 32768 / 251 = 130 added).
  for (size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return v;
}

// Cuts a record into fragments as a sender does and runs them through the wire.
std::vector<ConfigFragment> Fragments(uint16_t command, int channel, const std::vector<uint8_t>& record) {
  std::vector<ConfigFragment> out;
  size_t offset = 0;
  // The test stands at the end so that an empty record would still produce one fragment.
  do {
    const size_t n = std::min(kMaxConfigFragment, record.size() - offset);
    // Each fragment repeats the total of the whole record and states its own offset, which is what
    // the assembler checks against.
    ConfigFragment f{command, channel, static_cast<uint32_t>(record.size()), static_cast<uint32_t>(offset),
                     std::vector<uint8_t>(record.begin() + offset, record.begin() + offset + n), ResultCode::Ok, 0};
    const std::vector<uint8_t> bytes = EncodeSetConfig(f)->Serialize();
    auto parsed = Packet::Parse(bytes.data(), bytes.size());
    out.push_back(*DecodeSetConfig(*parsed));
    offset += n;
  } while (offset < record.size());
  return out;
}

TEST(DevprotoConfigAssembler, RebuildsRecordsOfEverySize) {
  // Sizes of the login road and of the largest per-channel records.
  for (size_t size : {size_t{4}, size_t{280}, size_t{3076}, size_t{32768}, size_t{32769}, size_t{131080},
                      size_t{168704}}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> record = Pattern(size);
    ConfigAssembler assembler;
    const std::vector<ConfigFragment> fragments = Fragments(406, kAllChannels, record);
    for (size_t i = 0; i < fragments.size(); ++i) {
      // Only the last fragment may complete the record; finishing early or late is a failure.
      const auto expected = i + 1 == fragments.size() ? ConfigAssembler::Status::Complete
                                                      : ConfigAssembler::Status::Incomplete;
      ASSERT_EQ(assembler.Add(fragments[i]), expected) << i;
    }
    EXPECT_EQ(assembler.TakeRecord(), record);
    // Taking the record returns the assembler to its idle state.
    EXPECT_FALSE(assembler.active());
  }
}

TEST(DevprotoConfigAssembler, OutOfStepFragmentsAreRefused) {
  // Long enough for at least three fragments, because one case changes the third; at 32768 bytes
  // each, 70000 bytes split into 32768, 32768 and 4464.
  const std::vector<ConfigFragment> good = Fragments(402, 3, Pattern(70000));
  struct Case {
    const char* name;
    std::function<void(std::vector<ConfigFragment>&)> spoil;
  };
  const Case cases[] = {
      {"first not at 0", [](auto& f) { f.erase(f.begin()); }},
      {"fragment repeated", [](auto& f) { f.insert(f.begin() + 1, f[0]); }},
      {"other command", [](auto& f) { f[1].command = 403; }},
      {"other channel", [](auto& f) { f[1].channel = 4; }},
      {"other total", [](auto& f) { f[2].total += 1; }},
      {"total above the bound", [](auto& f) { f[0].total = (1u << 20) + 1; }},
  };
  for (const Case& c : cases) {
    // A copy for each case, so the damage of one does not carry over into the next.
    std::vector<ConfigFragment> fragments = good;
    c.spoil(fragments);
    ConfigAssembler assembler;
    bool refused = false;
    for (const ConfigFragment& f : fragments) {
      if (assembler.Add(f) == ConfigAssembler::Status::Refused) {
        refused = true;
        // Stops at the first refusal, so the check below sees the state right after it: the bytes
        // collected so far must not be handed out.
        break;
      }
    }
    EXPECT_TRUE(refused) << c.name;
    EXPECT_TRUE(assembler.TakeRecord().empty()) << c.name;
  }
}

TEST(DevprotoConfigAssembler, WholeRecordWithoutTotal) {
  ConfigAssembler assembler;
  // The total is 0 although 1180 bytes follow; such a fragment counts as the whole record and
  // completes at once.
  ConfigFragment f{125, 0, 0, 0, std::vector<uint8_t>(1180), ResultCode::Ok, 0};
  EXPECT_EQ(assembler.Add(f), ConfigAssembler::Status::Complete);
  EXPECT_EQ(assembler.TakeRecord().size(), 1180u);
}

}  // namespace
}  // namespace config_assembler_test
}  // namespace tavix::devproto
