// Pages of a list of entries: sequence numbers by channel (49), the server list (47) and
// the channel addresses text (33). A list chooses the entry the fields show; switching
// stores the shown entry first; the whole block is read and saved at once.
#include <cstring>
#include <set>
#include <string>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/model/RegistrationTexts.h"
#include "controls/extrapages/pages/RegistrationPages.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

// Describes three pages as data: each builder fills a PlatformPageSpec with a template, field
// bindings, clamps and hooks, and the hooks run later against the live page. Bindings address the
// record by byte offset, taken from a struct that each builder names Rec, so these macros work
// only where a Rec is in scope. The pages for sequence numbers and servers bind straight to the
// device's record, while the channel address page binds to a struct decoded from text and encoded
// again for saving.
#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)
// The operand of sizeof is not evaluated, so Rec::f[0] needs no object and reads nothing.
#define ENTRY(f) sizeof(Rec::f[0])  // one entry of a per-entry array

namespace {

// Channels the device has (its capability 2); the list never offers more than the block
// holds.
std::shared_ptr<PlatformPageSpec::EntryList> ChannelEntries(int listId, const std::string& label) {
  auto entries = std::make_shared<PlatformPageSpec::EntryList>();
  entries->listId = listId;
  entries->capacity = reg::kEntryChannels;
  // Asked through the page when the list needs it, not when the spec is built. A page without a
  // control answers -1 instead of a channel count.
  entries->count = [](CPlatformPage& page) { return page.Control() ? page.Control()->Store().GetCapability(2) : -1; };
  // The label is captured by value because the lambda outlives this call; a reference to the
  // parameter would dangle.
  entries->label = [label](CPlatformPage& page, int n) { return page.Tr(label) + " " + std::to_string(n); };
  return entries;
}

}  // namespace

PlatformPageSpec SequenceNumSpec(const PageType& row) {
  namespace c = id::sequenceNum;
  using Rec = reg::SequenceNumRecord;
  // The record size comes from the struct itself, so the offsets bound below and the size given to
  // the base cannot drift apart.
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec), {402, 403, PlatformPageSpec::AfterSave::Stay});
  OwnFailureBox(spec);
  spec.page.makeTemplate = ColumnForm(spec, 300, 120,
      {{"ServerIP", c::kServerIp, CtrlKind::IpAddress},
       {"ServerPort", c::kServerPort},
       {"Channel", 1544, CtrlKind::ComboDropList},
       {"SequenceNum", c::kSequenceNum},
       {"Channel State", 521, CtrlKind::Edit, CtrlStyle::ReadOnly}});
  // 1544 has to be the id of the Channel combo in the template above, since the entry list finds
  // its control by that id.
  spec.entries = ChannelEntries(1544, "Channel");
  spec.clamps = {{c::kServerPort, 0, 65535, false}};
  // The order of the chain matters: port and address are bound before PerEntry and have one place
  // in the record, while the sequence number comes after it and moves by one entry width per
  // channel. With channel index 2 shown, its text lies two widths past AT(sequence).
  ui::RecordFields(spec.page.fields)
      .U32(c::kServerPort, AT(serverPort), 0, 65535, "ServerPort")
      .DottedIp(c::kServerIp, AT(server), WIDTH(server), "ServerIP")
      .PerEntry(EntryOf(spec), ENTRY(sequence))
      .Text(c::kSequenceNum, AT(sequence), ENTRY(sequence), ENTRY(sequence), TextFill::Zero, "SequenceNum");
  spec.hooks.init = [](CPlatformPage& page) {
    // Five digits are enough for the largest port, 65535; the clamp handles values such as 70000
    // that still fit in five.
    page.LimitText(c::kServerPort, 5);
    page.LimitText(c::kSequenceNum, 20);
  };
  spec.hooks.entryShown = [](CPlatformPage& page) {
    // The state array is indexed without a stride, so it must stay one byte per channel.
    const size_t at = offsetof(Rec, state) + page.Entry();
    // The bounds test comes first, so a record too short to hold this channel's state shows as not
    // registered instead of being read past its end. A state other than 1 also counts as a
    // failure.
    const bool registered = at < page.Record().size() && page.Record()[at] == 1;
    page.SetItemText(521, page.Tr(registered ? "Register Succeed" : "Register fail"));
  };
  return spec;
}

PlatformPageSpec ServerListSpec(const PageType& row) {
  namespace c = id::serverList;
  using Rec = reg::ServerListRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec), {359, 374, PlatformPageSpec::AfterSave::Stay});
  OwnFailureBox(spec);
  spec.page.makeTemplate = ColumnForm(spec, 300, 140,
      {{"Function", c::kFunction, CtrlKind::ComboDropList},
       {"ServerList", 500, CtrlKind::ComboDropList},
       {"IP", c::kIp, CtrlKind::IpAddress},
       {"CmsPort", c::kCmsPort},
       {"HeartbeatInterval", c::kHeartbeatInterval},
       {"ReportAlarmEnable", c::kReportAlarmEnable, CtrlKind::ComboDropList}});
  // The row order is tied to the {1, 0} value maps in the bindings: row 0, Yes, stands for 1 and
  // row 1, No, for 0. Swapping the texts alone would invert what is saved.
  spec.lists = {{c::kFunction, {"Yes", "No"}}, {c::kReportAlarmEnable, {"Yes", "No"}}};
  spec.entries = std::make_shared<PlatformPageSpec::EntryList>();
  spec.entries->listId = 500;
  // Unlike the channel lists, this one is given no count callback, only the number of slots in the
  // record.
  spec.entries->capacity = reg::kServerSlots;
  spec.entries->label = [](CPlatformPage& page, int n) { return page.Tr("Server") + " " + std::to_string(n); };
  // The heartbeat range 10 to 1800 is stated here and again in the binding below; change both
  // together, and the four-digit text limit with them if the maximum grows.
  spec.clamps = {{c::kCmsPort, 0, 65535, false}, {c::kHeartbeatInterval, 10, 1800, false}};
  // PerEntry is called twice because addresses and ports sit in separate arrays with different
  // entry widths. Each call sets the stride for the bindings that follow it.
  ui::RecordFields(spec.page.fields)
      .List(c::kFunction, AT(enable), WIDTH(enable), {{1, 0}, 0}, "Function")
      .U32(c::kHeartbeatInterval, AT(heartbeat), 10, 1800, "HeartbeatInterval")
      .List(c::kReportAlarmEnable, AT(alarmReport), WIDTH(alarmReport), {{1, 0}, 0}, "ReportAlarmEnable")
      .PerEntry(EntryOf(spec), ENTRY(servers))
      .DottedIp(c::kIp, AT(servers), ENTRY(servers), "IP")
      .PerEntry(EntryOf(spec), ENTRY(cmsPorts))
      .U32(c::kCmsPort, AT(cmsPorts), 0, 65535, "CmsPort");
  spec.hooks.init = [](CPlatformPage& page) {
    page.LimitText(c::kCmsPort, 5);
    page.LimitText(c::kHeartbeatInterval, 4);
  };
  // Two servers of one address are refused; slots left empty (or 0.0.0.0) are no servers.
  spec.hooks.beforeSend = [](CPlatformPage& page, ui::RecordBytes& working) {
    // The check runs over the whole working block, so it also catches a clash with a server that
    // is not the one shown. Addresses are compared as text.
    std::set<std::string> seen;
    for (int n = 0; n < reg::kServerSlots; ++n) {
      const std::string text =
          ui::ReadFixedText(working, AT(servers) + ENTRY(servers) * static_cast<size_t>(n), ENTRY(servers));
      if (text.empty() || text == "0.0.0.0") continue;
      if (seen.insert(text).second) continue;
      ui::ModalMessageBox(&page, page.Tr("Config IP failed,Please input different IP."), page.Tr("C_Warning!"),
                          platform::MB_OK | platform::MB_ICONINFORMATION);
      return false;
    }
    return true;
  };
  return spec;
}

PlatformPageSpec ChannelIpListSpec(const PageType& row) {
  namespace c = id::channelIpList;
  using Rec = ChannelIpBlock;
  PlatformPageSpec spec = RegistrationBase(row, reg::kTextBlockSize, {431, 432, PlatformPageSpec::AfterSave::Stay});
  // Two sizes are in play: the base gets the size of the device's text block, while the page's
  // record is the decoded struct. The bindings below are offsets into the struct, never into the
  // text.
  spec.page.recordSize = sizeof(Rec);
  spec.decode = [](std::span<const uint8_t> text, ui::RecordBytes& working) {
    Rec block;
    ReadChannelIpText(text, block);
    // The raw copy needs a trivially copyable struct and a working buffer of at least its size,
    // which recordSize above asks for.
    std::memcpy(working.data(), &block, sizeof block);
    return true;
  };
  spec.encode = [](const ui::RecordBytes& working) {
    Rec block;
    // Copied out to a local instead of cast in place, because a byte buffer promises no alignment
    // for the struct.
    std::memcpy(&block, working.data(), sizeof block);
    return WriteChannelIpText(block);
  };
  spec.page.makeTemplate = ColumnForm(spec, 300, 140,
      {{"Enable", c::kEnable, CtrlKind::CheckBox},
       {"Channel", 308, CtrlKind::ComboDropList},
       {"IP 1", c::kIp1, CtrlKind::IpAddress},
       {"IP 2", c::kIp2, CtrlKind::IpAddress},
       {"IP 3", c::kIp3, CtrlKind::IpAddress},
       {"IP 4", c::kIp4, CtrlKind::IpAddress},
       {"Listen Port", c::kListenPort}});
  spec.entries = ChannelEntries(308, "Channel");
  spec.entries->firstAfterRead = false;
  // Part n of the shown channel.
  auto part = [](size_t n) { return AT(channels) + offsetof(ChannelIpChannel, parts) + n * ENTRY(channels[0].parts); };
  // The four addresses of a channel lie side by side, so part(2) is two widths past part(0).
  // PerEntry then adds the size of a whole channel for each step down the list, which keeps the
  // two strides apart.
  const size_t width = ENTRY(channels[0].parts);
  ui::RecordFields(spec.page.fields)
      .Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .U32(c::kListenPort, AT(snapPort), 0, 65535, "Listen Port")
      .PerEntry(EntryOf(spec), ENTRY(channels))
      .DottedIp(c::kIp1, part(0), width, "IP 1")
      .DottedIp(c::kIp2, part(1), width, "IP 2")
      .DottedIp(c::kIp3, part(2), width, "IP 3")
      .DottedIp(c::kIp4, part(3), width, "IP 4");
  return spec;
}

#undef AT
#undef WIDTH
#undef ENTRY

}  // namespace tavix::extrapages
