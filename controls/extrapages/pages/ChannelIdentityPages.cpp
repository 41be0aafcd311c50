// Per-channel device identities: the record of type 2 and the key:value text of type 31,
// each channel known by its device ID and UA, with the state the device reports.
#include <cstring>
#include <string>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/model/RegistrationTexts.h"
#include "controls/extrapages/pages/RegistrationPages.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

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

void ShowState(CPlatformPage& page, bool registered) {
  page.SetItemText(298, page.Tr(registered ? "Register Succeed" : "Register fail"));
}

}  // namespace

PlatformPageSpec ChannelUaSpec(const PageType& row) {
  namespace c = id::channelUa;
  using Rec = reg::ChannelUaRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.page.makeTemplate = ColumnForm(spec, 300, 160,
      {{"Func Enable", c::kFuncEnable, CtrlKind::ComboDropList, CtrlStyle::Hidden},
       {"Protocol", c::kProtocol, CtrlKind::ComboDropList},
       {"Company ID", c::kCompanyId, CtrlKind::Edit, CtrlStyle::Hidden | CtrlStyle::ReadOnly},
       {"Server IP", c::kServerIp, CtrlKind::IpAddress},
       {"Server Port", c::kServerPort},
       {"Channel", 1624, CtrlKind::ComboDropList},
       {"Device ID", c::kDeviceId},
       {"Device UA", c::kDeviceUa},
       {"Channel State", 298, CtrlKind::Edit, CtrlStyle::ReadOnly}});
  spec.lists = {{c::kFuncEnable, {"No", "YES"}}, {c::kProtocol, {"UDP", "TCP"}}};
  spec.entries = SystemChannels(1624);
  spec.digitsOnly = {c::kServerPort};
  ui::RecordFields(spec.page.fields)
      .List(c::kFuncEnable, AT(enable), WIDTH(enable), {{0, 1}}, "Func Enable")
      .List(c::kProtocol, AT(protocol), WIDTH(protocol), {{0, 1}}, "Protocol")
      .U16(c::kCompanyId, AT(companyId), 0, 65535, "Company ID")
      .U16(c::kServerPort, AT(port), 0, 65535, "Server Port")
      .DottedIp(c::kServerIp, AT(server), WIDTH(server), "Server IP")
      .PerEntry(EntryOf(spec), ENTRY(deviceIds))
      .Text(c::kDeviceId, AT(deviceIds), ENTRY(deviceIds), ENTRY(deviceIds), TextFill::Zero, "Device ID")
      .PerEntry(EntryOf(spec), ENTRY(uas))
      .Text(c::kDeviceUa, AT(uas), ENTRY(uas), ENTRY(uas) - 1, TextFill::Zero, "Device UA");
  spec.hooks.init = [](CPlatformPage& page) { page.LimitText(c::kDeviceUa, 10); };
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
  namespace c = id::channelUaText;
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
    return ui::FormBuilder(360, 250)
        .Column(10, 10, 70, 95)
        .Fields({{"Func Enable", c::kFuncEnable, CtrlKind::ComboDropList, CtrlStyle::Hidden},
                 {"Protocol", c::kProtocol, CtrlKind::ComboDropList},
                 {"Server IP", c::kServerIp, CtrlKind::IpAddress},
                 {"Server Port", c::kServerPort},
                 {"Delay", c::kDelay, CtrlKind::ComboDropList},
                 {"DLProtocol", c::kDlProtocol, CtrlKind::ComboDropList},
                 {"MainDevice ID", c::kMainDeviceId},
                 {"Channel", 1624, CtrlKind::ComboDropList},
                 {"Device ID", c::kDeviceId},
                 {"Device UA", c::kDeviceUa},
                 {"Channel State", 298, CtrlKind::Edit, CtrlStyle::ReadOnly},
                 {"MaxBitRate", c::kMaxBitRate, CtrlKind::Edit, CtrlStyle::Hidden},
                 {"Qos", c::kQos, CtrlKind::ComboDropList, CtrlStyle::Hidden},
                 {"NetInterface", c::kNetInterface, CtrlKind::ComboDropList, CtrlStyle::Hidden},
                 {"Company ID", c::kCompanyId, CtrlKind::Edit, CtrlStyle::Hidden | CtrlStyle::ReadOnly, 323}})
        .Group(0, "TR-069", 180, 6, 174, 100)
        .Column(186, 18, 66, 96)
        .CheckRow(c::kEnable, "Enable")
        .Fields({{"TR69ServeURL", c::kTr69ServeUrl, CtrlKind::Edit, 0, 1323},
                 {"TR69UserName", c::kTr69UserName, CtrlKind::Edit, 0, 320},
                 {"TR69Password", c::kTr69Password, CtrlKind::Edit, CtrlStyle::Password, 1324}})
        .Buttons(1, "Save", 2, "Refresh")
        .Take();
  };
  spec.lists = {{c::kFuncEnable, {"No", "YES"}},
                {c::kProtocol, {"UDP", "TCP"}},
                {c::kDelay, {"No", "YES"}},
                {c::kDlProtocol, {"UDP", "TCP"}},
                {c::kQos, {"NONE", "ARQ", "FEC", "HREQ"}},
                {c::kNetInterface, {"STATIC", "CDMA", "GSM", "MWAN"}}};
  spec.entries = SystemChannels(1624);
  spec.digitsOnly = {c::kServerPort};
  spec.clamps = {{c::kMaxBitRate, 0, kMaxBitRate, true}};
  const size_t channel = sizeof(ChannelUaChannel);
  constexpr size_t kIdWidth = sizeof(ChannelUaChannel::deviceId), kUaWidth = sizeof(ChannelUaChannel::ua);
  ui::RecordFields(spec.page.fields)
      .List(c::kFuncEnable, AT(enable), WIDTH(enable), {{0, 1}}, "Func Enable")
      .List(c::kProtocol, AT(videoProtocol), WIDTH(videoProtocol), {{0, 1}}, "Protocol")
      .U16(c::kCompanyId, AT(companyId), 0, 65535, "Company ID")
      .U16(c::kServerPort, AT(port), 0, 65535, "Server Port")
      .List(c::kDelay, AT(delay), WIDTH(delay), {{0, 1}}, "Delay")
      .Check(c::kEnable, AT(nmEnable), WIDTH(nmEnable), "Enable")
      .Text(c::kMainDeviceId, AT(mainId), WIDTH(mainId), WIDTH(mainId), TextFill::Zero, "MainDevice ID")
      .DottedIp(c::kServerIp, AT(host), WIDTH(host), "Server IP")
      .Text(c::kTr69ServeUrl, AT(tr69Url), WIDTH(tr69Url), 255, TextFill::Zero, "TR69ServeURL")
      .Text(c::kTr69UserName, AT(tr69User), WIDTH(tr69User), 255, TextFill::Zero, "TR69UserName")
      .Text(c::kTr69Password, AT(tr69Password), WIDTH(tr69Password), 255, TextFill::Zero, "TR69Password")
      .List(c::kDlProtocol, AT(dlProtocol), WIDTH(dlProtocol), {{0, 1}, 1}, "DLProtocol")
      .U32(c::kMaxBitRate, AT(maxBitRate), 0, 0xFFFFFFFF, "MaxBitRate")
      .List(c::kQos, AT(qos), WIDTH(qos), {{0, 1, 2, 3}}, "Qos")
      .List(c::kNetInterface, AT(netInterface), WIDTH(netInterface), {{0, 1, 2, 3}}, "NetInterface")
      .PerEntry(EntryOf(spec), channel)
      .Text(c::kDeviceId, AT(channels) + offsetof(ChannelUaChannel, deviceId), kIdWidth, kIdWidth, TextFill::Zero,
            "Device ID")
      .Text(c::kDeviceUa, AT(channels) + offsetof(ChannelUaChannel, ua), kUaWidth, kUaWidth, TextFill::Zero,
            "Device UA");
  // The TR-069 box enables its fields.
  auto applySwitch = [](CPlatformPage& page) {
    const bool on = page.IsDlgButtonChecked(c::kEnable) == 1;
    for (int id : {c::kTr69UserName, c::kTr69Password, c::kTr69ServeUrl, c::kCompanyId, 320, 1323, 1324, 323})
      page.EnableItem(id, on);
  };
  spec.hooks.init = [](CPlatformPage& page) {
    page.LimitText(c::kDeviceUa, 10);
    page.LimitText(c::kDeviceId, 20);
    page.LimitText(c::kMaxBitRate, 6);
    page.LimitText(c::kMainDeviceId, 20);
  };
  spec.hooks.afterRead = [applySwitch](CPlatformPage& page, bool) { applySwitch(page); };
  spec.hooks.command = [applySwitch](CPlatformPage& page, int id, int code) {
    if (id == c::kEnable && code == ui::CDialogControls::kClicked) applySwitch(page);
  };
  spec.hooks.entryShown = [channel](CPlatformPage& page) {
    const size_t at = AT(channels) + channel * page.Entry() + offsetof(ChannelUaChannel, reg);
    ShowState(page, at < page.Record().size() && page.Record()[at] == 1);
  };
  // A line end in a text would start a line of its own: refused, naming the field.
  spec.hooks.beforeSend = [channel](CPlatformPage& page, ui::RecordBytes& working) {
    std::vector<TextField> texts = {{AT(mainId), WIDTH(mainId), c::kMainDeviceId, "MainDevice ID"},
                                    {AT(host), WIDTH(host), c::kServerIp, "Server IP"},
                                    {AT(tr69Url), WIDTH(tr69Url), c::kTr69ServeUrl, "TR69ServeURL"},
                                    {AT(tr69User), WIDTH(tr69User), c::kTr69UserName, "TR69UserName"},
                                    {AT(tr69Password), WIDTH(tr69Password), c::kTr69Password, "TR69Password"}};
    for (size_t n = 0; n < reg::kEntryChannels; ++n) {
      texts.push_back(
          {AT(channels) + channel * n + offsetof(ChannelUaChannel, deviceId), kIdWidth, c::kDeviceId, "Device ID"});
      texts.push_back(
          {AT(channels) + channel * n + offsetof(ChannelUaChannel, ua), kUaWidth, c::kDeviceUa, "Device UA"});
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
