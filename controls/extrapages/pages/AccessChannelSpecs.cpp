// The platform access pages with one entry per video channel: the channel list offers the
// system record's channels, never more than the record holds, and the shown channel's
// entry is stored when the list switches and when saving.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
#include "controls/extrapages/pages/AccessTemplates.h"
#include "sdk/devproto/AccessLayouts.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages::access {

namespace {

namespace layout = devproto::access;

// Both macros expand against a type alias named Rec, so a page function has to declare its own Rec
// before it lists fields. Offsets and widths then follow the layout struct when a member moves or
// grows.
#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

constexpr size_t kChannelCountAt = 181;  // of the system record

// The system record's channel count; `absent` when there is none.
int ChannelCount(CPlatformPage& page, int absent) {
  // A page without a control and a control without a system record both end as null here, so the
  // caller's fallback covers the two cases alike.
  const uint8_t* system = page.Control() ? page.Control()->GetSystemRecord() : nullptr;
  // One byte is read, so the result lies in 0 to 255 and is not held to a table size here; both
  // callers set a capacity beside their count.
  return system ? system[kChannelCountAt] : absent;
}

PlatformPageSpec ChannelId() {  // type 11
  namespace c = id::channelId;
  using Rec = layout::ChannelIdRecord;
  using Entry = layout::ChannelIdEntry;
  PlatformPageSpec spec = AccessBase(layout::kChannelIdType, sizeof(Rec));
  spec.lists = {
      {c::kFuncEnable, {"No", "Yes"}}, {c::kAliveEnable, {"No", "Yes"}}, {id::kChannelIdEnable, {"No", "Yes"}}};
  spec.entries = std::make_shared<PlatformPageSpec::EntryList>();
  spec.entries->listId = id::kChannelIdChannel;
  spec.entries->capacity = layout::kChannelIdEntries;
  // A missing system record offers the table's full capacity, while a recorded count of 0 is
  // passed on as 0, unlike on the audio page.
  spec.entries->count = [](CPlatformPage& page) { return ChannelCount(page, layout::kChannelIdEntries); };
  // The list position equals the stored value: "No" is 0 and "Yes" is 1. A stored 2 matches
  // neither, and the -1 leaves the list without a selection.
  const ui::ListMap noYes{{0, 1}, -1};
  // The PerEntry lambda outlives this function, so it captures a copy of the pointer and not the
  // local spec. It dereferences on every call and so follows the entry shown at that moment.
  auto current = spec.current;
  ui::RecordFields f(spec.page.fields);
  // Fields before PerEntry belong to the whole record. Those after it give their place in entry 0,
  // and the current index with sizeof(Entry) as the step leads to the others: entry 2 lies 2 *
  // sizeof(Entry) further on. Text limits stop one short of the field so that a terminating zero
  // fits.
  f.List(c::kFuncEnable, AT(funcEnable), WIDTH(funcEnable), noYes, "Func Enable")
      .List(c::kAliveEnable, AT(aliveEnable), WIDTH(aliveEnable), noYes, "Alive Enable")
      .U16(c::kAliveInterval, AT(aliveInterval), 0, 65535, "Alive Interval")
      .Octets(c::kCmsIp, AT(cmsIp), "CMS IP")
      .U16(c::kCmsPort, AT(cmsPort), 1, 65535, "CMS Port")
      .Text(c::kRegPsw, AT(regPassword), WIDTH(regPassword), WIDTH(regPassword) - 1, ui::TextFill::Zero, "Reg Psw")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, ui::TextFill::Zero, "Device ID")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user) - 1, ui::TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, ui::TextFill::Zero, "Password")
      .PerEntry([current] { return *current; }, sizeof(Entry))
      .List(id::kChannelIdEnable, AT(channels) + offsetof(Entry, enable), sizeof(Entry::enable), noYes, "Enable")
      .Text(id::kChannelIdText, AT(channels) + offsetof(Entry, channelId), sizeof(Entry::channelId),
            sizeof(Entry::channelId) - 1, ui::TextFill::Zero, "Channel ID");
  return spec;
}

PlatformPageSpec AudioChannel() {  // type 30
  namespace c = id::audioChannel;
  using Rec = layout::AudioChannelRecord;
  using Entry = layout::AudioEntry;
  PlatformPageSpec spec = AccessBase(layout::kAudioChannelType, sizeof(Rec));
  // The number of texts in each list must agree with the positions(n) of its field below: 16
  // encodings, 1 rate, 2 sample sizes and 8 bit rates. A text added here alone would have no value
  // to store.
  spec.lists = {{id::kAudioEncode,
                 {"NONE", "G729_8KBIT", "G726_16KBIT", "G726_24KBIT", "G726_32KBIT", "G726_40KBIT", "PCM_8TO16BIT",
                  "PCM_ALAW", "PCM_ULAW", "ADPCM8K16BIT", "ADPCM16K16BIT", "G711_ALAW", "MPEG2_LAYER1", "AMR8K16BIT",
                  "G711_ULAW", "IMA_ADPCM_8K16BIT"}},
                {id::kAudioRate, {"8000"}, false},
                {id::kAudioBits, {"8", "16"}, false},
                {id::kAudioBitRate, {"4750", "5150", "5900", "6700", "7400", "7950", "10200", "12200"}, false}};
  spec.entries = std::make_shared<PlatformPageSpec::EntryList>();
  spec.entries->listId = id::kAudioChannel;
  // The lower bound also lifts a recorded count of 0 to 1, so the channel list is not left empty.
  spec.entries->capacity = layout::kAudioEntries;
  // Without a system record one channel is offered.
  spec.entries->count = [](CPlatformPage& page) { return std::max(1, ChannelCount(page, 1)); };
  // Builds the map 0, 1, ... count - 1, so the record holds the list position and not the number
  // shown: "16" bits is stored as 1 and a bit rate of "12200" as 7. Reordering a list would change
  // what stored records mean.
  auto positions = [](int count) {
    ui::ListMap map;
    for (int i = 0; i < count; ++i) map.values.push_back(i);
    return map;
  };
  auto current = spec.current;
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Octets(c::kServerIp, AT(serverIp), "Server IP")
      .U32(c::kServerPort, AT(serverPort), 0, 65535, "Server Port")
      .U32(c::kDeviceId, AT(deviceNumber), 0, 0xFFFFFFFF, "Device ID")
      .Text(c::kUsername, AT(user), WIDTH(user), WIDTH(user) - 1, ui::TextFill::Zero, "Username")
      .Text(c::kPassword, AT(password), WIDTH(password), WIDTH(password) - 1, ui::TextFill::Zero, "Password")
      .U32(c::kIntervalS, AT(interval), 0, 65535, "Interval(s)")
      .Check(c::kInitiative, AT(initiative), WIDTH(initiative), "Initiative")
      .U32(c::kReserve, AT(reserve), 0, 65535, "Reserve")
      .PerEntry([current] { return *current; }, sizeof(Entry))
      .List(id::kAudioEncode, AT(channels) + offsetof(Entry, encoding), sizeof(Entry::encoding), positions(16),
            "Encode Type")
      .List(id::kAudioRate, AT(channels) + offsetof(Entry, sampleRate), sizeof(Entry::sampleRate), positions(1),
            "Sample Rate")
      .List(id::kAudioBits, AT(channels) + offsetof(Entry, sampleBits), sizeof(Entry::sampleBits), positions(2),
            "Sample Bit")
      .List(id::kAudioBitRate, AT(channels) + offsetof(Entry, bitRate), sizeof(Entry::bitRate), positions(8),
            "Bit Rate");
  // The channel list works only over a record that was read.
  spec.hooks.afterRead = [](CPlatformPage& page, bool read) { page.EnableItem(id::kAudioChannel, read); };
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace

// An empty result means the type has no channel table, which lets AccessPageSpec go on to the next
// family of pages.
std::optional<PlatformPageSpec> ChannelPageSpec(int type) {
  switch (type) {
    case layout::kChannelIdType: return ChannelId();
    case layout::kAudioChannelType: return AudioChannel();
    default: return std::nullopt;
  }
}

}  // namespace tavix::extrapages::access
