// Registration records: fixed PUID (50), GPS interval (48), camera ID (42), auto register
// (41) and encoder serial (51).
#include <QLineEdit>

#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/PlatformForm.h"
#include "controls/extrapages/pages/RegistrationPages.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/RegistrationLayouts.h"
#include "ui/base/TextConvert.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/RecordFields.h"

namespace tavix::extrapages {

namespace reg = devproto::registration;
using ui::CtrlKind;
using ui::CtrlStyle;
using ui::TextFill;

#define AT(f) offsetof(Rec, f)
#define WIDTH(f) sizeof(Rec::f)

PlatformPageSpec RegistrationBase(const PageType& row, size_t size) {
  PlatformPageSpec spec;
  spec.type = row.type;
  spec.dialogId = row.dialogId;
  spec.className = row.className;
  spec.readSize = size;
  spec.page.name = row.className;
  spec.page.recordSize = size;
  return spec;
}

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
  using Rec = reg::FixedPuidRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.saveId = 402;
  spec.refreshId = 403;
  spec.afterSave = PlatformPageSpec::AfterSave::Stay;
  PlainFailureBox(spec);
  spec.page.makeTemplate = [] {
    return PlatformForm(300, 120)
        .Column(10, 10)
        .Fields({{"MUPAEnable", 1580, CtrlKind::ComboDropList},
                 {"Server_IP", 458, CtrlKind::IpAddress},
                 {"Server_Port", 1415},
                 {"PUID", 1639, CtrlKind::Edit, CtrlStyle::Disabled}})
        .Buttons(402, "Save", 403, "Refresh")
        .Take();
  };
  spec.lists = {{1580, {"Yes", "No"}}};
  spec.clamps = {{1415, 0, 65535, false}};
  ui::RecordFields(spec.page.fields)
      .List(1580, AT(enable), WIDTH(enable), {{1, 0}, 0}, "MUPAEnable")
      .DottedIp(458, AT(server), WIDTH(server), "Server_IP")
      .U32(1415, AT(port), 0, 65535, "Server_Port")
      .Text(1639, AT(puid), WIDTH(puid), WIDTH(puid), TextFill::Zero, "PUID");
  spec.hooks.init = [](CPlatformPage& page) { page.LimitText(1415, 5); };
  return spec;
}

PlatformPageSpec GpsIntervalSpec(const PageType& row) {
  using Rec = reg::GpsIntervalRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.page.makeTemplate = [] {
    return PlatformForm(300, 150)
        .Column(10, 10)
        .Check(507, "Enable")
        .Fields({{"Device ID", 419},
                 {"Server IP", 508, CtrlKind::IpAddress},
                 {"Server Port", 509},
                 {"Register Password", 510, CtrlKind::Edit, CtrlStyle::Password},
                 {"GPS send interval", 513},
                 {"Register State", 511}})
        .Buttons(1, "Save", 2, "Refresh")
        .Take();
  };
  ui::RecordFields(spec.page.fields)
      .Check(507, AT(enable), WIDTH(enable), "Enable")
      .Text(419, AT(deviceId), WIDTH(deviceId), WIDTH(deviceId) - 1, TextFill::Zero, "Device ID")
      .DottedIp(508, AT(server), WIDTH(server), "Server IP")
      .U32(509, AT(port), 0, 65535, "Server Port")
      .Text(510, AT(password), WIDTH(password), WIDTH(password) - 1, TextFill::Zero, "Register Password")
      .U32(513, AT(gpsInterval), 0, 0xFFFFFFFF, "GPS send interval")
      .Text(511, AT(state), WIDTH(state), WIDTH(state) - 1, TextFill::Zero, "Register State");
  return spec;
}

PlatformPageSpec CameraIdSpec(const PageType& row) {
  using Rec = reg::CameraIdRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.saveId = 402;
  spec.refreshId = 403;
  spec.afterSave = PlatformPageSpec::AfterSave::Stay;
  spec.page.makeTemplate = [] {
    return PlatformForm(300, 120)
        .Column(10, 10)
        .Check(438, "Enable")
        .Fields({{"Company ID", 439}, {"Server IP", 1947}, {"Server Port", 1415}, {"Camera ID", 319}})
        .Buttons(402, "SAVE", 403, "Refresh")
        .Take();
  };
  // Bytes 204 to 459 are the device's: they go back as read.
  ui::RecordFields(spec.page.fields)
      .Check(438, AT(enable), WIDTH(enable), "Enable")
      .U32(439, AT(companyId), 0, 0xFFFFFFFF, "Company ID")
      .Text(1947, AT(server), WIDTH(server), WIDTH(server), TextFill::Zero, "Server IP")
      .U32(1415, AT(port), 0, 65535, "Server Port")
      .Text(319, AT(cameraId), WIDTH(cameraId), WIDTH(cameraId), TextFill::Zero, "Camera ID");
  return spec;
}

PlatformPageSpec AutoRegisterSpec(const PageType& row) {
  using Rec = reg::AutoRegisterRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.saveId = 430;
  spec.refreshId = 431;
  spec.page.makeTemplate = [] {
    return PlatformForm(330, 220)
        .Group(0, "Auto Register", 6, 4, 318, 98)
        .Column(14, 16)
        .Check(376, "Enable")
        .Fields({{"Device Name", 1593},
                 {"Server Address", 1007, CtrlKind::IpAddress},
                 {"Sever Port", 1415},
                 {"PUid", 1639}})
        .Group(0, "IPC Property", 6, 106, 318, 84)
        .Column(14, 118)
        .Fields({{"Port", 360},
                 {"Login Password", 1452, CtrlKind::Edit, CtrlStyle::Password},
                 {"HeartBeat(s)", 474},
                 {"Server Name", 469},
                 {"IP Address", 472, CtrlKind::IpAddress}})
        .Buttons(430, "Save", 431, "Refresh")
        .Take();
  };
  // The login password's field holds 16 bytes: the edit takes no more.
  ui::RecordFields(spec.page.fields)
      .Check(376, AT(enable), WIDTH(enable), "Enable")
      .Text(1593, AT(deviceName), WIDTH(deviceName), 64, TextFill::OverPrevious, "Device Name")
      .DottedIp(1007, AT(server), WIDTH(server), "Server Address")
      .U32(1415, AT(serverPort), 1, 65535, "Sever Port")
      .Text(1639, AT(puid), WIDTH(puid), WIDTH(puid), TextFill::OverPrevious, "PUid")
      .U32(360, AT(ipcPort), 1, 65535, "Port")
      .Text(1452, AT(password), WIDTH(password), WIDTH(password), TextFill::OverPrevious, "Login Password")
      .U32(474, AT(heartbeat), 1, 65535, "HeartBeat(s)")
      .Text(469, AT(serverName), WIDTH(serverName), 64, TextFill::OverPrevious, "Server Name")
      .DottedIp(472, AT(ipcAddress), WIDTH(ipcAddress), "IP Address");
  spec.hooks.beforeSave = [](CPlatformPage& page) {
    if (QString::fromStdString(page.GetItemText(1639)).size() == 16) return true;
    ui::ModalMessageBox(&page, page.Tr("Device ID must be 16 characters !"), page.Tr("Tip"), platform::MB_OK);
    if (QWidget* edit = page.GetDlgItem(1639)) edit->setFocus();
    return false;
  };
  return spec;
}

PlatformPageSpec EncoderSerialSpec(const PageType& row) {
  using Rec = reg::EncoderSerialRecord;
  PlatformPageSpec spec = RegistrationBase(row, sizeof(Rec));
  spec.saveId = 402;
  spec.refreshId = 403;
  spec.afterSave = PlatformPageSpec::AfterSave::ReloadNow;
  PlainFailureBox(spec);
  spec.page.makeTemplate = [] {
    return PlatformForm(300, 110)
        .Column(10, 10)
        .Fields({{"Encode Serial", 1560},
                 {"Encode Title", 325},
                 {"User Name", 529},
                 {"Server Psd", 530, CtrlKind::Edit, CtrlStyle::Password}})
        .Buttons(402, "Save", 403, "Refresh")
        .Take();
  };
  spec.digitsOnly = {1560};
  ui::RecordFields(spec.page.fields)
      .Text(1560, AT(serial), WIDTH(serial), 47, TextFill::OverPrevious, "Encode Serial")
      .Text(325, AT(title), WIDTH(title), WIDTH(title), TextFill::OverPrevious, "Encode Title")
      .Text(529, AT(user), WIDTH(user), WIDTH(user), TextFill::OverPrevious, "User Name")
      .Text(530, AT(password), WIDTH(password), WIDTH(password), TextFill::OverPrevious, "Server Psd");
  // The title, user and password take as many whole characters as fit their bytes.
  spec.hooks.command = [](CPlatformPage& page, int id, int code) {
    if (code != ui::CDialogControls::kEditChange) return;
    const size_t limit = id == 325 ? 16 : (id == 529 || id == 530) ? 32 : 0;
    auto* edit = page.Item<QLineEdit>(id);
    if (!limit || !edit) return;
    const std::string text = edit->text().toStdString();
    if (text.size() <= limit) return;
    const QString cut = QString::fromStdString(Utf8TruncateBytes(text, limit));
    edit->setText(cut);
    edit->setCursorPosition(static_cast<int>(cut.size()));
    edit->setFocus();
  };
  return spec;
}

#undef AT
#undef WIDTH

}  // namespace tavix::extrapages
