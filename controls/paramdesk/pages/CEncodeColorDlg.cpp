#include "controls/paramdesk/pages/CEncodeColorDlg.h"

#include <cstring>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

constexpr int kPageColour = 13;

struct Row {
  int first, second;
  size_t field;  // offset in PicturePeriod
  const char* label;
};
constexpr Row kEncodeColorRows[] = {
    {CEncodeColorDlg::kBrightness, CEncodeColorDlg::kBrightness2, offsetof(PicturePeriod, brightness), "Brightness"},
    {CEncodeColorDlg::kContrast, CEncodeColorDlg::kContrast2, offsetof(PicturePeriod, contrast), "Contrast"},
    {CEncodeColorDlg::kSaturation, CEncodeColorDlg::kSaturation2, offsetof(PicturePeriod, saturation), "Saturation"},
    {CEncodeColorDlg::kHue, CEncodeColorDlg::kHue2, offsetof(PicturePeriod, hue), "Hue"},
    {CEncodeColorDlg::kGain, CEncodeColorDlg::kGain2, offsetof(PicturePeriod, gain), "Gain"}};

ui::DialogTemplate ColourTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = c.T("Encode Color");
  t.cx = 200;
  t.cy = 128;
  int y = 8;
  for (const Row& row : kEncodeColorRows) {
    const bool gain = row.first == CEncodeColorDlg::kGain;
    if (gain) {
      t.controls.push_back({CEncodeColorDlg::kGainEnable, K::CheckBox, c.T("Gain"), 8, y, 60, 12});
    } else {
      t.controls.push_back({2100 + y, K::Static, c.T(row.label), 8, y + 2, 60, 10});
    }
    t.controls.push_back({row.first, K::Edit, "", 72, y, 36, 13, S::Number});
    t.controls.push_back(
        {gain ? CEncodeColorDlg::kGainRange : 2200 + y, K::Static, "0~100", 112, y + 2, 30, 10, S::NoTranslate});
    t.controls.push_back({row.second, K::Edit, "", 150, y, 36, 13, S::Number | S::Hidden});
    y += 18;
  }
  t.controls.push_back({CEncodeColorDlg::kGainEnable2, K::CheckBox, c.T("Gain"), 150, y, 40, 12, S::Hidden});
  for (int id = 287; id <= 290; ++id) t.controls.push_back({id, K::DateTimePicker, "", 8, 8, 40, 12, S::Hidden});
  t.controls.push_back({CEncodeColorDlg::kOk, K::DefPushButton, c.T("OK"), 92, 108, 48, 14});
  t.controls.push_back({CEncodeColorDlg::kCancel, K::PushButton, c.T("Cancel"), 144, 108, 48, 14});
  return t;
}

}  // namespace

CEncodeColorDlg::CEncodeColorDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(ColourTemplate(context), parent), context_(std::move(context)) {
  for (const Row& row : kEncodeColorRows) {
    LimitText(row.first, 3);
    LimitText(row.second, 3);
  }
  if (context_.manager && context_.manager->IsNveDevice()) {
    for (int id : {kGain, kGainEnable, kGainRange}) ShowItem(id, false);
  }
}

void CEncodeColorDlg::SetPeriods(PicturePeriod* periods, int channel) {
  channel_ = channel;
  if (!periods) return;
  target_ = periods;
  std::memcpy(copy_.data(), periods, sizeof copy_);
}

int CEncodeColorDlg::DoModal() {
  ShowValues();
  return ui::RunModalDialog(this) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

void CEncodeColorDlg::ShowValues() {
  ColorCapabilityRecord caps{};
  int32_t got = 0;
  if (context_.calls && context_.tasks && context_.runTasks) {
    CParamTaskDlg batch(this, *context_.calls, *context_.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kPageColour, &got,
                  std::span<uint8_t>(reinterpret_cast<uint8_t*>(&caps), sizeof caps), -1);
    context_.runTasks(batch);
  }
  const bool read = got != 0;
  const bool all = !read || channel_ < 0 || channel_ > 31;
  const auto& e = caps.entries[all ? 0 : channel_];
  const bool supported[5] = {all || e.brightnessSupported, all || e.contrastSupported, all || e.saturationSupported,
                             all || e.hueSupported, all || e.gainSupported};
  for (size_t i = 0; i < std::size(kEncodeColorRows); ++i) {
    EnableItem(kEncodeColorRows[i].first, supported[i]);
    EnableItem(kEncodeColorRows[i].second, supported[i]);
    for (int p = 0; p < 2; ++p) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(&copy_[static_cast<size_t>(p)]);
      SetDlgItemInt(p == 0 ? kEncodeColorRows[i].first : kEncodeColorRows[i].second, bytes[kEncodeColorRows[i].field],
                    false);
    }
  }
  EnableItem(kGainEnable, supported[4]);
  EnableItem(kGainEnable2, supported[4]);
  CheckDlgButton(kGainEnable, copy_[0].gainEnable ? 1 : 0);
  CheckDlgButton(kGainEnable2, copy_[1].gainEnable ? 1 : 0);
}

bool CEncodeColorDlg::OnOk() {
  std::array<PicturePeriod, 2> values = copy_;
  for (const Row& row : kEncodeColorRows) {
    for (int p = 0; p < 2; ++p) {
      const int id = p == 0 ? row.first : row.second;
      bool ok = false;
      const int value = GetDlgItemInt(id, &ok, false);
      if (!ok || value < 0 || value > 100) {
        ui::ModalMessageBox(this, context_.T("Please enter an integer between 0 and 100."), windowTitle().toStdString(),
                            platform::MB_OK | platform::MB_ICONEXCLAMATION);
        if (QWidget* edit = GetDlgItem(id)) edit->setFocus();
        return false;
      }
      reinterpret_cast<uint8_t*>(&values[static_cast<size_t>(p)])[row.field] = static_cast<uint8_t>(value);
    }
  }
  values[0].gainEnable = IsDlgButtonChecked(kGainEnable) == 1 ? 1 : 0;
  values[1].gainEnable = IsDlgButtonChecked(kGainEnable2) == 1 ? 1 : 0;
  copy_ = values;
  if (target_) std::memcpy(target_, copy_.data(), sizeof copy_);
  accept();
  return true;
}

void CEncodeColorDlg::OnCommand(int id, int code) {
  if (code != kClicked) return;
  if (id == kOk) OnOk();
  if (id == kCancel) reject();
}

}  // namespace tavix::paramdesk
