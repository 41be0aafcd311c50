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

DialogTemplate AcsTemplate() {  // type 3
  namespace c = id::acs;
  Form f(64, 86);
  f.Check("Enable", c::kEnable);
  f.Address("Reg IP", c::kRegIp);
  f.Edit("Reg Port", c::kRegPort, kNumber);
  f.Edit("Username", c::kUsername);
  f.Edit("Password", c::kPassword, kPassword);
  f.Edit("PU ID", c::kPuId);
  f.List("Monitor", c::kMonitor, "TCP|UDP", CtrlStyle::NoTranslate);
  f.List("Playback", c::kPlayback, "TCP|UDP", CtrlStyle::NoTranslate);
  f.Edit("MDN", id::kMdn, 0, {}, id::kMdnLabel);
  f.Edit("IMSI", id::kImsi, 0, {}, id::kImsiLabel);
  f.Edit("UIM ID", id::kUim, 0, {}, id::kUimLabel);
  f.Edit("ESN", id::kEsn, 0, {}, id::kEsnLabel);
  f.NextColumn(64, 86);
  f.Check("ACS Enable", c::kAcsEnable);
  f.Edit("Time Zone", c::kTimeZone, kNumber);
  f.Address("Tr IP", c::kTrIp);
  f.Edit("Tr Port", c::kTrPort, kNumber);
  f.Edit("Local Port", c::kLocalPort, kNumber);
  f.Edit("ACS URL", c::kAcsUrl);
  f.Edit("ACS User", c::kAcsUser);
  f.Edit("ACS Psw", c::kAcsPsw, kPassword);
  f.Edit("Local User", c::kLocalUser);
  f.Edit("Local Psw", c::kLocalPsw, kPassword);
  return f.Done({});
}

DialogTemplate NetDnsTemplate() {  // type 5
  namespace c = id::netDns;
  Form f;
  f.List("Func Enable", c::kFuncEnable, kNoYes, kDisabled);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Address("Server IP", c::kServerIp);
  f.List("Net Enable", c::kNetEnable, kNoYes);
  f.Edit("Net Port", c::kNetPort, kNumber);
  f.Address("Net IP", c::kNetIp);
  f.List("DNS Enable", c::kDnsEnable, kNoYes);
  f.Edit("DNS Port", c::kDnsPort, kNumber);
  f.Address("DNS IP", c::kDnsIp);
  f.Edit("PU ID", c::kPuId, kNumber);
  f.Edit("Password", c::kPassword, kPassword);
  f.List("Nat Enable", c::kNatEnable, kNoYes);
  return f.Done({});
}

DialogTemplate UplinkTemplate() {  // type 6
  namespace c = id::uplink;
  Form f;
  f.List("Func Enable", c::kFuncEnable, "NO|YES");
  f.Edit("Max Connect", c::kMaxConnect, kNumber, "1");
  f.Address("Server IP", c::kServerIp);
  f.Edit("Server Port", c::kServerPort, kNumber, "0");
  f.Edit("Username", c::kUsername);
  f.Edit("Password", c::kPassword, kPassword);
  f.Edit("Device ID", c::kDeviceId, kNumber);
  f.Edit("Listen Port", c::kListenPort, kNumber, "1");
  f.Edit("FTP Port", c::kFtpPort, kNumber, "1");
  f.List("NetBandUp", c::kNetBandUp, "128K|256K|512K|768K|1.5M|10M");
  return f.Done({});
}

DialogTemplate GatewayTemplate() {  // type 7
  namespace c = id::gateway;
  Form f;
  f.Check("QrvEnable", c::kQrvEnable);
  f.Edit("Server Name", c::kServerName);
  f.Address("Server IP", c::kServerIp);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Edit("User Name", c::kUserName);
  f.Edit("Password", c::kPassword, kPassword);
  f.Check("Anonymity", c::kAnonymity);
  f.Edit("Local Port", c::kLocalPort, kNumber);
  f.Edit("Local Rtsp Port", c::kLocalRtspPort, kNumber);
  f.Edit("Local Ftp Port", c::kLocalFtpPort, kNumber);
  f.Edit("Device ID", c::kDeviceId);
  return f.Done({});
}

DialogTemplate SipIdTemplate() {  // type 8
  namespace c = id::sipId;
  Form f;
  f.Address("Server IP", c::kServerIp);
  f.Edit("Server ID", c::kServerId);
  f.Edit("Device ID", c::kDeviceId);
  f.Edit("Device Name", c::kDeviceName);
  f.Edit("SIP Port", c::kSipPort, kNumber);
  f.Edit("RTSP Port", c::kRtspPort, kNumber);
  f.Edit("FTP Port", c::kFtpPort, kNumber);
  return f.Done({});
}

DialogTemplate FrontDeviceTemplate() {  // type 9
  namespace c = id::frontDevice;
  Form f;
  f.List("Func Enable", c::kFuncEnable, kNoYes, kDisabled);
  f.Edit("Company ID", c::kCompanyId, kNumber | kDisabled);
  f.Address("Server IP", c::kServerIp);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Edit("FD ID", c::kFdId, kNumber);
  f.Edit("FD Name", c::kFdName);
  f.Edit("FD Password", c::kFdPassword, kPassword);
  return f.Done({});
}

DialogTemplate DeviceNameTemplate() {  // type 10
  namespace c = id::deviceName;
  Form f;
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Address("Server IP", c::kServerIp);
  f.Edit("Device Name", c::kDeviceName);
  f.Edit("Username", c::kUsername);
  f.Edit("Password", c::kPassword, kPassword);
  return f.Done({});
}

DialogTemplate ChannelIdTemplate() {  // type 11
  namespace c = id::channelId;
  Form f;
  f.List("Func Enable", c::kFuncEnable, kNoYes);
  f.List("Alive Enable", c::kAliveEnable, kNoYes);
  f.EditNote("Alive Interval", c::kAliveInterval, kNumber, "Sec.");
  f.Address("CMS IP", c::kCmsIp);
  f.Edit("CMS Port", c::kCmsPort, kNumber);
  f.Edit("Reg Psw", c::kRegPsw, kPassword);
  f.Edit("Device ID", c::kDeviceId);
  f.Edit("Username", c::kUsername);
  f.Edit("Password", c::kPassword, kPassword);
  f.Gap(4);
  f.List("Channel", id::kChannelIdChannel, "");
  f.List("Enable", id::kChannelIdEnable, kNoYes);
  f.Edit("Channel ID", id::kChannelIdText);
  return f.Done({});
}

DialogTemplate DeviceNumberTemplate() {  // type 13
  namespace c = id::deviceNumber;
  Form f;
  f.Check("Enable", c::kEnable);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Address("Server IP", c::kServerIp);
  f.Edit("Device NO.", c::kDeviceNo, kNumber);
  return f.Done({});
}

DialogTemplate SipSoapTemplate() {  // type 26
  namespace c = id::sipSoap;
  Form f(80, 200);
  f.Edit("SIP IP", c::kSipIp);
  f.Edit("SIP Port", c::kSipPort, kNumber, "1", 0, 60);
  f.Edit("Surrogate", c::kSurrogate);
  f.Edit("SOAP URL", c::kSoapUrl);
  f.Check("Enable", c::kEnable);
  f.Edit("Reserve", c::kReserve);
  return f.Done({});
}

DialogTemplate AutoUpdateTemplate() {  // type 28
  namespace c = id::autoUpdate;
  Form f;
  f.Check("Enable", c::kEnable);
  f.Edit("Company ID", c::kCompanyId, kNumber);
  f.Edit("PU ID", c::kPuId);
  f.Edit("Server IP", c::kServerIp);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Check("Auto Update Enable", c::kAutoUpdateEnable);
  f.Edit("Update Path", c::kUpdatePath);
  f.Edit("Update Hour", c::kUpdateHour, kNumber);
  f.Edit("Debug  on-off", c::kDebugOnOff, kNumber);
  f.Edit("Debug IP", c::kDebugIp);
  f.Edit("Debug Port", c::kDebugPort, kNumber);
  f.Edit("RTSP Port", c::kRtspPort, kNumber);
  return f.Done(AccessButtons(28), kDisabled);
}

DialogTemplate RegisterStateTemplate() {  // type 29
  namespace c = id::registerState;
  Form f;
  f.Check("Enable", c::kEnable);
  f.Edit("Server IP", c::kServerIp);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.EditNote("Device ID", c::kDeviceId, 0, "Length:18", id::kPuIdLength, {}, 100);
  f.EditNote("Server ID", c::kServerId, 0, "Length:6", id::kServerIdLength, {}, 100);
  f.List("Transfer Mode", c::kTransferMode, "UDP|TCP");
  f.List("Play Mode", c::kPlayMode, "UDP|TCP");
  f.EditNote("Phone Number", c::kPhoneNumber, 0, "For the use of 3G", 0, {}, 100);
  f.Heading("State Code");
  f.Add({id::kStateText, CtrlKind::Static, "", 10, f.Y(), 300, 20, CtrlStyle::NoTranslate});
  f.Gap(20);
  return f.Done(AccessButtons(29));
}

DialogTemplate AudioChannelTemplate() {  // type 30
  namespace c = id::audioChannel;
  Form f;
  f.Check("Enable", c::kEnable);
  f.Address("Server IP", c::kServerIp);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Edit("Device ID", c::kDeviceId, kNumber);
  f.Edit("Username", c::kUsername);
  f.Edit("Password", c::kPassword, kPassword);
  f.EditNote("Interval(s)", c::kIntervalS, kNumber, "0~65535");
  f.Check("Initiative", c::kInitiative);
  f.Edit("Reserve", c::kReserve, kNumber);
  f.Gap(4);
  f.List("Channel", id::kAudioChannel, "");
  f.List("Encode Type", id::kAudioEncode, "");
  f.ListNote("Sample Rate", id::kAudioRate, "8000", "Hz");
  f.List("Sample Bit", id::kAudioBits, "8|16");
  f.ListNote("Bit Rate", id::kAudioBitRate, "4750|5150|5900|6700|7400|7950|10200|12200", "kbps");
  return f.Done({});
}

DialogTemplate ConnectKeyTemplate() {  // type 32
  namespace c = id::connectKey;
  Form f(100, 160);
  f.Check("Connect Enable", c::kConnectEnable);
  f.Edit("Connect Server Port", c::kConnectServerPort, kNumber);
  f.Edit("Device Listen Port", c::kDeviceListenPort, kNumber);
  f.Address("Connect Server IP", c::kConnectServerIp);
  f.Edit("Device Connect Key", c::kDeviceConnectKey, kPassword);
  f.Edit("Device Address NO.", c::kDeviceAddressNo);
  f.Edit("Device Domain", c::kDeviceDomain);
  return f.Done(AccessButtons(32));
}

DialogTemplate ReportPeriodTemplate() {  // type 34
  namespace c = id::reportPeriod;
  Form f(100, 160);
  f.Check("Enable", c::kEnable);
  f.Address("Server IP", c::kServerIp);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Edit("PUID", c::kPuid);
  f.Edit("ReportInfoPeriod(S)", c::kReportInfoPeriodS, kNumber);
  return f.Done(AccessButtons(34));
}

DialogTemplate CenterServerTemplate() {  // type 37
  namespace c = id::centerServer;
  Form f(80, 160);
  f.Check("Enable", c::kEnable);
  f.Edit("Device ID", c::kDeviceId);
  f.Heading("CenterServer");
  f.Edit("Domain", c::kDomain);
  f.Address("IP Address", c::kIpAddress);
  f.Edit("Port", c::kPort, kNumber);
  f.Heading("CenterServer");
  f.Edit("Domain 2", c::kDomain2);
  f.Address("IP Address 2", c::kIpAddress2);
  f.Edit("Port 2", c::kPort2, kNumber);
  return f.Done(AccessButtons(37));
}

DialogTemplate GpsReportTemplate() {  // type 38
  namespace c = id::gpsReport;
  Form f(100, 90);
  f.Address("IP", c::kIp);
  f.Edit("Port", c::kPort, kNumber);
  f.Edit("UID", c::kUid, kNumber);
  f.Check("Enable", c::kEnable);
  f.EditNote("Delay_Time", c::kDelayTime, kNumber, "sec.  0~60", 0, "10");
  f.EditNote("ReportAck", c::kReportAck, kNumber, "sec.");
  f.EditNote("GPS Upload", c::kGpsUpload, kNumber, "sec.");
  f.EditNote("Static GPS Upload", c::kStaticGpsUpload, kNumber, "sec.");
  f.EditNote("MessageRenew", c::kMessageRenew, kNumber, "sec.");
  f.EditNote("MessageNew", c::kMessageNew, kNumber, "sec.");
  f.EditNote("MessageInterval", c::kMessageInterval, kNumber, "sec.");
  f.EditNote("MessgeFache", c::kMessgeFache, kNumber, "sec.");
  f.Edit("VideoSwitchChannel", id::kVideoSwitch, kNumber);
  f.Edit("DoorOpenAlarmChannel", id::kDoorOpen, kNumber);
  f.Edit("DoorCloseAlarmChannel", id::kDoorClose, kNumber);
  return f.Done(AccessButtons(38));
}

DialogTemplate UploadTemplate() {  // type 39
  namespace c = id::upload;
  Form f;
  f.Check("Enable", c::kEnable);
  f.Edit("Device ID", c::kDeviceId);
  f.Address("CSIP", c::kCsIp);
  f.Edit("CS Port", c::kCsPort, kNumber, "9639");
  f.Edit("Upload Interval", c::kUploadInterval, kNumber, "30");
  return f.Done(AccessButtons(39));
}

DialogTemplate PuidTemplate() {  // type 40
  namespace c = id::puid;
  Form f;
  f.Check("Enable", c::kEnable);
  f.Address("Server IP", c::kServerIp);
  f.Edit("Server Port", c::kServerPort, kNumber);
  f.Edit("PUid", c::kPuid);
  f.Edit("Username", c::kUsername);
  f.Edit("Password", c::kPassword, kPassword);
  return f.Done(AccessButtons(40));
}

DialogTemplate InitialServerTemplate() {  // type 44
  namespace c = id::initialServer;
  Form f(90, 180);
  f.Check("Enable", c::kEnable);
  f.Edit("Access PassWord", c::kAccessPassword, kPassword);
  f.Edit("Initial ServerIP", c::kInitialServerIp);
  f.Edit("Initial Port", c::kInitialPort, kNumber);
  f.Edit("Device ID", c::kDeviceId, kNumber);
  f.Edit("Debug Info", c::kDebugInfo, kNumber);
  f.Edit("Reserve", c::kReserve, kNumber);
  return f.Done({});
}

DialogTemplate MobileIdTemplate() {  // type 45
  namespace c = id::mobileId;
  Form f;
  f.Check("Enable", c::kEnable);
  f.List("Connect type", c::kConnectType, "Long type|Short type");
  f.Edit("MDN", c::kMdn);
  f.Edit("IMSI", c::kImsi);
  f.Edit("UIM ID", c::kUimId);
  f.Edit("ESN", c::kEsn);
  f.Edit("PU number", c::kPuNumber);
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
