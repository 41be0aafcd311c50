// Registration records: fixed PUID (50), GPS interval (48), camera ID (42), auto register
// (41) and encoder serial (51).
#include <QLineEdit>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/pages/RegistrationPages.h"
#include "platform/MessageBox.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

// Both macros expect a local alias named Rec in the function that uses them. Offsets and widths
// thus follow the record's struct, and the two names are undefined again at the end of the file.
#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

// The one size fills both readSize and page.recordSize, which must agree because the fields are
// bound by offset into that record. A caller that names only the two button ids keeps the
// WaitAndReload default of SaveRow.
PlatformPageSpec RegistrationBase(const PageType& row, size_t size, SaveRow buttons) {
  PlatformPageSpec spec;
  spec.saveId = buttons.save;
  spec.refreshId = buttons.refresh;
  spec.afterSave = buttons.after;
  spec.type = row.type;
  spec.dialogId = row.dialogId;
  spec.className = row.className;
  spec.readSize = size;
  spec.page.name = row.className;
  spec.page.recordSize = size;
  return spec;
}

// Copies the button ids out of the spec at the time of the call, so RegistrationBase must have set
// them first and a later change to saveId or refreshId would not reach the template. Nothing
// refers back to the spec, which can be returned or moved freely, and the builder can run more
// than once.
std::function<ui::DialogTemplate()> ColumnForm(const PlatformPageSpec& spec, int cx, int cy,
                                                std::vector<ui::FormField> rows, std::string save) {
  return [cx, cy, rows = std::move(rows), save = std::move(save), saveId = spec.saveId, refreshId = spec.refreshId] {
    return ui::FormBuilder(cx, cy).Column(10, 10).Fields(rows).Buttons(saveId, save, refreshId, "Refresh").Take();
  };
}

// Touches only text, caption and icon; saveFailedTranslated stays as it was, unlike in
// PlainFailureBox.
void OwnFailureBox(PlatformPageSpec& spec) {
  spec.saveFailedText = "Operation failed!";
  spec.saveFailedCaption = "Error!";
  spec.saveFailedIcon = platform::MB_ICONINFORMATION;
}

namespace {

// The untranslated "failed" box of the older pages.
void PlainFailureBox(PlatformPageSpec& spec) {
  spec.saveFailedText = "failed";
  spec.saveFailedTranslated = false;
}

}  // namespace

PlatformPageSpec FixedPuidSpec(const PageType& row) {
  namespace c = id::fixedPuid;
  using Rec = reg::FixedPuidRecord;
  // Ids 402 and 403 replace the defaults 1 and 2, and ColumnForm below picks them up from the
  // spec.
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec), {402, 403, PlatformPageSpec::AfterSave::Stay});
  PlainFailureBox(spec);
  // The PUID edit is disabled, so the user cannot type in it, yet it is bound to the record below
  // like the other fields.
  spec.page.makeTemplate = ColumnForm(spec, 300, 120,
      {{"MUPAEnable", c::kMupaEnable, CtrlKind::ComboDropList},
       {"Server_IP", c::kServerIp, CtrlKind::IpAddress},
       {"Server_Port", c::kServerPort},
       {"PUID", c::kPuid, CtrlKind::Edit, CtrlStyle::Disabled}});
  // The order of the entries must match the values {1, 0} in the List binding below: Yes, at index
  // 0, stands for 1 and No, at index 1, for 0.
  spec.lists = {{c::kMupaEnable, {"Yes", "No"}}};
  spec.clamps = {{c::kServerPort, 0, 65535, false}};
  ui::RecordFields(spec.page.fields)
      .List(c::kMupaEnable, AT(enable), WIDTH(enable), {{1, 0}, 0}, "MUPAEnable")
      .DottedIp(c::kServerIp, AT(server), WIDTH(server), "Server_IP")
      .U32(c::kServerPort, AT(port), 0, 65535, "Server_Port")
      .Text(c::kPuid, AT(puid), WIDTH(puid), WIDTH(puid), TextFill::Zero, "PUID");
  // Five characters are enough for 65535 but also admit 99999, so the numeric range on the field
  // is still needed.
  spec.hooks.init = [](CPlatformPage& page) { page.LimitText(c::kServerPort, 5); };
  return spec;
}

PlatformPageSpec GpsIntervalSpec(const PageType& row) {
  namespace c = id::gpsInterval;
  using Rec = reg::GpsIntervalRecord;
  // No SaveRow is given, so Save is 1, Refresh is 2 and a save ends with WaitAndReload.
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.page.makeTemplate = ColumnForm(spec, 300, 150,
      {{"Enable", c::kEnable, CtrlKind::CheckBox},
       {"Device ID", c::kDeviceId},
       {"Server IP", c::kServerIp, CtrlKind::IpAddress},
       {"Server Port", c::kServerPort},
       {"Register Password", c::kRegisterPassword, CtrlKind::Edit, CtrlStyle::Password},
       {"GPS send interval", c::kGpsSendInterval},
       {"Register State", c::kRegisterState}});
  // The text limits are one byte below the field widths, which keeps the last byte of each field
  // free of typed text. The interval may use the full unsigned 32-bit range, while the port stops
  // at 65535.
  ui::RecordFields(spec.page.fields)
      .Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Text(c::kDeviceId, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, TextFill::Zero, "Device ID")
      .DottedIp(c::kServerIp, AT(server), WIDTH(server), "Server IP")
      .U32(c::kServerPort, AT(port), 0, 65535, "Server Port")
      .Text(c::kRegisterPassword, AT(password), WIDTH(password), WIDTH(password) - 1, TextFill::Zero,
            "Register Password")
      .U32(c::kGpsSendInterval, AT(gpsInterval), 0, 0xFFFFFFFF, "GPS send interval")
      .Text(c::kRegisterState, AT(state), WIDTH(state), WIDTH(state) - 1, TextFill::Zero, "Register State");
  return spec;
}

PlatformPageSpec CameraIdSpec(const PageType& row) {
  namespace c = id::cameraId;
  using Rec = reg::CameraIdRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec), {402, 403, PlatformPageSpec::AfterSave::Stay});
  // Server IP is a plain edit on this page, hence the Text binding below instead of DottedIp. The
  // last argument replaces the default Save caption.
  spec.page.makeTemplate = ColumnForm(spec, 300, 120,
      {{"Enable", c::kEnable, CtrlKind::CheckBox},
       {"Company ID", c::kCompanyId},
       {"Server IP", c::kServerIp},
       {"Server Port", c::kServerPort},
       {"Camera ID", c::kCameraId}}, "SAVE");
  // Bytes 204 to 459 are the device's: they go back as read.
  ui::RecordFields(spec.page.fields)
      .Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .U32(c::kCompanyId, AT(companyId), 0, 0xFFFFFFFF, "Company ID")
      .Text(c::kServerIp, AT(server), WIDTH(server), WIDTH(server), TextFill::Zero, "Server IP")
      .U32(c::kServerPort, AT(port), 0, 65535, "Server Port")
      .Text(c::kCameraId, AT(cameraId), WIDTH(cameraId), WIDTH(cameraId), TextFill::Zero, "Camera ID");
  return spec;
}

PlatformPageSpec AutoRegisterSpec(const PageType& row) {
  namespace c = id::autoRegister;
  using Rec = reg::AutoRegisterRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec), {430, 431});
  // This page has two groups, so it builds its own form instead of using ColumnForm. The ids 430
  // and 431 are therefore written twice, here and in the RegistrationBase call, and must stay
  // equal for the buttons to be recognised.
  spec.page.makeTemplate = [] {
    // The first group spans y 4 to 102 and the second 106 to 190, which leaves room for the
    // buttons within the height of 220. Each column starts 12 units below the top of its group: 16
    // for 4, 118 for 106.
    return ui::FormBuilder(330, 220)
        .Group(0, "Auto Register", 6, 4, 318, 98)
        .Column(14, 16)
        .CheckRow(c::kEnable, "Enable")
        .Fields({{"Device Name", c::kDeviceName},
                 {"Server Address", c::kServerAddress, CtrlKind::IpAddress},
                 {"Sever Port", c::kSeverPort},
                 {"PUid", c::kPuid}})
        .Group(0, "IPC Property", 6, 106, 318, 84)
        .Column(14, 118)
        .Fields({{"Port", c::kPort},
                 {"Login Password", c::kLoginPassword, CtrlKind::Edit, CtrlStyle::Password},
                 {"HeartBeat(s)", c::kHeartBeatS},
                 {"Server Name", c::kServerName},
                 {"IP Address", c::kIpAddress, CtrlKind::IpAddress}})
        .Buttons(430, "Save", 431, "Refresh")
        .Take();
  };
  // The login password's field holds 16 bytes: the edit takes no more.
  ui::RecordFields(spec.page.fields)
      .Check(c::kEnable, AT(enable), WIDTH(enable), "Enable")
      .Text(c::kDeviceName, AT(deviceName), WIDTH(deviceName), 64, TextFill::OverPrevious, "Device Name")
      .DottedIp(c::kServerAddress, AT(server), WIDTH(server), "Server Address")
      .U32(c::kSeverPort, AT(serverPort), 1, 65535, "Sever Port")
      .Text(c::kPuid, AT(puid), WIDTH(puid), WIDTH(puid), TextFill::OverPrevious, "PUid")
      .U32(c::kPort, AT(ipcPort), 1, 65535, "Port")
      .Text(c::kLoginPassword, AT(password), WIDTH(password), WIDTH(password), TextFill::OverPrevious, "Login Password")
      .U32(c::kHeartBeatS, AT(heartbeat), 1, 65535, "HeartBeat(s)")
      .Text(c::kServerName, AT(serverName), WIDTH(serverName), 64, TextFill::OverPrevious, "Server Name")
      .DottedIp(c::kIpAddress, AT(ipcAddress), WIDTH(ipcAddress), "IP Address");
  // Returns true to let the save go on; false refuses it after the user has been told why.
  spec.hooks.beforeSave = [](CPlatformPage& page) {
    // The text is converted first because size() on the std::string would count bytes. QString
    // counts UTF-16 units, so a three-byte character such as a Chinese one counts as one. An empty
    // PUID is refused as well.
    if (QString::fromStdString(page.GetItemText(c::kPuid)).size() == 16) return true;
    ui::ModalMessageBox(&page, page.Tr("Device ID must be 16 characters !"), page.Tr("Tip"), platform::MB_OK);
    // Focus moves after the modal box has closed, so the user lands in the field that has to be
    // corrected.
    if (QWidget* edit = page.GetDlgItem(c::kPuid)) edit->setFocus();
    return false;
  };
  return spec;
}

PlatformPageSpec EncoderSerialSpec(const PageType& row) {
  namespace c = id::encoderSerial;
  using Rec = reg::EncoderSerialRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec), {402, 403, PlatformPageSpec::AfterSave::ReloadNow});
  PlainFailureBox(spec);
  spec.page.makeTemplate = ColumnForm(spec, 300, 110,
      {{"Encode Serial", c::kEncodeSerial},
       {"Encode Title", c::kEncodeTitle},
       {"User Name", c::kUserName},
       {"Server Psd", c::kServerPsd, CtrlKind::Edit, CtrlStyle::Password}});
  // Restricts the serial to digits; the other three edits accept any text and are limited by the
  // command hook below.
  spec.digitsOnly = {c::kEncodeSerial};
  // The serial is limited to 47 bytes by a literal, the others to the full width of their record
  // fields.
  ui::RecordFields(spec.page.fields)
      .Text(c::kEncodeSerial, AT(serial), WIDTH(serial), 47, TextFill::OverPrevious, "Encode Serial")
      .Text(c::kEncodeTitle, AT(title), WIDTH(title), WIDTH(title), TextFill::OverPrevious, "Encode Title")
      .Text(c::kUserName, AT(user), WIDTH(user), WIDTH(user), TextFill::OverPrevious, "User Name")
      .Text(c::kServerPsd, AT(password), WIDTH(password), WIDTH(password), TextFill::OverPrevious, "Server Psd");
  // The title, user and password take as many whole characters as fit their bytes.
  spec.hooks.command = [](CPlatformPage& page, int id, int code) {
    // The hook also sees other notifications, and only a change of text can make an edit too long.
    if (code != ui::CDialogControls::kEditChange) return;
    // Zero means no limit here, which is how the serial and every other control drop out. The 16
    // and 32 are literals, not WIDTH values, so a change to the record's title, user or password
    // field has to be repeated here.
    const size_t limit = id == c::kEncodeTitle ? 16 : (id == c::kUserName || id == c::kServerPsd) ? 32 : 0;
    auto* edit = page.Item<QLineEdit>(id);
    if (!limit || !edit) return;
    const std::string text = edit->text().toStdString();
    // Text that fits is left untouched, which keeps the cursor where the user is typing. It also
    // ends any repeat: if setText below raises another edit change, the text is already within the
    // limit and the hook returns.
    if (text.size() <= limit) return;
    // Cutting must not split a character. With a limit of 16, fifteen ASCII letters followed by a
    // three-byte character make 18 bytes, and the cut leaves the fifteen letters.
    const QString cut = QString::fromStdString(Utf8TruncateBytes(text, limit));
    edit->setText(cut);
    // The position counts QString units, not UTF-8 bytes, so it comes from the cut string and not
    // from the limit.
    edit->setCursorPosition(static_cast<int>(cut.size()));
    edit->setFocus();
  };
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace tavix::extrapages
