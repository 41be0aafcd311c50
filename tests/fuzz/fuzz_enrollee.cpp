// Feeds arbitrary bytes to the auto-registration plug-in's packet handling: registration
// and login parsing, the proxy's command parsing, request routing and filtering, reply
// routing, remapping and merging, and the slicing of set requests. No socket is opened:
// the device's members have no links.
//
// Input: a sequence of chunks, each [selector][length low][length high][bytes...].
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "libs/enrollee/internal/CReplyMerger.h"
#include "libs/enrollee/internal/CRegisteredDevice.h"
#include "libs/enrollee/internal/ChannelMapping.h"
#include "libs/enrollee/internal/RegistrationPackets.h"
#include "platform/Log.h"

using namespace tavix::enrollee;

namespace {

// These three callbacks do nothing: the device and the merger need somewhere to report, but no
// result is checked.
int NoState(int32_t, int32_t, void*) { return 0; }
int NoData(const ProxyTarget*, int32_t, uint8_t*, int32_t, int32_t, void*) { return 0; }
void NoMerged(const std::vector<Target>&, const uint8_t*, size_t, void*) {}

// The record is zeroed first, so fields not set here are 0. The strings are copied without a
// length check, so id must fit deviceId.
PluginDeviceRecord Record(const char* id, int channels) {
  PluginDeviceRecord r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.registrationIp, "127.0.0.1");
  std::strcpy(r.userName, "admin");
  std::strcpy(r.password, "secret");
  std::strcpy(r.deviceId, id);
  r.memberChannels = channels;
  r.combinedChannels = 8;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs once per process, so the log sink is replaced on the first input
  // only.
  static bool quiet = [] {
    tavix::platform::SetLogSink([](tavix::platform::LogLevel, const std::string&) {});
    return true;
  }();
  (void)quiet;

  // The two members have 3 and 5 channels, which add up to the 8 combined channels both records
  // state.
  const PluginDeviceRecord records[2] = {Record("F0", 3), Record("F1", 5)};
  CRegisteredDevice device(records, 2);
  device.SetCallbacks(&NoState, &NoData, nullptr);
  // The device and the merger outlive the loop, so what one chunk leaves in them can affect how
  // later chunks are handled.
  CReplyMerger merger(&NoMerged, nullptr);
  const CReplyMerger::MemberInfo infos[4] = {{true, 3, false}, {true, 5, false}, {false, 0, true}, {true, 2, true}};

  size_t at = 0;
  while (at + 3 <= size) {
    const uint8_t selector = data[at];
    // The length is little-endian: bytes 05 01 give 5 + 256 = 261. If fewer bytes remain, the
    // chunk takes just those, so a wrong length never reads past the input.
    size_t length = static_cast<size_t>(data[at + 1]) | (static_cast<size_t>(data[at + 2]) << 8);
    at += 3;
    if (length > size - at) length = size - at;
    // Each chunk gets its own allocation, so a parser reading beyond it leaves that block instead
    // of running on into the next chunk.
    const std::vector<uint8_t> chunk(data + at, data + at + length);
    at += length;
    const uint8_t* p = chunk.data();
    const uint32_t link = selector;

    // The low three bits choose the operation and the whole selector also supplies arguments: 83
    // is case 3, with link 83 and 83 >> 4 = 5 as the last argument.
    switch (selector % 8) {
      case 0: {
        std::string name;
        int index = 0;
        ParseRegistration(p, length, name, index);
        break;
      }
      case 1: {
        uint32_t id = 0;
        int channels = 0;
        std::string why;
        ParseLoginReply(p, length, id, channels, why);
        break;
      }
      case 2: {
        ProxyCommandResult result;
        device.ParseCommand(p, length, link, result);
        // The name and password are the ones Record() puts into the device, so a login carrying
        // them can match.
        CheckClientLogin(p, length, "admin", "secret");
        break;
      }
      case 3:
        device.SendData(p, length, link, selector >> 4);
        break;
      case 4: {
        std::vector<Target> targets = {{static_cast<uint32_t>(selector >> 3), 0}, {1, 0}};
        device.DeliverReply(selector & 1, selector % 42, targets, p, length, (selector >> 1) & 1);
        break;
      }
      case 5: {
        uint32_t sequence = link;
        // A chunk the merger declines to track, shown by a negative result, is offered to it as a
        // reply instead.
        if (merger.Track(p, length, sequence, 0, infos, 4) < 0) {
          const Target target{static_cast<uint32_t>(selector >> 3), 0};
          merger.OnReply(selector & 3, &target, 1, p, length);
        }
        break;
      }
      case 6:
        SliceNames(p, length, selector & 7, (selector >> 3) & 31);
        // The two top bits pick the last argument, 0x40 winning over 0x80: selector 134 (0x86)
        // gives 40.
        SliceRecords(p, length, selector & 7, (selector >> 3) & 31, (selector & 0x40) ? 16 : ((selector & 0x80) ? 40 : 180));
        break;
      default: {
        std::vector<uint8_t> copy = chunk;
        // RemapReply edits the bytes in place, hence the copy, and is called only with at least 32
        // of them.
        if (copy.size() >= 32) device.RemapReply(copy, selector & 1);
        break;
      }
    }
  }
  return 0;
}
