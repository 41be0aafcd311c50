// The platform access pages whose configuration travels as text: the block is read into
// a working record of one slot per value (texts as zero-filled fields, numbers and
// switches as 32-bit words) that the page's fields bind, and written back from it in the
// block's own format. A value the block cannot carry (a line end, the separator, a colon
// where the reader cuts at one) is refused naming its field, and nothing is sent.
#include <QWidget>
#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/model/AccessTextBlocks.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
#include "controls/extrapages/pages/AccessTemplates.h"
#include "platform/MessageBox.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages::access {

namespace {

namespace text = accesstext;

// Where each value of a block sits in the working record.
struct Slots {
  // Runs parallel to the key table: entry i of offset and width belongs to key i, so the table's
  // order fixes the layout.
  std::vector<size_t> offset;
  std::vector<size_t> width;
  // Sum of all widths. It becomes the size of the working record, and At returns it for an unknown
  // key.
  size_t size = 0;
};

// Lays the slots end to end with no alignment gaps. A number, a text of at most 15 bytes and a
// switch get offsets 0, 4 and 20 and a size of 24.
Slots SlotsOf(std::span<const text::KeySpec> keys) {
  Slots places;
  for (const text::KeySpec& key : keys) {
    // The extra byte keeps a zero after a text of full length.
    const size_t width = key.kind == text::ValueKind::Text ? key.maxBytes + 1 : 4;
    places.offset.push_back(places.size);
    places.width.push_back(width);
    places.size += width;
  }
  return places;
}

// Inverse of FromWorking. The values must hold one entry per key, in table order, because they are
// indexed without a check.
void ToWorking(std::span<const text::KeySpec> keys, const Slots& places, const text::Values& values,
               ui::RecordBytes& working) {
  // Refilling the whole record with zeros first means nothing from an earlier, longer text can
  // remain behind a shorter one.
  working.assign(places.size, 0);
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& value = values[i];
    switch (keys[i].kind) {
      case text::ValueKind::Text:
        ui::WriteFixedText(working, places.offset[i], places.width[i], value, ui::TextFill::Zero);
        break;
      case text::ValueKind::Unsigned:
        // std::stoull throws on text that does not start with a number, so the raw value passes
        // through NormalValue before it is parsed.
        ui::WriteLe(working, places.offset[i], 4, std::stoull(text::NormalValue(keys[i], value)));
        break;
      default:
        // Numbers and switches share this branch. A negative number is kept as its two's
        // complement word: -1 is stored as 0xFFFFFFFF, and FromWorking casts it back to -1.
        ui::WriteLe(working, places.offset[i], 4, static_cast<uint32_t>(ParseDecimal(value)));
        break;
    }
  }
}

// Rebuilds the values in table order, one for each key, so that the result can be passed straight
// to the form's write. Both the check before sending and the encoding start from here.
text::Values FromWorking(std::span<const text::KeySpec> keys, const Slots& places, const ui::RecordBytes& working) {
  text::Values values;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Read for all kinds alike, but a text slot ignores the word and is read through its own
    // width.
    const uint64_t word = ui::ReadLe(working, places.offset[i], 4);
    switch (keys[i].kind) {
      case text::ValueKind::Text:
        values.push_back(ui::ReadFixedText(working, places.offset[i], places.width[i]));
        break;
      // The cast restores the sign. Without it a stored -1 would be written as 4294967295, which
      // is what the unsigned case below wants for the same bits.
      case text::ValueKind::Number: values.push_back(std::to_string(static_cast<int32_t>(word))); break;
      case text::ValueKind::Unsigned: values.push_back(std::to_string(word)); break;
      // Any nonzero word counts as on, so the block gets a plain 1 or 0 whatever number was read
      // for the switch.
      default: values.push_back(word != 0 ? "1" : "0"); break;
    }
  }
  return values;
}

// How a page reads and writes its block.
struct BlockForm {
  // A view, not a copy: the key table must outlive the page spec, since the spec's callbacks go on
  // using it.
  std::span<const text::KeySpec> keys;
  // Reads the text into the values (which hold the last read's, or are empty); false: the
  // block does not read.
  std::function<bool(std::string_view, text::Values&)> read;
  // Reports a refusal in its result instead of throwing: ok() tells whether there is one, refused
  // which value and why the reason. It must give the same answer for the same values, because it
  // runs once for the check and again for the encoding.
  std::function<text::Written(const text::Values&)> write;
  size_t saveSize = 0;  // 0: the text's own length; else the text and zeros up to it
  bool keepValues = false;  // values no line sets keep what the last read gave
};

// A control and the field name of each value, for the refusal's message.
struct ValueControl {
  // The control that gets the focus when its value is refused.
  int id;
  // Untranslated; Refuse passes it through Tr when the message is built.
  const char* label;
};

// Shows the translated label and reason in one message, then moves the focus to the control. The
// focus comes after the message so that the user lands on the edit once the box is closed.
void Refuse(CPlatformPage& page, const ValueControl& control, const std::string& why) {
  ui::ModalMessageBox(&page, page.Tr(control.label) + ": " + page.Tr(why),
                      page.Tr("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
  // A control the page does not have is skipped; the message has been shown by then.
  if (QWidget* edit = page.GetDlgItem(control.id)) edit->setFocus();
}

// The block's spec: read size, working record, decode and encode; the fields are the
// caller's.
PlatformPageSpec BlockSpec(int type, size_t readSize, BlockForm form, std::vector<ValueControl> controls) {
  // Taken before the form is moved into shared storage below, as are the empty values for last.
  const Slots places = SlotsOf(form.keys);
  PlatformPageSpec spec = AccessBase(type, places.size);
  spec.readSize = readSize;
  // Holds the values of the last successful read across decode calls. It is shared, so copies of
  // the spec's decode function see the same values.
  auto last = std::make_shared<text::Values>(text::EmptyValues(form.keys));
  auto shared = std::make_shared<BlockForm>(std::move(form));
  spec.decode = [shared, places, last](std::span<const uint8_t> read, ui::RecordBytes& working) {
    // With keepValues, a line missing from this block leaves the value of the last good read in
    // place. Otherwise each read starts from empty values. The first read starts empty in both
    // cases.
    text::Values values = shared->keepValues ? *last : text::EmptyValues(shared->keys);
    // A failed read returns before last and the working record are touched, so a bad block cannot
    // spoil what a later read keeps.
    if (!shared->read(text::BlockText(read), values)) return false;
    *last = values;
    ToWorking(shared->keys, places, values, working);
    return true;
  };
  // Turns the working record into the bytes to send. Refusals are not looked at here; beforeSend
  // below tests for them with the same write.
  spec.encode = [shared, places](const ui::RecordBytes& working) {
    const text::Written written = shared->write(FromWorking(shared->keys, places, working));
    std::vector<uint8_t> bytes(written.text.begin(), written.text.end());
    // Pads with zeros and never shortens. With saveSize 0 the condition is false for any text, so
    // the bytes keep the text's own length.
    if (shared->saveSize > bytes.size()) bytes.resize(shared->saveSize, 0);
    return bytes;
  };
  // Writes the block once as a trial and throws the text away; the aim is to learn whether a value
  // is refused while the page can still show a message and stop.
  spec.hooks.beforeSend = [shared, places, controls](CPlatformPage& page, ui::RecordBytes& working) {
    const text::Written written = shared->write(FromWorking(shared->keys, places, working));
    if (written.ok()) return true;
    // The controls must stand in key order, as the refused index picks one directly. The lists end
    // with one spare entry for an index past the keys: with five keys and six controls, 5 or more
    // selects the sixth. A negative index becomes huge in the cast and ends there too. The list
    // must not be empty, or size() - 1 would wrap.
    const size_t index = std::min(static_cast<size_t>(written.refused), controls.size() - 1);
    Refuse(page, controls[index], written.why);
    return false;
  };
  return spec;
}

// Returns the table's size when the key is not there, which At, Width and Longest test for.
size_t IndexOf(std::span<const text::KeySpec> keys, const char* key) {
  for (size_t i = 0; i < keys.size(); ++i) {
    // Building a string makes this a comparison of characters, not of pointers. It is case
    // sensitive, so a field must spell its key as the table does.
    if (std::string(keys[i].key) == key) return i;
  }
  return keys.size();
}

// Where the key's slot sits in the working record, how wide it is, and the longest text
// the key's table keeps (one byte less than its slot).
size_t At(std::span<const text::KeySpec> keys, const char* key) {
  // The layout is worked out again from the table, by the same SlotsOf that BlockSpec uses, so
  // field offsets and record agree as long as both get the same table.
  const Slots places = SlotsOf(keys);
  const size_t i = IndexOf(keys, key);
  // An unknown key gives the offset just past the record, and a width and longest text of 0, with
  // no error raised. A key renamed in the table must therefore be renamed in the page's fields as
  // well.
  return i < keys.size() ? places.offset[i] : places.size;
}
size_t Width(std::span<const text::KeySpec> keys, const char* key) {
  const size_t i = IndexOf(keys, key);
  return i < keys.size() ? SlotsOf(keys).width[i] : 0;
}
size_t Longest(std::span<const text::KeySpec> keys, const char* key) {
  const size_t i = IndexOf(keys, key);
  return i < keys.size() ? keys[i].maxBytes : 0;
}

// The plainest of the line pages: each read starts from empty values, no block is rejected, and
// the text is sent at its own length without padding.
PlatformPageSpec ReportPeriod() {  // type 34
  namespace c = id::reportPeriod;
  const auto keys = text::ReportPeriodKeys();
  // The reader reports success even if it finds none of the keys; the values then stay empty and
  // the page shows them as such.
  BlockForm form{keys, [keys](std::string_view t, text::Values& v) { text::ReadKeyLines(t, keys, v); return true; },
                 [keys](const text::Values& v) { return text::WriteKeyLines(keys, v, text::kLineBlockRead); }, 0,
                 false};
  // The last entry repeats PUID as the spare one, so a refusal that belongs to no single key puts
  // the focus on that edit.
  PlatformPageSpec spec = BlockSpec(34, text::kLineBlockRead, std::move(form),
                                    {{c::kEnable, "Enable"},
                                     {c::kServerIp, "Server IP"},
                                     {c::kServerPort, "Server Port"},
                                     {c::kPuid, "PUID"},
                                     {c::kReportInfoPeriodS, "ReportInfoPeriod(S)"},
                                     {c::kPuid, "PUID"}});
  // The builder adds its fields to the list inside the spec, so nothing has to be copied back
  // before the return.
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kEnable, At(keys, "Enable"), Width(keys, "Enable"), "Enable")
      .DottedIp(c::kServerIp, At(keys, "ServerIP"), Width(keys, "ServerIP"), "Server IP")
      .I32(c::kServerPort, At(keys, "ServerPort"), 0, 65535, "Server Port")
      .Text(c::kPuid, At(keys, "PUID"), Width(keys, "PUID"), Longest(keys, "PUID"), ui::TextFill::Zero, "PUID")
      .I32(c::kReportInfoPeriodS, At(keys, "iReportInfoPeriod"), 0, 65535, "ReportInfoPeriod(S)");
  return spec;
}

// Keeps values between reads, except the enable flag. If a first block sets the flag and an
// address and the next has neither line, the address stays while the flag falls back to 0.
PlatformPageSpec ConnectKey() {  // type 32
  namespace c = id::connectKey;
  const auto keys = text::ConnectKeyKeys();
  BlockForm form{keys,
                 [keys](std::string_view t, text::Values& v) {
                   // Index 0 relies on the enable flag being the first key of the table; moving it
                   // there would clear another value here.
                   v[0] = "0";  // the enable flag is cleared; the others keep the last read's
                   text::ReadKeyLines(t, keys, v);
                   return true;
                 },
                 [keys](const text::Values& v) { return text::WriteKeyLines(keys, v, text::kLineBlockRead); }, 0, true};
  PlatformPageSpec spec = BlockSpec(32, text::kLineBlockRead, std::move(form),
                                    {{c::kConnectEnable, "Connect Enable"},
                                     {c::kConnectServerPort, "Connect Server Port"},
                                     {c::kDeviceListenPort, "Device Listen Port"},
                                     {c::kConnectServerIp, "Connect Server IP"},
                                     {c::kDeviceConnectKey, "Device Connect Key"},
                                     {c::kDeviceAddressNo, "Device Address NO."},
                                     {c::kDeviceDomain, "Device Domain"},
                                     {c::kDeviceDomain, "Device Domain"}});
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kConnectEnable, At(keys, "Enable"), Width(keys, "Enable"), "Connect Enable")
      .I32(c::kConnectServerPort, At(keys, "ServerPort"), 0, 65535, "Connect Server Port")
      .I32(c::kDeviceListenPort, At(keys, "LocalPort"), 0, 65535, "Device Listen Port")
      .DottedIp(c::kConnectServerIp, At(keys, "ServerIP"), Width(keys, "ServerIP"), "Connect Server IP")
      .Text(c::kDeviceConnectKey, At(keys, "PWD"), Width(keys, "PWD"), Longest(keys, "PWD"),
            ui::TextFill::Zero, "Device Connect Key")
      .Text(c::kDeviceAddressNo, At(keys, "PUID"), Width(keys, "PUID"), Longest(keys, "PUID"),
            ui::TextFill::Zero, "Device Address NO.")
      .Text(c::kDeviceDomain, At(keys, "Domain"), Width(keys, "Domain"), Longest(keys, "Domain"),
            ui::TextFill::Zero, "Device Domain");
  return spec;
}

// A line page that keeps earlier values and adds one rule of its own before sending: the two door
// alarm channels must differ.
PlatformPageSpec GpsReport() {  // type 38
  namespace c = id::gpsReport;
  const auto keys = text::GpsReportKeys();
  BlockForm form{keys,
                 [keys](std::string_view t, text::Values& v) {
                   // Relies on the address being the table's first key. Clearing it before the
                   // lines are read means a block without an address line leaves it empty.
                   v[0].clear();  // the address is cleared; the others keep the last read's
                   text::ReadKeyLines(t, keys, v);
                   return true;
                 },
                 [keys](const text::Values& v) { return text::WriteKeyLines(keys, v, text::kLineBlockRead); }, 0, true};
  // Follows the order of the key table, with IP repeated at the end as the spare entry.
  std::vector<ValueControl> controls = {{c::kIp, "IP"},
                                        {c::kPort, "Port"},
                                        {c::kUid, "UID"},
                                        {c::kStaticGpsUpload, "Static GPS Upload"},
                                        {c::kEnable, "Enable"},
                                        {c::kDelayTime, "Delay_Time"},
                                        {c::kReportAck, "ReportAck"},
                                        {c::kGpsUpload, "GPS Upload"},
                                        {c::kMessageRenew, "MessageRenew"},
                                        {c::kMessageNew, "MessageNew"},
                                        {c::kMessageInterval, "MessageInterval"},
                                        {c::kMessgeFache, "MessgeFache"},
                                        {id::kVideoSwitch, "VideoSwitchChannel"},
                                        {id::kDoorOpen, "DoorOpenAlarmChannel"},
                                        {id::kDoorClose, "DoorCloseAlarmChannel"},
                                        {c::kIp, "IP"}};
  PlatformPageSpec spec = BlockSpec(38, text::kLineBlockRead, std::move(form), controls);
  // The bounds of the channel edits, 1 to 4 and 1 to 7, stand here; their number fields below
  // accept the full signed range.
  spec.clamps = {{id::kVideoSwitch, 1, 4, true}, {id::kDoorOpen, 1, 7, true}, {id::kDoorClose, 1, 7, true}};
  // For numbers with no narrower limit than the signed 32-bit word that holds them.
  constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
  ui::RecordFields f(spec.page.fields);
  f.DottedIp(c::kIp, At(keys, "IP"), Width(keys, "IP"), "IP")
      .I32(c::kPort, At(keys, "Port"), 1, 65535, "Port")
      .I32(c::kUid, At(keys, "UID"), 0, 131071, "UID")
      .I32(c::kStaticGpsUpload, At(keys, "ReportInterval"), kMin, kMax, "Static GPS Upload")
      .Check(c::kEnable, At(keys, "Enable"), Width(keys, "Enable"), "Enable")
      .I32(c::kDelayTime, At(keys, "nDelayTime"), 0, 60, "Delay_Time")
      .I32(c::kReportAck, At(keys, "ReportAck"), kMin, kMax, "ReportAck")
      .I32(c::kGpsUpload, At(keys, "GpsInterval"), kMin, kMax, "GPS Upload")
      .I32(c::kMessageRenew, At(keys, "MessageRenew"), 0, 65535, "MessageRenew")
      .I32(c::kMessageNew, At(keys, "MessageNew"), kMin, kMax, "MessageNew")
      .I32(c::kMessageInterval, At(keys, "MessageInterval"), kMin, kMax, "MessageInterval")
      .I32(c::kMessgeFache, At(keys, "MessgeFache"), kMin, kMax, "MessgeFache")
      .I32(id::kVideoSwitch, At(keys, "VideoSwitchChannel"), kMin, kMax, "VideoSwitchChannel")
      .I32(id::kDoorOpen, At(keys, "DoorOpenAlarmChannel"), kMin, kMax, "DoorOpenAlarmChannel")
      .I32(id::kDoorClose, At(keys, "DoorCloseAlarmChannel"), kMin, kMax, "DoorCloseAlarmChannel");
  // The offsets are worked out once and captured by value, so the hook below does not need the key
  // table.
  const size_t open = At(keys, "DoorOpenAlarmChannel");
  const size_t close = At(keys, "DoorCloseAlarmChannel");
  // BlockSpec's own check has to be saved before the hook is replaced; otherwise values the block
  // cannot carry would no longer be refused.
  auto refuse = spec.hooks.beforeSend;
  spec.hooks.beforeSend = [refuse, open, close](CPlatformPage& page, ui::RecordBytes& working) {
    // Compares the stored words whether or not the page is enabled. Channels 3 and 3 stop the
    // save, 3 and 4 go on to the block's check.
    if (ui::ReadLe(working, open, 4) == ui::ReadLe(working, close, 4)) {
      ui::ModalMessageBox(&page, page.Tr("DoorOpenAlarmChannel and DoorCloseAlarmChannel can not be same value!"),
                          page.Tr("C_Warning!"), platform::MB_OK | platform::MB_ICONINFORMATION);
      if (QWidget* edit = page.GetDlgItem(id::kDoorClose)) edit->setFocus();
      return false;
    }
    // The general check runs last, so the user sees one message at a time: the clash of channels
    // first, then a refused value.
    return refuse(page, working);
  };
  return spec;
}

// Sends a block of fixed size, padded with zeros. Unlike the other line pages its reader can
// reject a block, and decode then fails.
PlatformPageSpec CenterServer() {  // type 37
  namespace c = id::centerServer;
  const auto keys = text::CenterServerKeys();
  // The writer is given one byte less than the block size, which leaves room for a zero after the
  // text once encode has padded it.
  BlockForm form{keys, [keys](std::string_view t, text::Values& v) { return text::ReadCenterLines(t, keys, v); },
                 [keys](const text::Values& v) { return text::WriteKeyLines(keys, v, text::kCenterBlockSize - 1); },
                 text::kCenterBlockSize, false};
  PlatformPageSpec spec = BlockSpec(37, text::kCenterBlockSize, std::move(form),
                                    {{c::kEnable, "Enable"},
                                     {c::kDeviceId, "Device ID"},
                                     {c::kDomain, "Domain"},
                                     {c::kIpAddress, "IP Address"},
                                     {c::kPort, "Port"},
                                     {c::kDomain2, "Domain 2"},
                                     {c::kIpAddress2, "IP Address 2"},
                                     {c::kPort2, "Port 2"},
                                     {c::kDeviceId, "Device ID"}});
  ui::RecordFields f(spec.page.fields);
  // The two ports are bounded by the unsigned 32-bit word, not by 65535 as on the other pages.
  f.Check(c::kEnable, At(keys, "iEnable"), Width(keys, "iEnable"), "Enable")
      .Text(c::kDeviceId, At(keys, "szDevID"), Width(keys, "szDevID"), Longest(keys, "szDevID"),
            ui::TextFill::Zero, "Device ID")
      .Text(c::kDomain, At(keys, "szCenSvrDN"), Width(keys, "szCenSvrDN"), Longest(keys, "szCenSvrDN"),
            ui::TextFill::Zero, "Domain")
      .DottedIp(c::kIpAddress, At(keys, "szCenSvrIP"), Width(keys, "szCenSvrIP"), "IP Address")
      .U32(c::kPort, At(keys, "iCenServicePort"), 0, 0xFFFFFFFF, "Port")
      .Text(c::kDomain2, At(keys, "szCenSvrBakDN"), Width(keys, "szCenSvrBakDN"), Longest(keys, "szCenSvrBakDN"),
            ui::TextFill::Zero, "Domain 2")
      .DottedIp(c::kIpAddress2, At(keys, "szCenSvrBakIP"), Width(keys, "szCenSvrBakIP"), "IP Address 2")
      .U32(c::kPort2, At(keys, "iCenServiceBakPort"), 0, 0xFFFFFFFF, "Port 2");
  return spec;
}

// Keeps earlier values like types 32 and 38 but resets none of them first, so even the enable
// switch survives a block that does not set it.
PlatformPageSpec AutoUpdate() {  // type 28
  namespace c = id::autoUpdate;
  const auto keys = text::AutoUpdateKeys();
  // When the table does not read, false goes back through decode and the kept values stay those of
  // the last good block.
  BlockForm form{keys, [keys](std::string_view t, text::Values& v) { return text::ReadKeyTable(t, keys, v); },
                 [keys](const text::Values& v) { return text::WriteKeyTable(keys, v, text::kAutoUpdateBlockSize - 1); },
                 text::kAutoUpdateBlockSize, true};
  PlatformPageSpec spec = BlockSpec(28, text::kAutoUpdateBlockSize, std::move(form),
                                    {{c::kEnable, "Enable"},
                                     {c::kCompanyId, "Company ID"},
                                     {c::kPuId, "PU ID"},
                                     {c::kServerIp, "Server IP"},
                                     {c::kServerPort, "Server Port"},
                                     {c::kAutoUpdateEnable, "Auto Update Enable"},
                                     {c::kUpdatePath, "Update Path"},
                                     {c::kUpdateHour, "Update Hour"},
                                     {c::kDebugOnOff, "Debug  on-off"},
                                     {c::kDebugIp, "Debug IP"},
                                     {c::kDebugPort, "Debug Port"},
                                     {c::kRtspPort, "RTSP Port"},
                                     {c::kUpdatePath, "Update Path"}});
  // Needed beside the length limit below, because five characters still admit numbers such as
  // 99999.
  spec.clamps = {{c::kCompanyId, 0, 65535, false}, {c::kServerPort, 1, 65535, false}, {c::kRtspPort, 1, 65535, false}};
  spec.hooks.init = [](CPlatformPage& page) {
    // Five characters are enough for 65535, the largest value these three edits take.
    for (int control : {c::kCompanyId, c::kServerPort, c::kRtspPort}) {
      page.LimitText(control, 5);
    }
  };
  // The texts' edits take fewer bytes than their slots hold.
  ui::RecordFields f(spec.page.fields);
  f.Check(c::kEnable, At(keys, "Enable"), Width(keys, "Enable"), "Enable")
      .I32(c::kCompanyId, At(keys, "iCompanyId"), 0, 65535, "Company ID")
      .Text(c::kPuId, At(keys, "szDeviceId"), Width(keys, "szDeviceId"), 16, ui::TextFill::Zero, "PU ID")
      .Text(c::kServerIp, At(keys, "Host"), Width(keys, "Host"), 32, ui::TextFill::Zero, "Server IP")
      .I32(c::kServerPort, At(keys, "Port"), 1, 65535, "Server Port")
      .Check(c::kAutoUpdateEnable, At(keys, "iAutoUpEnable"), Width(keys, "iAutoUpEnable"), "Auto Update Enable")
      .Text(c::kUpdatePath, At(keys, "szUpPath"), Width(keys, "szUpPath"), 32, ui::TextFill::Zero, "Update Path")
      .I32(c::kUpdateHour, At(keys, "iUpHour"), 0, 23, "Update Hour")
      .I32(c::kDebugOnOff, At(keys, "uiDbg"), INT32_MIN, INT32_MAX, "Debug  on-off")
      .Text(c::kDebugIp, At(keys, "szDbgIp"), Width(keys, "szDbgIp"), 32, ui::TextFill::Zero, "Debug IP")
      .I32(c::kDebugPort, At(keys, "iDbgPort"), 1, 65535, "Debug Port")
      .I32(c::kRtspPort, At(keys, "iRtspPort"), 1, 65535, "RTSP Port");
  return spec;
}

// Values are matched to keys by their place in the block, so reordering the key table would change
// the format that is read and sent. The page also demands exact lengths for its two IDs before a
// save.
PlatformPageSpec RegisterState() {  // type 29
  namespace c = id::registerState;
  const auto keys = text::RegisterStateKeys();
  BlockForm form{keys,
                 [keys](std::string_view t, text::Values& v) {
                   text::ReadPositionalLines(t, keys, v);
                   return true;
                 },
                 [keys](const text::Values& v) {
                   return text::WritePositionalLines(keys, v, text::kRegisterStateBlockSize - 1);
                 },
                 text::kRegisterStateBlockSize, false};
  // The state code has an entry although it is shown as text and not edited; leaving it out would
  // shift the phone number to the wrong index.
  PlatformPageSpec spec = BlockSpec(29, text::kRegisterStateBlockSize, std::move(form),
                                    {{c::kEnable, "Enable"},
                                     {c::kServerIp, "Server IP"},
                                     {c::kServerPort, "Server Port"},
                                     {c::kDeviceId, "Device ID"},
                                     {c::kServerId, "Server ID"},
                                     {c::kTransferMode, "Transfer Mode"},
                                     {c::kPlayMode, "Play Mode"},
                                     {id::kStateText, "State Code"},
                                     {c::kPhoneNumber, "Phone Number"},
                                     {c::kPhoneNumber, "Phone Number"}});
  // The order of the entries matches the stored values 0 and 1 given to the list fields below: UDP
  // is 0 and TCP is 1.
  spec.lists = {{c::kTransferMode, {"UDP", "TCP"}}, {c::kPlayMode, {"UDP", "TCP"}}};
  // The two IDs' edits take their exact lengths (18 and 6), fewer than their slots hold.
  ui::RecordFields f(spec.page.fields);
  // No field is bound to StateCode, so these fields leave its word as the read set it, and it is
  // written back with the rest.
  f.Check(c::kEnable, At(keys, "Enable"), Width(keys, "Enable"), "Enable")
      .Text(c::kServerIp, At(keys, "ServerIp"), Width(keys, "ServerIp"), Longest(keys, "ServerIp"),
            ui::TextFill::Zero, "Server IP")
      .I32(c::kServerPort, At(keys, "SipPort"), 0, 65535, "Server Port")
      .Text(c::kDeviceId, At(keys, "PuId"), Width(keys, "PuId"), 18, ui::TextFill::Zero, "Device ID")
      .Text(c::kServerId, At(keys, "ServerId"), Width(keys, "ServerId"), 6, ui::TextFill::Zero, "Server ID")
      .List(c::kTransferMode, At(keys, "TransMode"), Width(keys, "TransMode"), {{0, 1}, -1}, "Transfer Mode")
      .List(c::kPlayMode, At(keys, "PlayMode"), Width(keys, "PlayMode"), {{0, 1}, -1}, "Play Mode")
      .Text(c::kPhoneNumber, At(keys, "PhoneNo"), Width(keys, "PhoneNo"), Longest(keys, "PhoneNo"),
            ui::TextFill::Zero, "Phone Number");
  const size_t state = At(keys, "StateCode");
  spec.hooks.init = [](CPlatformPage& page) {
    page.LimitText(c::kServerPort, 5);
    // The lengths in the two hints repeat the numbers used by the ID fields and by beforeSave; all
    // three places must change together.
    page.SetItemText(id::kPuIdLength, page.Tr("Length") + ":18");
    page.SetItemText(id::kServerIdLength, page.Tr("Length") + ":6");
  };
  // Runs after the fields are filled because the state has no field to show it. After a failed
  // read the label keeps its old text.
  spec.hooks.afterRead = [state](CPlatformPage& page, bool read) {
    if (read)
      page.SetItemText(id::kStateText,
                       page.Tr(text::RegisterStateText(static_cast<int32_t>(ui::ReadLe(page.Record(), state, 4)))));
  };
  // Looks at the edits themselves, not at the record. The fields cap the IDs at 18 and 6 bytes but
  // let shorter ones through, so this test is what demands the exact lengths. It also applies when
  // the page is switched off, and empty IDs fail it.
  spec.hooks.beforeSave = [](CPlatformPage& page) {
    if (page.GetItemText(c::kDeviceId).size() == 18 && page.GetItemText(c::kServerId).size() == 6) return true;
    ui::ModalMessageBox(&page, page.Tr("The length of Device ID or Server ID is error."), page.Tr("Error!"),
                        platform::MB_OK | platform::MB_ICONINFORMATION);
    return false;
  };
  return spec;
}

// Reads and writes one list of pieces instead of lines. Its table's key names are the same strings
// as the labels on the page, but At still looks them up as keys, so changing a label must not
// change them.
PlatformPageSpec SipSoap() {  // type 26
  namespace c = id::sipSoap;
  const auto keys = text::SipSoapPieces();
  BlockForm form{keys,
                 [keys](std::string_view t, text::Values& v) {
                   text::ReadAmpList(t, keys, v);
                   return true;
                 },
                 [keys](const text::Values& v) { return text::WriteAmpList(keys, v, text::kSipSoapBlockSize - 1); },
                 text::kSipSoapBlockSize, false};
  PlatformPageSpec spec = BlockSpec(26, text::kSipSoapBlockSize, std::move(form),
                                    {{c::kSipIp, "SIP IP"},
                                     {c::kSipPort, "SIP Port"},
                                     {c::kSurrogate, "Surrogate"},
                                     {c::kSoapUrl, "SOAP URL"},
                                     {c::kEnable, "Enable"},
                                     {c::kReserve, "Reserve"},
                                     {c::kSoapUrl, "SOAP URL"}});
  ui::RecordFields f(spec.page.fields);
  // The SIP address is a plain text here, so it is not held to the dotted form that DottedIp
  // fields use on other pages.
  f.Text(c::kSipIp, At(keys, "SIP IP"), Width(keys, "SIP IP"), Longest(keys, "SIP IP"), ui::TextFill::Zero, "SIP IP")
      .I32(c::kSipPort, At(keys, "SIP Port"), 1, 65535, "SIP Port")
      .Text(c::kSurrogate, At(keys, "Surrogate"), Width(keys, "Surrogate"), Longest(keys, "Surrogate"),
            ui::TextFill::Zero, "Surrogate")
      .Text(c::kSoapUrl, At(keys, "SOAP URL"), Width(keys, "SOAP URL"), Longest(keys, "SOAP URL"),
            ui::TextFill::Zero, "SOAP URL")
      .Check(c::kEnable, At(keys, "Enable"), Width(keys, "Enable"), "Enable")
      .Text(c::kReserve, At(keys, "Reserve"), Width(keys, "Reserve"), Longest(keys, "Reserve"),
            ui::TextFill::Zero, "Reserve");
  return spec;
}

}  // namespace

// Each call builds a fresh spec with its own store of last values, so what types 28, 32 and 38
// keep between reads lasts as long as that spec and its copies.
std::optional<PlatformPageSpec> TextPageSpec(int type) {
  switch (type) {
    case 26: return SipSoap();
    case 28: return AutoUpdate();
    case 29: return RegisterState();
    case 32: return ConnectKey();
    case 34: return ReportPeriod();
    case 37: return CenterServer();
    case 38: return GpsReport();
    // An empty result tells the caller that the type is not one of the text pages.
    default: return std::nullopt;
  }
}

}  // namespace tavix::extrapages::access
