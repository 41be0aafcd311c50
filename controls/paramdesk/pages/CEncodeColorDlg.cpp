/*
 * Lets the user edit five picture settings in a small modal dialog and hands them back through a
 * borrowed pointer. One table of rows drives the layout, the text limits, the enabling and the
 * field bindings. A caller first passes the record with SetPeriods, then calls DoModal, which asks
 * the device for its colour capabilities, greys what the channel lacks and fills the edits from a
 * private copy. OK validates into a temporary before it touches the copy and the caller's record.
 */
#include "controls/paramdesk/pages/CEncodeColorDlg.h"

#include <cstring>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::paramdesk {

namespace {

constexpr int kPageColour = 13;

struct Row {
  int first, second;
  uint8_t PicturePeriod::*field;
  const char* label;
};
// The order must match supported[] in ShowValues, which is indexed by row: entry 4 there is the
// gain flag.
constexpr Row kEncodeColorRows[] = {
    {CEncodeColorDlg::kBrightness, CEncodeColorDlg::kBrightness2, &PicturePeriod::brightness, "Brightness"},
    {CEncodeColorDlg::kContrast, CEncodeColorDlg::kContrast2, &PicturePeriod::contrast, "Contrast"},
    {CEncodeColorDlg::kSaturation, CEncodeColorDlg::kSaturation2, &PicturePeriod::saturation, "Saturation"},
    {CEncodeColorDlg::kHue, CEncodeColorDlg::kHue2, &PicturePeriod::hue, "Hue"},
    {CEncodeColorDlg::kGain, CEncodeColorDlg::kGain2, &PicturePeriod::gain, "Gain"}};

using Periods = std::array<PicturePeriod, 2>;

// One byte of one period.
template <class T>
ui::FieldAccess<Periods, T> PeriodByte(size_t period, uint8_t PicturePeriod::*field) {
  return {[period, field](const Periods& p) { return static_cast<T>(p[period].*field); },
          [period, field](Periods& p, const T& v) { p[period].*field = static_cast<uint8_t>(v); }};
}

// Row by row, the first period's value before the second's; every value 0..100.
const ui::FieldBindings<Periods>& EncodeColorFields() {
  // Built on the first call and reused, since the bindings hold control ids and member pointers
  // but no dialog.
  static const ui::FieldBindings<Periods> fields = [] {
    ui::FieldBindings<Periods> f;
    for (const Row& row : kEncodeColorRows) {
      f.UInt(row.first, PeriodByte<uint64_t>(0, row.field), 0, 100);
      f.UInt(row.second, PeriodByte<uint64_t>(1, row.field), 0, 100);
    }
    f.Check(CEncodeColorDlg::kGainEnable, PeriodByte<int64_t>(0, &PicturePeriod::gainEnable));
    f.Check(CEncodeColorDlg::kGainEnable2, PeriodByte<int64_t>(1, &PicturePeriod::gainEnable));
    return f;
  }();
  return fields;
}

// Rows start at y 8 and step by 18, so gain lands at 80 and the second gain box at 98. The static
// ids 2100 + y and 2200 + y stay unique because y differs per row.
ui::DialogTemplate ColourTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = c.T("Encode Color");
  t.cx = 200;
  t.cy = 128;
  // Check boxes 12 units high.
  const ui::FormBuilder f([&](const std::string& s) { return c.T(s); }, ui::FormLook{2, 10, 13, 12, 80});
  int y = 8;
  for (const Row& row : kEncodeColorRows) {
    // Gain gets a check box in place of its label, and its range text a fixed id so that the
    // constructor can hide it.
    const bool gain = row.first == CEncodeColorDlg::kGain;
    t.controls.push_back(gain ? f.Check(CEncodeColorDlg::kGainEnable, "Gain", {8, y, 60})
                              : f.Label(2100 + y, row.label, {8, y, 60}));
    t.controls.push_back(f.Edit(row.first, {72, y, 36}, S::Number));
    t.controls.push_back(f.Control(K::Static, gain ? CEncodeColorDlg::kGainRange : 2200 + y, "0~100",
                                   {112, y + 2, 30, 10}, S::NoTranslate));
    t.controls.push_back(f.Edit(row.second, {150, y, 36}, S::Number | S::Hidden));
    y += 18;
  }
  t.controls.push_back(f.Check(CEncodeColorDlg::kGainEnable2, "Gain", {150, y, 40}, S::Hidden));
  for (int id = 287; id <= 290; ++id) t.controls.push_back(f.Control(K::DateTimePicker, id, "", {8, 8, 40, 12}, S::Hidden));
  t.controls.push_back(f.Control(K::DefPushButton, CEncodeColorDlg::kOk, c.T("OK"), {92, 108, 48, 14}));
  t.controls.push_back(f.Control(K::PushButton, CEncodeColorDlg::kCancel, c.T("Cancel"), {144, 108, 48, 14}));
  return t;
}

}  // namespace

// The template is built from context in the base initialiser, which runs before the move into
// context_.
CEncodeColorDlg::CEncodeColorDlg(QWidget* parent, PageContext context)
    : ui::CTemplateDialog(ColourTemplate(context), parent), context_(std::move(context)) {
  for (const Row& row : kEncodeColorRows) {
    // Three digits still allow 999, so OnOk has to check the range.
    LimitText(row.first, 3);
    LimitText(row.second, 3);
  }
  if (context_.manager && context_.manager->IsNveDevice()) {
    for (int id : {kGain, kGainEnable, kGainRange}) ShowItem(id, false);
  }
}

// periods must point at two consecutive entries, as both are copied, and must stay valid until the
// dialog is closed.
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
  // With no read, or a channel outside 0..31, every setting counts as supported; entry 0 is then
  // bound only to have a valid reference. After a read, channel 5 follows entries[5].
  const bool read = got != 0;
  const bool all = !read || channel_ < 0 || channel_ > 31;
  const auto& e = caps.entries[all ? 0 : channel_];
  const bool supported[5] = {all || e.brightnessSupported, all || e.contrastSupported, all || e.saturationSupported,
                             all || e.hueSupported, all || e.gainSupported};
  for (size_t i = 0; i < std::size(kEncodeColorRows); ++i) {
    EnableItem(kEncodeColorRows[i].first, supported[i]);
    EnableItem(kEncodeColorRows[i].second, supported[i]);
  }
  EnableItem(kGainEnable, supported[4]);
  EnableItem(kGainEnable2, supported[4]);
  EncodeColorFields().Show(*this, copy_);
}

bool CEncodeColorDlg::OnOk() {
  // Reading into a temporary keeps copy_ unchanged when a field is refused.
  Periods values = copy_;
  if (const ui::FieldError error = EncodeColorFields().Read(*this, values)) {
    ui::ModalMessageBox(this, context_.T("Please enter an integer between 0 and 100."), windowTitle().toStdString(),
                        platform::MB_OK | platform::MB_ICONEXCLAMATION);
    if (QWidget* edit = GetDlgItem(error.id)) edit->setFocus();
    return false;
  }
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
