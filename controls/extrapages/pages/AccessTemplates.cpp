#include "controls/extrapages/pages/AccessTemplates.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tavix::extrapages::access {

namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using ui::DialogTemplate;

constexpr uint32_t kNumber = CtrlStyle::Number;
constexpr uint32_t kPassword = CtrlStyle::Password;
constexpr uint32_t kDisabled = CtrlStyle::Disabled;

// Rows of a label and its field in one or two columns, the Save and Refresh buttons under
// them.
class Form {
 public:
  explicit Form(int labelCx = 96, int fieldCx = 130) : labelCx_(labelCx), fieldCx_(fieldCx) {}

  // A second column beside the first, from the first column's top.
  void NextColumn(int labelCx, int fieldCx) {
    bottom_ = std::max(bottom_, y_);
    x_ = labelX_ + labelCx_ + 4 + fieldCx_ + 12;
    labelX_ = x_;
    labelCx_ = labelCx;
    fieldCx_ = fieldCx;
    y_ = kTop;
  }

  void Edit(const std::string& label, int id, uint32_t style = 0, const std::string& text = {}, int labelId = 0,
            int fieldCx = 0) {
    Label(label, labelId);
    Add({id, CtrlKind::Edit, text, FieldX(), y_, fieldCx != 0 ? fieldCx : fieldCx_, 12, style});
    y_ += kStep;
  }
  // An edit and a note (a unit or a hint) after it.
  void EditNote(const std::string& label, int id, uint32_t style, const std::string& note, int noteId = 0,
                const std::string& text = {}, int fieldCx = 0) {
    Label(label, 0);
    const int cx = fieldCx != 0 ? fieldCx : fieldCx_ / 2;
    Add({id, CtrlKind::Edit, text, FieldX(), y_, cx, 12, style});
    Add({noteId, CtrlKind::Static, note, FieldX() + cx + 4, y_ + 2, std::max(fieldCx_ - cx - 4 + 40, 60), 9, 0});
    y_ += kStep;
  }
  void List(const std::string& label, int id, const std::string& items, uint32_t style = 0) {
    Label(label, 0);
    Add({id, CtrlKind::ComboDropList, items, FieldX(), y_, fieldCx_, 120, style});
    y_ += kStep;
  }
  void ListNote(const std::string& label, int id, const std::string& items, const std::string& note) {
    Label(label, 0);
    const int cx = fieldCx_ * 2 / 3;
    Add({id, CtrlKind::ComboDropList, items, FieldX(), y_, cx, 120, 0});
    Add({0, CtrlKind::Static, note, FieldX() + cx + 4, y_ + 2, fieldCx_ - cx + 20, 9, 0});
    y_ += kStep;
  }
  void Address(const std::string& label, int id) {
    Label(label, 0);
    Add({id, CtrlKind::IpAddress, "", FieldX(), y_, std::min(fieldCx_, 100), 12, 0});
    y_ += kStep;
  }
  void Check(const std::string& caption, int id) {
    Add({id, CtrlKind::CheckBox, caption, labelX_, y_, labelCx_ + 4 + fieldCx_, 12, 0});
    y_ += kStep;
  }
  void Heading(const std::string& text, int id = 0) {
    Add({id, CtrlKind::Static, text, labelX_, y_ + 2, labelCx_ + 4 + fieldCx_, 9, 0});
    y_ += kStep - 4;
  }
  void Gap(int dy) { y_ += dy; }
  int Y() const { return y_; }
  void Add(ui::ControlSpec control) { t_.controls.push_back(std::move(control)); }

  DialogTemplate Done(SaveButtons buttons, uint32_t saveStyle = 0) {
    bottom_ = std::max(bottom_, y_) + 6;
    t_.cx = std::max(330, labelX_ + labelCx_ + 4 + fieldCx_ + 12);
    Add({buttons.save, CtrlKind::PushButton, "Save", t_.cx - 120, bottom_, 50, 14, saveStyle});
    Add({buttons.refresh, CtrlKind::PushButton, "Refresh", t_.cx - 64, bottom_, 50, 14, 0});
    t_.cy = std::max(250, bottom_ + 22);
    return t_;
  }

 private:
  static constexpr int kTop = 12;
  static constexpr int kStep = 16;

  int FieldX() const { return labelX_ + labelCx_ + 4; }
  void Label(const std::string& text, int id) {
    Add({id, CtrlKind::Static, text, labelX_, y_ + 2, labelCx_, 9, 0});
  }

  DialogTemplate t_;
  int x_ = 10;
  int labelX_ = 10;
  int labelCx_;
  int fieldCx_;
  int y_ = kTop;
  int bottom_ = 0;
};

const char* const kNoYes = "No|Yes";

DialogTemplate Acs() {  // type 3
  Form f(64, 86);
  f.Check("Enable", 1052);
  f.Address("Reg IP", 207);
  f.Edit("Reg Port", 1754, kNumber);
  f.Edit("Username", 202);
  f.Edit("Password", 204, kPassword);
  f.Edit("PU ID", 1639);
  f.List("Monitor", 310, "TCP|UDP", CtrlStyle::NoTranslate);
  f.List("Playback", 326, "TCP|UDP", CtrlStyle::NoTranslate);
  f.Edit("MDN", id::kMdn, 0, {}, id::kMdnLabel);
  f.Edit("IMSI", id::kImsi, 0, {}, id::kImsiLabel);
  f.Edit("UIM ID", id::kUim, 0, {}, id::kUimLabel);
  f.Edit("ESN", id::kEsn, 0, {}, id::kEsnLabel);
  f.NextColumn(64, 86);
  f.Check("ACS Enable", 1053);
  f.Edit("Time Zone", 1752, kNumber);
  f.Address("Tr IP", 211);
  f.Edit("Tr Port", 1751, kNumber);
  f.Edit("Local Port", 1753, kNumber);
  f.Edit("ACS URL", 1756);
  f.Edit("ACS User", 1757);
  f.Edit("ACS Psw", 1758, kPassword);
  f.Edit("Local User", 1749);
  f.Edit("Local Psw", 1750, kPassword);
  return f.Done({});
}

DialogTemplate NetDns() {  // type 5
  Form f;
  f.List("Func Enable", 1633, kNoYes, kDisabled);
  f.Edit("Server Port", 1574, kNumber);
  f.Address("Server IP", 230);
  f.List("Net Enable", 1632, kNoYes);
  f.Edit("Net Port", 1635, kNumber);
  f.Address("Net IP", 219);
  f.List("DNS Enable", 1636, kNoYes);
  f.Edit("DNS Port", 1638, kNumber);
  f.Address("DNS IP", 217);
  f.Edit("PU ID", 1639, kNumber);
  f.Edit("Password", 1452, kPassword);
  f.List("Nat Enable", 1634, kNoYes);
  return f.Done({});
}

DialogTemplate Uplink() {  // type 6
  Form f;
  f.List("Func Enable", 1576, "NO|YES");
  f.Edit("Max Connect", 1577, kNumber, "1");
  f.Address("Server IP", 1573);
  f.Edit("Server Port", 1574, kNumber, "0");
  f.Edit("Username", 1451);
  f.Edit("Password", 1452, kPassword);
  f.Edit("Device ID", 1575, kNumber);
  f.Edit("Listen Port", 1749, kNumber, "1");
  f.Edit("FTP Port", 1013, kNumber, "1");
  f.List("NetBandUp", 1751, "128K|256K|512K|768K|1.5M|10M");
  return f.Done({});
}

DialogTemplate Gateway() {  // type 7
  Form f;
  f.Check("QrvEnable", 261);
  f.Edit("Server Name", 288);
  f.Address("Server IP", 289);
  f.Edit("Server Port", 1623, kNumber);
  f.Edit("User Name", 285);
  f.Edit("Password", 286, kPassword);
  f.Check("Anonymity", 273);
  f.Edit("Local Port", 1753, kNumber);
  f.Edit("Local Rtsp Port", 1012, kNumber);
  f.Edit("Local Ftp Port", 1013, kNumber);
  f.Edit("Device ID", 1008);
  return f.Done({});
}

DialogTemplate SipId() {  // type 8
  Form f;
  f.Address("Server IP", 221);
  f.Edit("Server ID", 2070);
  f.Edit("Device ID", 1008);
  f.Edit("Device Name", 1593);
  f.Edit("SIP Port", 1011, kNumber);
  f.Edit("RTSP Port", 1012, kNumber);
  f.Edit("FTP Port", 1013, kNumber);
  return f.Done({});
}

DialogTemplate FrontDevice() {  // type 9
  Form f;
  f.List("Func Enable", 1580, kNoYes, kDisabled);
  f.Edit("Company ID", 1577, kNumber | kDisabled);
  f.Address("Server IP", 213);
  f.Edit("Server Port", 1574, kNumber);
  f.Edit("FD ID", 1628, kNumber);
  f.Edit("FD Name", 1629);
  f.Edit("FD Password", 1630, kPassword);
  return f.Done({});
}

DialogTemplate DeviceName() {  // type 10
  Form f;
  f.Edit("Server Port", 1747, kNumber);
  f.Address("Server IP", 209);
  f.Edit("Device Name", 1013);
  f.Edit("Username", 202);
  f.Edit("Password", 204, kPassword);
  return f.Done({});
}

DialogTemplate ChannelId() {  // type 11
  Form f;
  f.List("Func Enable", 1582, kNoYes);
  f.List("Alive Enable", 1583, kNoYes);
  f.EditNote("Alive Interval", 1584, kNumber, "Sec.");
  f.Address("CMS IP", 1586);
  f.Edit("CMS Port", 1587, kNumber);
  f.Edit("Reg Psw", 1585, kPassword);
  f.Edit("Device ID", 1588);
  f.Edit("Username", 1451);
  f.Edit("Password", 1452, kPassword);
  f.Gap(4);
  f.List("Channel", id::kChannelIdChannel, "");
  f.List("Enable", id::kChannelIdEnable, kNoYes);
  f.Edit("Channel ID", id::kChannelIdText);
  return f.Done({});
}

DialogTemplate DeviceNumber() {  // type 13
  Form f;
  f.Check("Enable", 1052);
  f.Edit("Server Port", 1747, kNumber);
  f.Address("Server IP", 221);
  f.Edit("Device NO.", 1758, kNumber);
  return f.Done({});
}

DialogTemplate SipSoap() {  // type 26
  Form f(80, 200);
  f.Edit("SIP IP", 1947);
  f.Edit("SIP Port", 1415, kNumber, "1", 0, 60);
  f.Edit("Surrogate", 1006);
  f.Edit("SOAP URL", 1948);
  f.Check("Enable", 1950);
  f.Edit("Reserve", 1949);
  return f.Done({});
}

DialogTemplate AutoUpdate() {  // type 28
  Form f;
  f.Check("Enable", 242);
  f.Edit("Company ID", 1577, kNumber);
  f.Edit("PU ID", 1639);
  f.Edit("Server IP", 1947);
  f.Edit("Server Port", 1574, kNumber);
  f.Check("Auto Update Enable", 289);
  f.Edit("Update Path", 291);
  f.Edit("Update Hour", 292, kNumber);
  f.Edit("Debug  on-off", 293, kNumber);
  f.Edit("Debug IP", 294);
  f.Edit("Debug Port", 295, kNumber);
  f.Edit("RTSP Port", 1012, kNumber);
  return f.Done(AccessButtons(28), kDisabled);
}

DialogTemplate RegisterState() {  // type 29
  Form f;
  f.Check("Enable", 242);
  f.Edit("Server IP", 1947);
  f.Edit("Server Port", 1574, kNumber);
  f.EditNote("Device ID", 288, 0, "Length:18", id::kPuIdLength, {}, 100);
  f.EditNote("Server ID", 290, 0, "Length:6", id::kServerIdLength, {}, 100);
  f.List("Transfer Mode", 275, "UDP|TCP");
  f.List("Play Mode", 279, "UDP|TCP");
  f.EditNote("Phone Number", 465, 0, "For the use of 3G", 0, {}, 100);
  f.Heading("State Code");
  f.Add({id::kStateText, CtrlKind::Static, "", 10, f.Y(), 300, 20, CtrlStyle::NoTranslate});
  f.Gap(20);
  return f.Done(AccessButtons(29));
}

DialogTemplate AudioChannel() {  // type 30
  Form f;
  f.Check("Enable", 1722);
  f.Address("Server IP", 1007);
  f.Edit("Server Port", 1623, kNumber);
  f.Edit("Device ID", 1008, kNumber);
  f.Edit("Username", 1451);
  f.Edit("Password", 1452, kPassword);
  f.EditNote("Interval(s)", 296, kNumber, "0~65535");
  f.Check("Initiative", 299);
  f.Edit("Reserve", 300, kNumber);
  f.Gap(4);
  f.List("Channel", id::kAudioChannel, "");
  f.List("Encode Type", id::kAudioEncode, "");
  f.ListNote("Sample Rate", id::kAudioRate, "8000", "Hz");
  f.List("Sample Bit", id::kAudioBits, "8|16");
  f.ListNote("Bit Rate", id::kAudioBitRate, "4750|5150|5900|6700|7400|7950|10200|12200", "kbps");
  return f.Done({});
}

DialogTemplate ConnectKey() {  // type 32
  Form f(100, 160);
  f.Check("Connect Enable", 1052);
  f.Edit("Connect Server Port", 1747, kNumber);
  f.Edit("Device Listen Port", 309, kNumber);
  f.Address("Connect Server IP", 221);
  f.Edit("Device Connect Key", 308, kPassword);
  f.Edit("Device Address NO.", 306);
  f.Edit("Device Domain", 307);
  return f.Done(AccessButtons(32));
}

DialogTemplate ReportPeriod() {  // type 34
  Form f(100, 160);
  f.Check("Enable", 1052);
  f.Address("Server IP", 221);
  f.Edit("Server Port", 349, kNumber);
  f.Edit("PUID", 350);
  f.Edit("ReportInfoPeriod(S)", 352, kNumber);
  return f.Done(AccessButtons(34));
}

DialogTemplate CenterServer() {  // type 37
  Form f(80, 160);
  f.Check("Enable", 1722);
  f.Edit("Device ID", 1008);
  f.Heading("CenterServer");
  f.Edit("Domain", 380);
  f.Address("IP Address", 385);
  f.Edit("Port", 379, kNumber);
  f.Heading("CenterServer");
  f.Edit("Domain 2", 382);
  f.Address("IP Address 2", 384);
  f.Edit("Port 2", 387, kNumber);
  return f.Done(AccessButtons(37));
}

DialogTemplate GpsReport() {  // type 38
  Form f(100, 90);
  f.Address("IP", 399);
  f.Edit("Port", 1415, kNumber);
  f.Edit("UID", 1759, kNumber);
  f.Check("Enable", 1052);
  f.EditNote("Delay_Time", 532, kNumber, "sec.  0~60", 0, "10");
  f.EditNote("ReportAck", 407, kNumber, "sec.");
  f.EditNote("GPS Upload", 404, kNumber, "sec.");
  f.EditNote("Static GPS Upload", 405, kNumber, "sec.");
  f.EditNote("MessageRenew", 401, kNumber, "sec.");
  f.EditNote("MessageNew", 409, kNumber, "sec.");
  f.EditNote("MessageInterval", 408, kNumber, "sec.");
  f.EditNote("MessgeFache", 410, kNumber, "sec.");
  f.Edit("VideoSwitchChannel", id::kVideoSwitch, kNumber);
  f.Edit("DoorOpenAlarmChannel", id::kDoorOpen, kNumber);
  f.Edit("DoorCloseAlarmChannel", id::kDoorClose, kNumber);
  return f.Done(AccessButtons(38));
}

DialogTemplate Upload() {  // type 39
  Form f;
  f.Check("Enable", 1722);
  f.Edit("Device ID", 419);
  f.Address("CSIP", 1007);
  f.Edit("CS Port", id::kUploadPort, kNumber, "9639");
  f.Edit("Upload Interval", id::kUploadInterval, kNumber, "30");
  return f.Done(AccessButtons(39));
}

DialogTemplate Puid() {  // type 40
  Form f;
  f.Check("Enable", 1722);
  f.Address("Server IP", 221);
  f.Edit("Server Port", 1623, kNumber);
  f.Edit("PUid", 1639);
  f.Edit("Username", 1451);
  f.Edit("Password", 1452, kPassword);
  return f.Done(AccessButtons(40));
}

DialogTemplate InitialServer() {  // type 44
  Form f(90, 180);
  f.Check("Enable", 1052);
  f.Edit("Access PassWord", 440, kPassword);
  f.Edit("Initial ServerIP", 442);
  f.Edit("Initial Port", 441, kNumber);
  f.Edit("Device ID", 1767, kNumber);
  f.Edit("Debug Info", 1768, kNumber);
  f.Edit("Reserve", 1769, kNumber);
  return f.Done({});
}

DialogTemplate MobileId() {  // type 45
  Form f;
  f.Check("Enable", 1722);
  f.List("Connect type", 512, "Long type|Short type");
  f.Edit("MDN", 443);
  f.Edit("IMSI", 446);
  f.Edit("UIM ID", 447);
  f.Edit("ESN", 449);
  f.Edit("PU number", 451);
  return f.Done(AccessButtons(45));
}

}  // namespace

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

DialogTemplate AccessTemplate(int type) {
  switch (type) {
    case 3: return Acs();
    case 5: return NetDns();
    case 6: return Uplink();
    case 7: return Gateway();
    case 8: return SipId();
    case 9: return FrontDevice();
    case 10: return DeviceName();
    case 11: return ChannelId();
    case 13: return DeviceNumber();
    case 26: return SipSoap();
    case 28: return AutoUpdate();
    case 29: return RegisterState();
    case 30: return AudioChannel();
    case 32: return ConnectKey();
    case 34: return ReportPeriod();
    case 37: return CenterServer();
    case 38: return GpsReport();
    case 39: return Upload();
    case 40: return Puid();
    case 44: return InitialServer();
    case 45: return MobileId();
    default: return {};
  }
}

}  // namespace tavix::extrapages::access
