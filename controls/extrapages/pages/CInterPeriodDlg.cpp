#include "controls/extrapages/pages/CInterPeriodDlg.h"

#include <QShowEvent>
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/configkit/WeekSheet.h"
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/PageTranslate.h"
#include "controls/extrapages/model/LinkageRows.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages {

namespace {

using InterPeriodD = CInterPeriodDlg;
namespace el = devproto::eventlink;

constexpr const char* kDayBoxes[] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat."};
constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr int kTop = 26, kStep = 17;

ui::DialogTemplate PeriodTemplate() {
  using K = ui::CtrlKind;
  ui::DialogTemplate t;
  t.caption = "Period";
  t.cx = 224;
  t.controls.push_back({InterPeriodD::kDefaultTime, K::PushButton, "Default Time", 7, 6, 64, 14});
  t.controls.push_back({InterPeriodD::kCurrentTime, K::PushButton, "Current Time", 77, 6, 64, 14});
  for (int k = 1; k <= 6; ++k) {
    const int y = kTop + kStep * (k - 1);
    t.controls.push_back({InterPeriodD::kLabelBase + k, K::Static, "Period " + std::to_string(k), 7, y + 2, 44, 10});
    t.controls.push_back({InterPeriodD::BeginId(k), K::DateTimePicker, "", 54, y, 56, 13});
    t.controls.push_back({InterPeriodD::kDashBase + k, K::Static, "-", 113, y + 2, 6, 10, ui::CtrlStyle::NoTranslate});
    t.controls.push_back({InterPeriodD::EndId(k), K::DateTimePicker, "", 121, y, 56, 13});
    t.controls.push_back({InterPeriodD::kEnableBase + k, K::CheckBox, "", 184, y + 1, 12, 11});
  }
  const int days = kTop + kStep * 6 + 4;
  t.controls.push_back({0xFFFF, K::GroupBox, "", 4, days, 216, 36});
  t.controls.push_back({InterPeriodD::kAllWeek, K::CheckBox, "All Week", 10, days + 8, 52, 11});
  for (int d = 0; d < 7; ++d) {
    t.controls.push_back({InterPeriodD::kFirstDay + d, K::CheckBox, kDayBoxes[d], 66 + 38 * (d % 4), days + 8 + 13 * (d / 4), 36, 11});
  }
  const int buttons = days + 42;
  t.controls.push_back({platform::IDOK, K::DefPushButton, "OK", 112, buttons, 50, 14});
  t.controls.push_back({platform::IDCANCEL, K::PushButton, "Cancel", 168, buttons, 50, 14});
  t.cy = buttons + 20;
  return t;
}

}  // namespace

CInterPeriodDlg::CInterPeriodDlg(CExtrapagesCtrl* control, QWidget* owner)
    : CTemplateDialog(PeriodTemplate(), owner), control_(control), template_(PeriodTemplate()) {
  setObjectName(QStringLiteral("CInterPeriodDlg"));
  for (int k = 1; k <= 6; ++k) {
    configkit::PreparePicker(*this, BeginId(k));
    configkit::PreparePicker(*this, EndId(k));
  }
  if (control_) TranslatePageWindow(this, control_->Lang(), &template_);
}

std::string CInterPeriodDlg::T(const char* english) const {
  return control_ ? control_->Translate(english) : std::string(english);
}

bool CInterPeriodDlg::SetDay(int day) {
  if (day < 0 || day > 6) return false;
  day_ = day;
  return true;
}

void CInterPeriodDlg::SetSections(el::WeekSchedule* schedule) {
  if (!schedule) return;
  target_ = schedule;
  std::memcpy(&working_, schedule, sizeof working_);
}

bool CInterPeriodDlg::DoModal() { return ui::RunModalDialog(this) == QDialog::Accepted; }

void CInterPeriodDlg::showEvent(QShowEvent* event) {
  CTemplateDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (day_ >= 0 && day_ <= 6) {
    CheckDlgButton(kFirstDay + day_, 1);
    EnableItem(kFirstDay + day_, false);
    setWindowTitle(QString::fromStdString(T(kDayNames[day_])));
  }
  for (int k = 1; k <= 6; ++k) LoadSection(k, true);
}

void CInterPeriodDlg::LoadSection(int k, bool check) {
  if (day_ < 0 || day_ > 6) return;
  el::TimeSection& s = working_.sections[day_][k - 1];
  // The pickers cannot show 24:00:00.
  if (s.beginHour == 24) {
    s.beginHour = 23;
    s.beginMinute = 59;
    s.beginSecond = 59;
  }
  if (s.endHour == 24) {
    s.endHour = 23;
    s.endMinute = 59;
    s.endSecond = 59;
  }
  configkit::SetPickerSeconds(*this, BeginId(k), linkrows::ShownSeconds(s.beginHour, s.beginMinute, s.beginSecond));
  configkit::SetPickerSeconds(*this, EndId(k), linkrows::ShownSeconds(s.endHour, s.endMinute, s.endSecond));
  if (check) CheckDlgButton(kEnableBase + k, s.enable == 1 ? 1 : 0);
}

void CInterPeriodDlg::Confirm() {
  if (day_ < 0 || day_ > 6) return;
  el::WeekSchedule edited = working_;
  for (int k = 1; k <= 6; ++k) {
    const int begin = configkit::PickerSeconds(*this, BeginId(k));
    const int end = configkit::PickerSeconds(*this, EndId(k));
    if (!linkrows::StoreSection(edited.sections[day_][k - 1], begin, end, IsDlgButtonChecked(kEnableBase + k) == 1)) {
      char text[160];
      std::snprintf(text, sizeof text, "%s %d %s", T("Period").c_str(), k, T("TimeSetting Error!").c_str());
      ui::ModalMessageBox(this, text, T("Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
      return;
    }
  }
  for (int d = 0; d < 7; ++d) {
    if (d == day_ || IsDlgButtonChecked(kFirstDay + d) != 1) continue;
    std::memcpy(edited.sections[d], edited.sections[day_], sizeof edited.sections[d]);
  }
  working_ = edited;
  if (target_) std::memcpy(target_, &working_, sizeof working_);
  accept();
}

void CInterPeriodDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  switch (id) {
    case kAllWeek: {
      const int all = IsDlgButtonChecked(kAllWeek);
      for (int d = 0; d < 7; ++d) {
        if (d == day_) continue;
        CheckDlgButton(kFirstDay + d, all);
        EnableItem(kFirstDay + d, all != 1);
      }
      break;
    }
    case kDefaultTime:
      configkit::DefaultTimes(*this, BeginId, EndId);
      break;
    case kCurrentTime:
      for (int k = 1; k <= 6; ++k) LoadSection(k, false);
      break;
    case platform::IDOK:
      Confirm();
      break;
    case platform::IDCANCEL:
      reject();
      break;
    default:
      break;
  }
}

}  // namespace tavix::extrapages
