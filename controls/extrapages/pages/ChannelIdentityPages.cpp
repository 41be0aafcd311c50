// Per-channel device identities: the record of type 2 and the key:value text of type 31,
// each channel known by its device ID and UA, with the state the device reports.
#include <cstring>
#include <string>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/PlatformForm.h"
#include "controls/extrapages/model/RegistrationTexts.h"
#include "controls/extrapages/pages/RegistrationPages.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/RegistrationLayouts.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages {

namespace reg = devproto::registration;
using ui::CtrlKind;
using ui::CtrlStyle;
using ui::TextFill;

#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)
#define ENTRY(f) sizeof(Rec::f[0])  // one entry of a per-entry array

namespace {

// Channels of the system record (16 when it cannot be had), never more than the block's.
std::shared_ptr<PlatformPageSpec::EntryList> SystemChannels(int listId) {
  auto entries = std::make_shared<PlatformPageSpec::EntryList>();
  entries->listId = listId;
  entries->capacity = reg::kEntryChannels;
  entries->count = [](CPlatformPage& page) {
    const uint8_t* system = page.Control() ? page.Control()->GetSystemRecord() : nullptr;
    return system ? int{system[181]} : reg::kEntryChannels;
  };
  entries->label = [](CPlatformPage&, int n) { return std::to_string(n); };
  return entries;
}

std::function<size_t()> EntryOf(const PlatformPageSpec& spec) {
  return [current = spec.current] { return *current; };
}

void ShowState(CPlatformPage& page, bool registered) {
  page.SetItemText(298, page.Tr(registered ? "Register Succeed" : "Register fail"));
}

}  // namespace

PlatformPageSpec ChannelUaSpec(const PageType& row) {
  using Rec = reg::ChannelUaRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.page.makeTemplate = [] {
    return PlatformForm(300, 160)
        .Column(10, 10)
        .Fields({{"Func Enable", 1625, CtrlKind::ComboDropList, CtrlStyle::Hidden},
                 {"Protocol", 311, CtrlKind::ComboDropList},
                 {"Company ID", 1577, CtrlKind::Edit, CtrlStyle::Hidden | CtrlStyle::ReadOnly},
                 {"Server IP", 213, CtrlKind::IpAddress},
                 {"Server Port", 1623},
                 {"Channel", 1624, CtrlKind::ComboDropList},
                 {"Device ID", 1591},
                 {"Device UA", 1695},
                 {"Channel State", 298, CtrlKind::Edit, CtrlStyle::ReadOnly}})
        .Buttons(1, "Save", 2, "Refresh")
        .Take();
  };
  spec.lists = {{1625, {"No", "YES"}}, {311, {"UDP", "TCP"}}};
  spec.entries = SystemChannels(1624);
  spec.digitsOnly = {1623};
  ui::RecordFields(spec.page.fields)
      .List(1625, AT(enable), WIDTH(enable), {{0, 1}}, "Func Enable")
      .List(311, AT(protocol), WIDTH(protocol), {{0, 1}}, "Protocol")
      .U16(1577, AT(companyId), 0, 65535, "Company ID")
      .U16(1623, AT(port), 0, 65535, "Server Port")
      .DottedIp(213, AT(server), WIDTH(server), "Server IP")
      .PerEntry(EntryOf(spec), ENTRY(deviceIds))
      .Text(1591, AT(deviceIds), ENTRY(deviceIds), ENTRY(deviceIds), TextFill::Zero, "Device ID")
      .PerEntry(EntryOf(spec), ENTRY(uas))
      .Text(1695, AT(uas), ENTRY(uas), ENTRY(uas) - 1, TextFill::Zero, "Device UA");
  spec.hooks.init = [](CPlatformPage& page) { page.LimitText(1695, 10); };
  spec.hooks.entryShown = [](CPlatformPage& page) {
    const size_t at = AT(state) + page.Entry();
    ShowState(page, at < page.Record().size() && page.Record()[at] == 1);
  };
  return spec;
}

namespace {

// The block's texts, by the control that shows them, for the refusal of a line end.
struct TextField {
  size_t offset;
  size_t width;
  int id;
  const char* name;
};

}  // namespace

PlatformPageSpec ChannelUaTextSpec(const PageType& row) {
  using Rec = ChannelUaBlock;
  PlatformPageSpec spec = RegistrationBase(row, reg::kTextBlockSize);
  spec.page.recordSize = sizeof(Rec);
  spec.decode = [](std::span<const uint8_t> text, ui::RecordBytes& working) {
    Rec block;
    const bool read = ReadChannelUaText(text, block);
    std::memcpy(working.data(), &block, sizeof block);
    return read;
  };
  spec.encode = [](const ui::RecordBytes& working) {
    Rec block;
    std::memcpy(&block, working.data(), sizeof block);
    return WriteChannelUaText(block);
  };
  spec.page.makeTemplate = [] {
    return PlatformForm(360, 250)
        .Column(10, 10, 70, 95)
        .Fields({{"Func Enable", 1625, CtrlKind::ComboDropList, CtrlStyle::Hidden},
                 {"Protocol", 311, CtrlKind::ComboDropList},
                 {"Server IP", 213, CtrlKind::IpAddress},
                 {"Server Port", 1623},
                 {"Delay", 317, CtrlKind::ComboDropList},
                 {"DLProtocol", 321, CtrlKind::ComboDropList},
                 {"MainDevice ID", 522},
                 {"Channel", 1624, CtrlKind::ComboDropList},
                 {"Device ID", 1591},
                 {"Device UA", 1695},
                 {"Channel State", 298, CtrlKind::Edit, CtrlStyle::ReadOnly},
                 {"MaxBitRate", 314, CtrlKind::Edit, CtrlStyle::Hidden},
                 {"Qos", 328, CtrlKind::ComboDropList, CtrlStyle::Hidden},
                 {"NetInterface", 280, CtrlKind::ComboDropList, CtrlStyle::Hidden},
                 {"Company ID", 1577, CtrlKind::Edit, CtrlStyle::Hidden | CtrlStyle::ReadOnly, 323}})
        .Group(0, "TR-069", 180, 6, 174, 100)
        .Column(186, 18, 66, 96)
        .Check(310, "Enable")
        .Fields({{"TR69ServeURL", 1948, CtrlKind::Edit, 0, 1323},
                 {"TR69UserName", 1007, CtrlKind::Edit, 0, 320},
                 {"TR69Password", 1008, CtrlKind::Edit, CtrlStyle::Password, 1324}})
        .Buttons(1, "Save", 2, "Refresh")
        .Take();
  };
  spec.lists = {{1625, {"No", "YES"}},
                {311, {"UDP", "TCP"}},
                {317, {"No", "YES"}},
                {321, {"UDP", "TCP"}},
                {328, {"NONE", "ARQ", "FEC", "HREQ"}},
                {280, {"STATIC", "CDMA", "GSM", "MWAN"}}};
  spec.entries = SystemChannels(1624);
  spec.digitsOnly = {1623};
  spec.clamps = {{314, 0, kMaxBitRate, true}};
  const size_t channel = sizeof(ChannelUaChannel);
  ui::RecordFields(spec.page.fields)
      .List(1625, AT(enable), WIDTH(enable), {{0, 1}}, "Func Enable")
      .List(311, AT(videoProtocol), WIDTH(videoProtocol), {{0, 1}}, "Protocol")
      .U16(1577, AT(companyId), 0, 65535, "Company ID")
      .U16(1623, AT(port), 0, 65535, "Server Port")
      .List(317, AT(delay), WIDTH(delay), {{0, 1}}, "Delay")
      .Check(310, AT(nmEnable), WIDTH(nmEnable), "Enable")
      .Text(522, AT(mainId), WIDTH(mainId), WIDTH(mainId), TextFill::Zero, "MainDevice ID")
      .DottedIp(213, AT(host), WIDTH(host), "Server IP")
      .Text(1948, AT(tr69Url), WIDTH(tr69Url), 255, TextFill::Zero, "TR69ServeURL")
      .Text(1007, AT(tr69User), WIDTH(tr69User), 255, TextFill::Zero, "TR69UserName")
      .Text(1008, AT(tr69Password), WIDTH(tr69Password), 255, TextFill::Zero, "TR69Password")
      .List(321, AT(dlProtocol), WIDTH(dlProtocol), {{0, 1}, 1}, "DLProtocol")
      .U32(314, AT(maxBitRate), 0, 0xFFFFFFFF, "MaxBitRate")
      .List(328, AT(qos), WIDTH(qos), {{0, 1, 2, 3}}, "Qos")
      .List(280, AT(netInterface), WIDTH(netInterface), {{0, 1, 2, 3}}, "NetInterface")
      .PerEntry(EntryOf(spec), channel)
      .Text(1591, AT(channels) + offsetof(ChannelUaChannel, deviceId), 24, 24, TextFill::Zero, "Device ID")
      .Text(1695, AT(channels) + offsetof(ChannelUaChannel, ua), 16, 16, TextFill::Zero, "Device UA");
  // The TR-069 box enables its fields.
  auto applySwitch = [](CPlatformPage& page) {
    const bool on = page.IsDlgButtonChecked(310) == 1;
    for (int id : {1007, 1008, 1948, 1577, 320, 1323, 1324, 323}) page.EnableItem(id, on);
  };
  spec.hooks.init = [](CPlatformPage& page) {
    page.LimitText(1695, 10);
    page.LimitText(1591, 20);
    page.LimitText(314, 6);
    page.LimitText(522, 20);
  };
  spec.hooks.afterRead = [applySwitch](CPlatformPage& page, bool) { applySwitch(page); };
  spec.hooks.command = [applySwitch](CPlatformPage& page, int id, int code) {
    if (id == 310 && code == ui::CDialogControls::kClicked) applySwitch(page);
  };
  spec.hooks.entryShown = [channel](CPlatformPage& page) {
    const size_t at = AT(channels) + channel * page.Entry() + offsetof(ChannelUaChannel, reg);
    ShowState(page, at < page.Record().size() && page.Record()[at] == 1);
  };
  // A line end in a text would start a line of its own: refused, naming the field.
  spec.hooks.beforeSend = [channel](CPlatformPage& page, ui::RecordBytes& working) {
    std::vector<TextField> texts = {{AT(mainId), WIDTH(mainId), 522, "MainDevice ID"},
                                    {AT(host), WIDTH(host), 213, "Server IP"},
                                    {AT(tr69Url), WIDTH(tr69Url), 1948, "TR69ServeURL"},
                                    {AT(tr69User), WIDTH(tr69User), 1007, "TR69UserName"},
                                    {AT(tr69Password), WIDTH(tr69Password), 1008, "TR69Password"}};
    for (size_t n = 0; n < reg::kEntryChannels; ++n) {
      texts.push_back({AT(channels) + channel * n + offsetof(ChannelUaChannel, deviceId), 24, 1591, "Device ID"});
      texts.push_back({AT(channels) + channel * n + offsetof(ChannelUaChannel, ua), 16, 1695, "Device UA"});
    }
    for (const TextField& field : texts) {
      const std::string text = ui::ReadFixedText(working, field.offset, field.width);
      if (text.find_first_of("\r\n") == std::string::npos) continue;
      ui::ModalMessageBox(&page, page.Tr(field.name) + ": " + page.Tr("a line end is not allowed here."), "",
                          platform::MB_OK | platform::MB_ICONEXCLAMATION);
      if (QWidget* control = page.GetDlgItem(field.id)) control->setFocus();
      return false;
    }
    return true;
  };
  return spec;
}

#undef AT
#undef WIDTH
#undef ENTRY

}  // namespace tavix::extrapages
