/*
 * Builds the dialog templates of the access pages in code, one function per page type, chosen by
 * AccessTemplate. Each function lays out labelled rows with a FormBuilder, adds notes, headings or
 * a second column where needed, and ends in Done, which places Save and Refresh and fixes the
 * dialog's size. AccessButtons supplies the button ids both to templates and to the page specs, so
 * the two sides have to agree for each type. The control ids used here are the ones the specs bind
 * to record fields, and list texts must keep the order their value maps expect.
 */
#include "controls/extrapages/pages/AccessTemplates.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages::access {

namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using ui::DialogTemplate;
using ui::FormBuilder;
using ui::FormField;

// Short names for the styles and kinds that recur in the row tables; a row that names no kind gets
// the default of FormField.
constexpr uint32_t kNumber = CtrlStyle::Number;
constexpr uint32_t kPassword = CtrlStyle::Password;
constexpr uint32_t kDisabled = CtrlStyle::Disabled;
constexpr CtrlKind kEdit = CtrlKind::Edit;
constexpr CtrlKind kList = CtrlKind::ComboDropList;
constexpr CtrlKind kCheck = CtrlKind::CheckBox;

// The access pages' look: rows 16 units apart from y 12 on, drop lists 120 high when open.
constexpr ui::FormLook kLook{2, 9, 12, 12, 120, 16};
// Both columns start from this value, which keeps their rows level on a two-column page.
constexpr int kTop = 12;

// A form whose first column stands at x 10: labels labelCx wide, fields fieldCx, 4 apart.
FormBuilder Form(int labelCx = 96, int fieldCx = 130) {
  FormBuilder f(0, 0, kLook);
  // The gap of 4 is counted into the label width. With the defaults the fields start at 10 + 96 +
  // 4 = 110 and end at 240.
  f.Column(10, kTop, labelCx + 4, fieldCx);
  return f;
}

// A second column beside the form's column, from the top; returns the first one's bottom.
int NextColumn(FormBuilder& f, int labelCx, int fieldCx) {
  // Has to be read before Column, which sets the position back to the top; otherwise the first
  // column's height would be lost and Done could put the buttons over its rows.
  const int bottom = f.Y();
  f.Column(f.Right() + 12, kTop, labelCx + 4, fieldCx);
  return bottom;
}

// An address field at most 100 wide.
FormField Ip(const std::string& label, int id, int cx = 100) {
  // The width is passed explicitly so that a narrower column can lower it, as the pages with 86
  // and 90 wide fields do.
  return {label, id, CtrlKind::IpAddress, 0, 0, {}, cx};
}

// An edit half the column wide (or cx) and a note after it.
FormBuilder& EditNote(FormBuilder& f, int fieldCx, const FormField& row, const std::string& note, int noteId = 0) {
  // A width of 0 in the row means none was given. In a column of 130 the edit then gets 65.
  const int cx = row.cx != 0 ? row.cx : fieldCx / 2;
  // The row comes in as a const reference, so the width is set on a copy.
  FormField edit = row;
  edit.cx = cx;
  // The note may run 40 past the column and is at least 60 wide. In a column of 130, an edit of 65
  // leaves 130 - 65 - 4 + 40 = 101, and an edit of 100 leaves 66.
  return f.Field(edit).Unit(noteId, note, std::max(fieldCx - cx - 4 + 40, 60), 4);
}

// A list two thirds of the column wide and a note after it.
FormBuilder& ListNote(FormBuilder& f, int fieldCx, const std::string& label, int id, const std::string& items,
                      const std::string& note) {
  // The multiplication comes first because 2 / 3 is 0 in integers. A column of 130 gives a list of
  // 86 and, below, a note of 130 - 86 + 20 = 64.
  const int cx = fieldCx * 2 / 3;
  return f.Field({label, id, kList, 0, 0, items, cx}).Unit(0, note, fieldCx - cx + 20, 4);
}

// Save and Refresh under the lowest column (bottom: an earlier column's), the template at
// least 330 by 250.
DialogTemplate Done(const FormBuilder& f, SaveButtons buttons, uint32_t saveStyle = 0, int bottom = 0) {
  DialogTemplate t = f.Take();
  // The larger of the two bottoms counts, so the buttons clear both columns. On a page with one
  // column the argument is 0 and the form's own position decides.
  bottom = std::max(bottom, f.Y()) + 6;
  // Must be settled before the buttons are added, since they are placed from the right edge. At
  // the minimum of 330, Save spans 210 to 260 and Refresh 266 to 316.
  t.cx = std::max(330, f.Right() + 12);
  t.controls.push_back(f.Control(CtrlKind::PushButton, buttons.save, "Save", {t.cx - 120, bottom, 50, 14}, saveStyle));
  t.controls.push_back(f.Control(CtrlKind::PushButton, buttons.refresh, "Refresh", {t.cx - 64, bottom, 50, 14}));
  // The 22 covers the button height of 14 and a margin of 8. Twelve rows end at 12 + 12 * 16 =
  // 204, which puts the buttons at 210 and gives 232, so the minimum of 250 applies.
  t.cy = std::max(250, bottom + 22);
  return t;
}

// The bar separates the entries, and their order must match the value maps in the specs, where
// position 0 is no.
const char* const kNoYes = "No|Yes";

DialogTemplate AcsTemplate() {  // type 3
  namespace c = id::acs;
  // Narrow columns let two stand side by side: the first ends at 10 + 68 + 86 = 164, the second
  // runs from 176 to 330, and the dialog becomes 342 wide.
  FormBuilder f = Form(64, 86);
  // The last four rows also give their labels an id, so that code can reach the label as well as
  // the edit. The protocol names are marked as not to be translated.
  f.Fields({{"Enable", c::kEnable, kCheck},
            Ip("Reg IP", c::kRegIp, 86),
            {"Reg Port", c::kRegPort, kEdit, kNumber},
            {"Username", c::kUsername},
            {"Password", c::kPassword, kEdit, kPassword},
            {"PU ID", c::kPuId},
            {"Monitor", c::kMonitor, kList, CtrlStyle::NoTranslate, 0, "TCP|UDP"},
            {"Playback", c::kPlayback, kList, CtrlStyle::NoTranslate, 0, "TCP|UDP"},
            {"MDN", id::kMdn, kEdit, 0, id::kMdnLabel},
            {"IMSI", id::kImsi, kEdit, 0, id::kImsiLabel},
            {"UIM ID", id::kUim, kEdit, 0, id::kUimLabel},
            {"ESN", id::kEsn, kEdit, 0, id::kEsnLabel}});
  const int bottom = NextColumn(f, 64, 86);
  f.Fields({{"ACS Enable", c::kAcsEnable, kCheck},
            {"Time Zone", c::kTimeZone, kEdit, kNumber},
            Ip("Tr IP", c::kTrIp, 86),
            {"Tr Port", c::kTrPort, kEdit, kNumber},
            {"Local Port", c::kLocalPort, kEdit, kNumber},
            {"ACS URL", c::kAcsUrl},
            {"ACS User", c::kAcsUser},
            {"ACS Psw", c::kAcsPsw, kEdit, kPassword},
            {"Local User", c::kLocalUser},
            {"Local Psw", c::kLocalPsw, kEdit, kPassword}});
  // The first column has twelve rows and the second ten, so the bottom passed in is the one that
  // places the buttons.
  return Done(f, {}, 0, bottom);
}

DialogTemplate NetDnsTemplate() {  // type 5
  namespace c = id::netDns;
  FormBuilder f = Form();
  // PU ID is a numeric edit although the record stores it as text, so digits are kept as typed,
  // leading zeros included. AddStyle at the end addresses the list by its id and so leaves the
  // label's style alone.
  f.Fields({{"Func Enable", c::kFuncEnable, kList, 0, 0, kNoYes},
            {"Server Port", c::kServerPort, kEdit, kNumber},
            Ip("Server IP", c::kServerIp),
            {"Net Enable", c::kNetEnable, kList, 0, 0, kNoYes},
            {"Net Port", c::kNetPort, kEdit, kNumber},
            Ip("Net IP", c::kNetIp),
            {"DNS Enable", c::kDnsEnable, kList, 0, 0, kNoYes},
            {"DNS Port", c::kDnsPort, kEdit, kNumber},
            Ip("DNS IP", c::kDnsIp),
            {"PU ID", c::kPuId, kEdit, kNumber},
            {"Password", c::kPassword, kEdit, kPassword},
            {"Nat Enable", c::kNatEnable, kList, 0, 0, kNoYes}})
      .AddStyle(c::kFuncEnable, kDisabled);  // its label stays enabled
  return Done(f, {});
}

DialogTemplate UplinkTemplate() {  // type 6
  namespace c = id::uplink;
  FormBuilder f = Form();
  // The list texts repeat those in the page's spec, and their order has to match the bandwidth map
  // there.
  f.Fields({{"Func Enable", c::kFuncEnable, kList, 0, 0, "NO|YES"},
            {"Max Connect", c::kMaxConnect, kEdit, kNumber, 0, "1"},
            Ip("Server IP", c::kServerIp),
            {"Server Port", c::kServerPort, kEdit, kNumber, 0, "0"},
            {"Username", c::kUsername},
            {"Password", c::kPassword, kEdit, kPassword},
            {"Device ID", c::kDeviceId, kEdit, kNumber},
            {"Listen Port", c::kListenPort, kEdit, kNumber, 0, "1"},
            {"FTP Port", c::kFtpPort, kEdit, kNumber, 0, "1"},
            {"NetBandUp", c::kNetBandUp, kList, 0, 0, "128K|256K|512K|768K|1.5M|10M"}});
  return Done(f, {});
}

DialogTemplate GatewayTemplate() {  // type 7
  namespace c = id::gateway;
  FormBuilder f = Form();
  // The two check boxes and eleven rows in all fit the minimum height: the rows end at 188 and the
  // buttons stand at 194.
  f.Fields({{"QrvEnable", c::kQrvEnable, kCheck},
            {"Server Name", c::kServerName},
            Ip("Server IP", c::kServerIp),
            {"Server Port", c::kServerPort, kEdit, kNumber},
            {"User Name", c::kUserName},
            {"Password", c::kPassword, kEdit, kPassword},
            {"Anonymity", c::kAnonymity, kCheck},
            {"Local Port", c::kLocalPort, kEdit, kNumber},
            {"Local Rtsp Port", c::kLocalRtspPort, kEdit, kNumber},
            {"Local Ftp Port", c::kLocalFtpPort, kEdit, kNumber},
            {"Device ID", c::kDeviceId}});
  return Done(f, {});
}

DialogTemplate SipIdTemplate() {  // type 8
  namespace c = id::sipId;
  FormBuilder f = Form();
  // The texts take free input, whereas the three ports use the numeric style; their range is
  // checked by the record fields and not by the template.
  f.Fields({Ip("Server IP", c::kServerIp),
            {"Server ID", c::kServerId},
            {"Device ID", c::kDeviceId},
            {"Device Name", c::kDeviceName},
            {"SIP Port", c::kSipPort, kEdit, kNumber},
            {"RTSP Port", c::kRtspPort, kEdit, kNumber},
            {"FTP Port", c::kFtpPort, kEdit, kNumber}});
  return Done(f, {});
}

DialogTemplate FrontDeviceTemplate() {  // type 9
  namespace c = id::frontDevice;
  FormBuilder f = Form();
  // The two AddStyle calls follow the rows because they look up controls by id, which must exist
  // by then.
  f.Fields({{"Func Enable", c::kFuncEnable, kList, 0, 0, kNoYes},
            {"Company ID", c::kCompanyId, kEdit, kNumber},
            Ip("Server IP", c::kServerIp),
            {"Server Port", c::kServerPort, kEdit, kNumber},
            {"FD ID", c::kFdId, kEdit, kNumber},
            {"FD Name", c::kFdName},
            {"FD Password", c::kFdPassword, kEdit, kPassword}})
      .AddStyle(c::kFuncEnable, kDisabled)  // their labels stay enabled
      .AddStyle(c::kCompanyId, kDisabled);
  return Done(f, {});
}

DialogTemplate DeviceNameTemplate() {  // type 10
  namespace c = id::deviceName;
  FormBuilder f = Form();
  f.Fields({{"Server Port", c::kServerPort, kEdit, kNumber},
            Ip("Server IP", c::kServerIp),
            {"Device Name", c::kDeviceName},
            {"Username", c::kUsername},
            {"Password", c::kPassword, kEdit, kPassword}});
  return Done(f, {});
}

DialogTemplate ChannelIdTemplate() {  // type 11
  namespace c = id::channelId;
  FormBuilder f = Form();
  f.Fields({{"Func Enable", c::kFuncEnable, kList, 0, 0, kNoYes},
            {"Alive Enable", c::kAliveEnable, kList, 0, 0, kNoYes}});
  // The edit takes half of the column, 65, and the unit note stands to its right with a width of
  // 101.
  EditNote(f, 130, {"Alive Interval", c::kAliveInterval, kEdit, kNumber}, "Sec.");
  f.Fields({Ip("CMS IP", c::kCmsIp),
            {"CMS Port", c::kCmsPort, kEdit, kNumber},
            {"Reg Psw", c::kRegPsw, kEdit, kPassword},
            {"Device ID", c::kDeviceId},
            {"Username", c::kUsername},
            {"Password", c::kPassword, kEdit, kPassword}});
  // The small gap sets the rows of one channel apart from those of the whole record. The channel
  // list has no entries here because their number depends on the system record at run time.
  f.Gap(4).Fields({{"Channel", id::kChannelIdChannel, kList},
                   {"Enable", id::kChannelIdEnable, kList, 0, 0, kNoYes},
                   {"Channel ID", id::kChannelIdText}});
  return Done(f, {});
}

DialogTemplate DeviceNumberTemplate() {  // type 13
  namespace c = id::deviceNumber;
  FormBuilder f = Form();
  f.Fields({{"Enable", c::kEnable, kCheck},
            {"Server Port", c::kServerPort, kEdit, kNumber},
            Ip("Server IP", c::kServerIp),
            {"Device NO.", c::kDeviceNo, kEdit, kNumber}});
  return Done(f, {});
}

DialogTemplate SipSoapTemplate() {  // type 26
  namespace c = id::sipSoap;
  // Wide fields leave room for long texts. The column ends at 294, so the dialog still keeps its
  // minimum width of 330.
  FormBuilder f = Form(80, 200);
  // SIP IP is a plain edit and not an address control. The port gives its own width of 60, since a
  // number does not need the full 200.
  f.Fields({{"SIP IP", c::kSipIp},
            {"SIP Port", c::kSipPort, kEdit, kNumber, 0, "1", 60},
            {"Surrogate", c::kSurrogate},
            {"SOAP URL", c::kSoapUrl},
            {"Enable", c::kEnable, kCheck},
            {"Reserve", c::kReserve}});
  return Done(f, {});
}

DialogTemplate AutoUpdateTemplate() {  // type 28
  namespace c = id::autoUpdate;
  FormBuilder f = Form();
  f.Fields({{"Enable", c::kEnable, kCheck},
            {"Company ID", c::kCompanyId, kEdit, kNumber},
            {"PU ID", c::kPuId},
            {"Server IP", c::kServerIp},
            {"Server Port", c::kServerPort, kEdit, kNumber},
            {"Auto Update Enable", c::kAutoUpdateEnable, kCheck},
            {"Update Path", c::kUpdatePath},
            {"Update Hour", c::kUpdateHour, kEdit, kNumber},
            {"Debug  on-off", c::kDebugOnOff, kEdit, kNumber},
            {"Debug IP", c::kDebugIp},
            {"Debug Port", c::kDebugPort, kEdit, kNumber},
            {"RTSP Port", c::kRtspPort, kEdit, kNumber}});
  // The extra style goes to Save alone: the page opens with Save disabled and Refresh usable.
  return Done(f, AccessButtons(28), kDisabled);
}

DialogTemplate RegisterStateTemplate() {  // type 29
  namespace c = id::registerState;
  FormBuilder f = Form();
  f.Fields({{"Enable", c::kEnable, kCheck},
            {"Server IP", c::kServerIp},
            {"Server Port", c::kServerPort, kEdit, kNumber}});
  // The width of 100 overrides the usual half column, which narrows the note to 66. The note has
  // an id of its own, so code can address it at run time.
  EditNote(f, 130, {"Device ID", c::kDeviceId, kEdit, 0, 0, {}, 100}, "Length:18", id::kPuIdLength);
  EditNote(f, 130, {"Server ID", c::kServerId, kEdit, 0, 0, {}, 100}, "Length:6", id::kServerIdLength);
  f.Fields({{"Transfer Mode", c::kTransferMode, kList, 0, 0, "UDP|TCP"},
            {"Play Mode", c::kPlayMode, kList, 0, 0, "UDP|TCP"}});
  EditNote(f, 130, {"Phone Number", c::kPhoneNumber, kEdit, 0, 0, {}, 100}, "For the use of 3G");
  // A heading without an id, 12 high, above the box that shows the state.
  f.Text(0, "State Code", 12);
  // The box is placed by hand at the current position, so the gap of 20, its own height, is needed
  // to move on; without it Done would put the buttons over the box. Its text starts empty and is
  // exempt from translation.
  f.Add(f.Control(CtrlKind::Static, id::kStateText, "", {10, f.Y(), 300, 20}, CtrlStyle::NoTranslate)).Gap(20);
  return Done(f, AccessButtons(29));
}

DialogTemplate AudioChannelTemplate() {  // type 30
  namespace c = id::audioChannel;
  FormBuilder f = Form();
  f.Fields({{"Enable", c::kEnable, kCheck},
            Ip("Server IP", c::kServerIp),
            {"Server Port", c::kServerPort, kEdit, kNumber},
            {"Device ID", c::kDeviceId, kEdit, kNumber},
            {"Username", c::kUsername},
            {"Password", c::kPassword, kEdit, kPassword}});
  EditNote(f, 130, {"Interval(s)", c::kIntervalS, kEdit, kNumber}, "0~65535");
  f.Fields({{"Initiative", c::kInitiative, kCheck}, {"Reserve", c::kReserve, kEdit, kNumber}});
  // Both lists are left empty here: the encodings are listed in the page's spec, and the number of
  // channels is known only at run time.
  f.Gap(4).Fields({{"Channel", id::kAudioChannel, kList}, {"Encode Type", id::kAudioEncode, kList}});
  // The list is 86 wide and the unit beside it 64. The texts here are the same as in the spec, and
  // the stored value is the position in the list.
  ListNote(f, 130, "Sample Rate", id::kAudioRate, "8000", "Hz");
  f.Field({"Sample Bit", id::kAudioBits, kList, 0, 0, "8|16"});
  ListNote(f, 130, "Bit Rate", id::kAudioBitRate, "4750|5150|5900|6700|7400|7950|10200|12200", "kbps");
  // Fourteen rows and the gap end at 12 + 224 + 4 = 240, so the buttons stand at 246 and the
  // height grows to 268, past the minimum.
  return Done(f, {});
}

DialogTemplate ConnectKeyTemplate() {  // type 32
  namespace c = id::connectKey;
  FormBuilder f = Form(100, 160);
  f.Fields({{"Connect Enable", c::kConnectEnable, kCheck},
            {"Connect Server Port", c::kConnectServerPort, kEdit, kNumber},
            {"Device Listen Port", c::kDeviceListenPort, kEdit, kNumber},
            Ip("Connect Server IP", c::kConnectServerIp),
            {"Device Connect Key", c::kDeviceConnectKey, kEdit, kPassword},
            {"Device Address NO.", c::kDeviceAddressNo},
            {"Device Domain", c::kDeviceDomain}});
  // Save carries the dialog's OK id on this page, so code that treats OK as plain closing would
  // clash with saving.
  return Done(f, AccessButtons(32));
}

DialogTemplate ReportPeriodTemplate() {  // type 34
  namespace c = id::reportPeriod;
  // The labels need 100 because of the long period text; the column ends at 274, within the
  // minimum width.
  FormBuilder f = Form(100, 160);
  f.Fields({{"Enable", c::kEnable, kCheck},
            Ip("Server IP", c::kServerIp),
            {"Server Port", c::kServerPort, kEdit, kNumber},
            {"PUID", c::kPuid},
            {"ReportInfoPeriod(S)", c::kReportInfoPeriodS, kEdit, kNumber}});
  return Done(f, AccessButtons(34));
}

DialogTemplate CenterServerTemplate() {  // type 37
  namespace c = id::centerServer;
  FormBuilder f = Form(80, 160);
  // The two rows for the page as a whole come first, followed by two server blocks built alike.
  f.Fields({{"Enable", c::kEnable, kCheck}, {"Device ID", c::kDeviceId}});
  f.Text(0, "CenterServer", 12);
  f.Fields({{"Domain", c::kDomain}, Ip("IP Address", c::kIpAddress), {"Port", c::kPort, kEdit, kNumber}});
  // The heading repeats for the second server, and the digit in the row labels is what tells the
  // blocks apart.
  f.Text(0, "CenterServer", 12);
  f.Fields({{"Domain 2", c::kDomain2}, Ip("IP Address 2", c::kIpAddress2), {"Port 2", c::kPort2, kEdit, kNumber}});
  return Done(f, AccessButtons(37));
}

DialogTemplate GpsReportTemplate() {  // type 38
  namespace c = id::gpsReport;
  FormBuilder f = Form(100, 90);
  // The address gets a width of 90 because the default of 100 would pass the edge of this narrower
  // column.
  f.Fields({Ip("IP", c::kIp, 90),
            {"Port", c::kPort, kEdit, kNumber},
            {"UID", c::kUid, kEdit, kNumber},
            {"Enable", c::kEnable, kCheck}});
  // In a column of 90 the edit is 45 wide and the note 81, ending at 244. That lies beyond the
  // column but still within the dialog's 330.
  EditNote(f, 90, {"Delay_Time", c::kDelayTime, kEdit, kNumber, 0, "10"}, "sec.  0~60");
  // Seven rows that differ only in label and id. The order of the array is the order on the page.
  const std::pair<const char*, int> seconds[] = {
      {"ReportAck", c::kReportAck},       {"GPS Upload", c::kGpsUpload},     {"Static GPS Upload", c::kStaticGpsUpload},
      {"MessageRenew", c::kMessageRenew}, {"MessageNew", c::kMessageNew},   {"MessageInterval", c::kMessageInterval},
      {"MessgeFache", c::kMessgeFache}};
  for (const auto& [label, field] : seconds) EditNote(f, 90, {label, field, kEdit, kNumber}, "sec.");
  f.Fields({{"VideoSwitchChannel", id::kVideoSwitch, kEdit, kNumber},
            {"DoorOpenAlarmChannel", id::kDoorOpen, kEdit, kNumber},
            {"DoorCloseAlarmChannel", id::kDoorClose, kEdit, kNumber}});
  // Fifteen rows end at 252, so the buttons stand at 258 and the dialog becomes 280 high.
  return Done(f, AccessButtons(38));
}

DialogTemplate UploadTemplate() {  // type 39
  namespace c = id::upload;
  FormBuilder f = Form();
  // The two numbers the edits start with lie inside the ranges the page's spec allows, 1 to 65535
  // and 0 to 15359.
  f.Fields({{"Enable", c::kEnable, kCheck},
            {"Device ID", c::kDeviceId},
            Ip("CSIP", c::kCsIp),
            {"CS Port", c::kCsPort, kEdit, kNumber, 0, "9639"},
            {"Upload Interval", c::kUploadInterval, kEdit, kNumber, 0, "30"}});
  return Done(f, AccessButtons(39));
}

DialogTemplate PuidTemplate() {  // type 40
  namespace c = id::puid;
  FormBuilder f = Form();
  // The edits set no length limit here, so a text that is too long is caught only by the page's
  // check before saving.
  f.Fields({{"Enable", c::kEnable, kCheck},
            Ip("Server IP", c::kServerIp),
            {"Server Port", c::kServerPort, kEdit, kNumber},
            {"PUid", c::kPuid},
            {"Username", c::kUsername},
            {"Password", c::kPassword, kEdit, kPassword}});
  return Done(f, AccessButtons(40));
}

DialogTemplate InitialServerTemplate() {  // type 44
  namespace c = id::initialServer;
  FormBuilder f = Form(90, 180);
  // The server is a plain edit because the record keeps it as free text that may fill its whole
  // field.
  f.Fields({{"Enable", c::kEnable, kCheck},
            {"Access PassWord", c::kAccessPassword, kEdit, kPassword},
            {"Initial ServerIP", c::kInitialServerIp},
            {"Initial Port", c::kInitialPort, kEdit, kNumber},
            {"Device ID", c::kDeviceId, kEdit, kNumber},
            {"Debug Info", c::kDebugInfo, kEdit, kNumber},
            {"Reserve", c::kReserve, kEdit, kNumber}});
  return Done(f, {});
}

DialogTemplate MobileIdTemplate() {  // type 45
  namespace c = id::mobileId;
  FormBuilder f = Form();
  // The list order decides the stored value: "Long type" is 0 and "Short type" is 1, as in the
  // page's map.
  f.Fields({{"Enable", c::kEnable, kCheck},
            {"Connect type", c::kConnectType, kList, 0, 0, "Long type|Short type"},
            {"MDN", c::kMdn},
            {"IMSI", c::kImsi},
            {"UIM ID", c::kUimId},
            {"ESN", c::kEsn},
            {"PU number", c::kPuNumber}});
  return Done(f, AccessButtons(45));
}

}  // namespace

// AccessBase takes a page's save and refresh ids from here, while its template hands either this
// result or an empty SaveButtons to Done. Giving a type its own ids therefore means changing its
// template too if that passes an empty one; otherwise the page would listen for buttons that are
// not in the dialog.
SaveButtons AccessButtons(int type) {
  switch (type) {
    case 28:
    case 29: return {237, 235};
    case 32: return {kIdOk, 235};
    case 34: return {390, 323};
    case 37: return {359, 374};
    case 38:
    case 39: return {402, 403};
    case 40:
    case 45: return {430, 431};
    default: return {};
  }
}

// Called through makeTemplate when a page needs its dialog, with a fresh template built each time.
// An unlisted type gives an empty template without controls, so a new page needs a case here as
// well as a spec.
DialogTemplate AccessTemplate(int type) {
  switch (type) {
    case 3: return AcsTemplate();
    case 5: return NetDnsTemplate();
    case 6: return UplinkTemplate();
    case 7: return GatewayTemplate();
    case 8: return SipIdTemplate();
    case 9: return FrontDeviceTemplate();
    case 10: return DeviceNameTemplate();
    case 11: return ChannelIdTemplate();
    case 13: return DeviceNumberTemplate();
    case 26: return SipSoapTemplate();
    case 28: return AutoUpdateTemplate();
    case 29: return RegisterStateTemplate();
    case 30: return AudioChannelTemplate();
    case 32: return ConnectKeyTemplate();
    case 34: return ReportPeriodTemplate();
    case 37: return CenterServerTemplate();
    case 38: return GpsReportTemplate();
    case 39: return UploadTemplate();
    case 40: return PuidTemplate();
    case 44: return InitialServerTemplate();
    case 45: return MobileIdTemplate();
    default: return {};
  }
}

}  // namespace tavix::extrapages::access
