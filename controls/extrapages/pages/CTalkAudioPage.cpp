#include "controls/extrapages/pages/CTalkAudioPage.h"

#include <QComboBox>
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"

namespace tavix::extrapages {

namespace {

using TalkAudioP = CTalkAudioPage;

ui::DialogTemplate TalkAudioTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Talk Audio";
  t.cx = 260;
  t.cy = 120;
  t.controls = {
      {TalkAudioP::kFrame, K::GroupBox, "", 7, 4, 246, 88},
      {TalkAudioP::kEncodeLabel, K::Static, "Encode Type", 18, 20, 70, 10},
      {TalkAudioP::kEncodeType, K::ComboDropList, "", 92, 18, 110, 160},
      {TalkAudioP::kBitRateLabel, K::Static, "Bit Rate", 18, 38, 70, 10},
      {TalkAudioP::kBitRate, K::Edit, "", 92, 36, 80, 12, S::Disabled},
      {TalkAudioP::kKbps, K::Static, "kbps", 178, 38, 40, 10},
      {TalkAudioP::kSampleRateLabel, K::Static, "Sample Rate", 18, 56, 70, 10},
      {TalkAudioP::kSampleRate, K::Edit, "", 92, 54, 80, 12, S::Disabled},
      {TalkAudioP::kHz, K::Static, "Hz", 178, 56, 40, 10},
      {TalkAudioP::kSampleBitLabel, K::Static, "Sample Bit", 18, 74, 70, 10},
      {TalkAudioP::kSampleBit, K::Edit, "", 92, 72, 80, 12, S::Disabled},
      {TalkAudioP::kSave, K::DefPushButton, "Save", 140, 100, 50, 14},
      {TalkAudioP::kRefresh, K::PushButton, "Refresh", 200, 100, 50, 14},
  };
  return t;
}

}  // namespace

CTalkAudioPage::CTalkAudioPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(TalkAudioTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CTalkAudioPage"));
  SetSaveButtons(kSave, kRefresh);
  // Nothing to send before a read gave the items.
  EnableItem(kSave, false);
}

void CTalkAudioPage::Load() {
  if (!Control()) return;
  std::vector<char> buffer(talk::kFormatReadSize, 0);
  if (Control()->GetParm(talk::kFormatCommand, -1, buffer.data(), static_cast<int32_t>(buffer.size())) == 0) return;
  Parse(std::string(buffer.data(), strnlen(buffer.data(), buffer.size())));
  SetChanged(false);
}

void CTalkAudioPage::Parse(const std::string& text) {
  formats_ = talk::Parse(text);
  selected_ = talk::SelectedItem(formats_, selected_);
  read_ = selected_ >= 0;
  EnableItem(kSave, read_);
  if (auto* list = Item<QComboBox>(kEncodeType)) {
    list->clear();
    const size_t listed = std::min<size_t>(formats_.codes.size(), talk::kMaxListed);
    for (size_t i = 0; i < listed; ++i) list->addItem(QString::fromStdString(talk::CodeName(formats_.codes[i])));
  }
  SetCurSel(kEncodeType, selected_);
  ShowValues(selected_);
}

void CTalkAudioPage::ShowValues(int i) {
  const talk::ItemValues values =
      i >= 0 && static_cast<size_t>(i) < formats_.items.size() ? talk::ValuesOf(formats_.items[static_cast<size_t>(i)])
                                                               : talk::ItemValues{};
  SetItemText(kBitRate, values.bitRate);
  SetItemText(kSampleRate, values.sampleRate);
  SetItemText(kSampleBit, values.sampleBits);
}

void CTalkAudioPage::OnCommand(int id, int code) {
  if (id == kEncodeType && code == kSelChange) {
    const int selected = GetCurSel(kEncodeType);
    if (selected >= 0) selected_ = selected;
    ShowValues(selected_);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) Load();
}

void CTalkAudioPage::OnSave() {
  if (!Control() || !read_) return;
  const std::string text = talk::BuildText(formats_, selected_);
  std::vector<char> bytes(text.begin(), text.end());
  if (Control()->SaveParm(talk::kFormatCommand, -1, bytes.data(), static_cast<int32_t>(bytes.size())) == 0) return;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
