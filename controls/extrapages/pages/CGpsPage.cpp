/*
 * Displays position reports that arrive through a static callback. The callback passes the raw
 * status to the mailbox of the page's handle without touching a widget, and OnTimer later collects
 * it and fills the fields, so the host's thread and the page meet only in the mailbox. Showing the
 * page subscribes to reports and hiding it unsubscribes, while the callback stays registered from
 * construction to destruction.
 */
#include "controls/extrapages/pages/CGpsPage.h"

#include <QHideEvent>
#include <QShowEvent>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "platform/MessageBox.h"
#include "platform/ObjectHandles.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

namespace {

using GpsP = CGpsPage;

// The keep time, the interval and their buttons are created hidden, yet Subscribe reads both
// edits, so the defaults the constructor puts there are sent unless something changes them.
ui::DialogTemplate GpsTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::FormBuilder f(300, 130, {2, 10, 12, 11, 80, 18});
  f.Column(14, 12, 66, 120, 6)
      .Field({"Time", GpsP::kTime, K::Edit, S::ReadOnly, GpsP::kTimeLabel})
      .Unit(GpsP::kGmtLabel, "GMT", 40, 6)
      .Fields({{"longitude", GpsP::kLongitude, K::Edit, S::ReadOnly, GpsP::kLongitudeLabel},
               {"latitude", GpsP::kLatitude, K::Edit, S::ReadOnly, GpsP::kLatitudeLabel},
               {"Speed", GpsP::kSpeed, K::Edit, S::ReadOnly, GpsP::kSpeedLabel}})
      .Gap(4)
      .Field({"Keep Time", GpsP::kKeepTime, K::Edit, S::Hidden | S::Number, GpsP::kKeepLabel, {}, 60})
      .Add(f.Label(GpsP::kIntervalLabel, "Inter Time", {150, 88, 50}, S::Hidden))
      .Add(f.Edit(GpsP::kInterval, {206, 88, 40}, S::Hidden | S::Number))
      .Add(f.Control(K::PushButton, GpsP::kSet, "Set", {180, 108, 50, 14}, S::Hidden))
      .Add(f.Control(K::PushButton, GpsP::kStop, "Stop", {236, 108, 50, 14}, S::Hidden))
      .Add(f.Control(K::PushButton, GpsP::kSpare, "", {124, 108, 50, 14}, S::Hidden));
  ui::DialogTemplate t = f.Take();
  t.caption = "GPS";
  return t;
}

}  // namespace

CGpsPage::CGpsPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(GpsTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CGpsPage"));
  SetDlgItemInt(kKeepTime, gps::kDefaultKeepTime);
  SetDlgItemInt(kInterval, gps::kDefaultInterval);
  handle_ = platform::ObjectHandle(this);
  // The mailbox has to be open before the callback is registered, since a report may come in as
  // soon as the host knows the callback.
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
  // The user value is pointer-sized but handles have 32 bits, so a value that would not survive
  // the cast is refused, along with zero and negatives.
  if (user <= 0 || user > INT32_MAX) return;
  gps::Deliver(static_cast<int32_t>(user), status.bytes);
}

void CGpsPage::OnTimer() {
  const std::optional<gps::Values> values = gps::Collect(handle_);
  // When the mailbox yields nothing, or values that cannot be shown, the fields keep the last
  // position.
  if (!values || !gps::Showable(*values)) return;
  SetItemText(kLatitude, gps::DmsText(values->latitude, gps::kLatitudeOffset));
  SetItemText(kLongitude, gps::DmsText(values->longitude, gps::kLongitudeOffset));
  SetItemText(kTime, values->time);
  SetItemText(kSpeed, gps::SpeedText(values->speed));
}

void CGpsPage::showEvent(QShowEvent* event) {
  CInterPageDlg::showEvent(event);
  // Spontaneous events come from the window system, for example on restoring a minimised window,
  // and leave the subscription alone.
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
  // A field that does not hold a number falls back to its default, each on its own.
  if (!keepOk) record.keepSeconds = gps::kDefaultKeepTime;
  if (!intervalOk) record.intervalSeconds = gps::kDefaultInterval;
  if (Control()->GetParm(gps::kSubscribeCommand, 1, &record, sizeof record) == 0) {
    ui::ModalMessageBox(this, Control()->Translate("Fail to subscribe GPS"), "", platform::MB_OK);
    return;
  }
  subscribed_ = true;
}

void CGpsPage::Unsubscribe() {
  // Hiding the page after Stop was pressed sends nothing, since the flag is already down.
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
