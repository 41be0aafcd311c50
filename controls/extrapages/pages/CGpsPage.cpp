#include "controls/extrapages/pages/CGpsPage.h"

#include <QHideEvent>
#include <QShowEvent>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "platform/MessageBox.h"
#include "platform/ObjectHandles.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using GpsP = CGpsPage;

ui::DialogTemplate GpsTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "GPS";
  t.cx = 300;
  t.cy = 130;
  t.controls = {
      {GpsP::kTimeLabel, K::Static, "Time", 14, 14, 60, 10},
      {GpsP::kTime, K::Edit, "", 80, 12, 120, 12, S::ReadOnly},
      {GpsP::kGmtLabel, K::Static, "GMT", 206, 14, 40, 10},
      {GpsP::kLongitudeLabel, K::Static, "longitude", 14, 32, 60, 10},
      {GpsP::kLongitude, K::Edit, "", 80, 30, 120, 12, S::ReadOnly},
      {GpsP::kLatitudeLabel, K::Static, "latitude", 14, 50, 60, 10},
      {GpsP::kLatitude, K::Edit, "", 80, 48, 120, 12, S::ReadOnly},
      {GpsP::kSpeedLabel, K::Static, "Speed", 14, 68, 60, 10},
      {GpsP::kSpeed, K::Edit, "", 80, 66, 120, 12, S::ReadOnly},
      {GpsP::kKeepLabel, K::Static, "Keep Time", 14, 90, 60, 10, S::Hidden},
      {GpsP::kKeepTime, K::Edit, "", 80, 88, 60, 12, S::Hidden | S::Number},
      {GpsP::kIntervalLabel, K::Static, "Inter Time", 150, 90, 50, 10, S::Hidden},
      {GpsP::kInterval, K::Edit, "", 206, 88, 40, 12, S::Hidden | S::Number},
      {GpsP::kSet, K::PushButton, "Set", 180, 108, 50, 14, S::Hidden},
      {GpsP::kStop, K::PushButton, "Stop", 236, 108, 50, 14, S::Hidden},
      {GpsP::kSpare, K::PushButton, "", 124, 108, 50, 14, S::Hidden},
  };
  return t;
}

}  // namespace

CGpsPage::CGpsPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(GpsTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CGpsPage"));
  SetDlgItemInt(kKeepTime, gps::kDefaultKeepTime);
  SetDlgItemInt(kInterval, gps::kDefaultInterval);
  handle_ = platform::ObjectHandle(this);
  gps::OpenMailbox(handle_);
  if (Control()) {
    CallbackRecord record{&CGpsPage::OnGpsData, handle_};
    Control()->GetParm(gps::kRegisterCommand, -1, &record, sizeof record);
  }
  timer_.setInterval(kTickMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
  timer_.start();
}

CGpsPage::~CGpsPage() {
  timer_.stop();
  gps::CloseMailbox(handle_);
  // The host stops calling: the queue may be closed already, so the call goes at once.
  if (Control()) {
    CallbackRecord none{};
    Control()->GetParmNow(gps::kRegisterCommand, -1, &none, sizeof none);
  }
}

void CGpsPage::OnGpsData(int32_t /*login*/, Status status, intptr_t user) {
  if (user <= 0 || user > INT32_MAX) return;
  gps::Deliver(static_cast<int32_t>(user), status.bytes);
}

void CGpsPage::OnTimer() {
  const std::optional<gps::Values> values = gps::Collect(handle_);
  if (!values || !gps::Showable(*values)) return;
  SetItemText(kLatitude, gps::DmsText(values->latitude, gps::kLatitudeOffset));
  SetItemText(kLongitude, gps::DmsText(values->longitude, gps::kLongitudeOffset));
  SetItemText(kTime, values->time);
  SetItemText(kSpeed, gps::SpeedText(values->speed));
}

void CGpsPage::showEvent(QShowEvent* event) {
  CInterPageDlg::showEvent(event);
  if (!event->spontaneous()) Subscribe();
}

void CGpsPage::hideEvent(QHideEvent* event) {
  CInterPageDlg::hideEvent(event);
  if (!event->spontaneous()) Unsubscribe();
}

void CGpsPage::Subscribe() {
  if (!Control()) return;
  bool keepOk = false, intervalOk = false;
  ReportRecord record;
  record.keepSeconds = GetDlgItemInt(kKeepTime, &keepOk);
  record.intervalSeconds = GetDlgItemInt(kInterval, &intervalOk);
  if (!keepOk) record.keepSeconds = gps::kDefaultKeepTime;
  if (!intervalOk) record.intervalSeconds = gps::kDefaultInterval;
  if (Control()->GetParm(gps::kSubscribeCommand, 1, &record, sizeof record) == 0) {
    ui::ModalMessageBox(this, Control()->Translate("Fail to subscribe GPS"), "", platform::MB_OK);
    return;
  }
  subscribed_ = true;
}

void CGpsPage::Unsubscribe() {
  if (!subscribed_ || !Control()) return;
  // The host's row takes a record on channel 0 too; its times do not count.
  ReportRecord none;
  Control()->GetParm(gps::kSubscribeCommand, 0, &none, sizeof none);
  subscribed_ = false;
}

void CGpsPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kSet) Subscribe();
  if (id == kStop) Unsubscribe();
}

}  // namespace tavix::extrapages
