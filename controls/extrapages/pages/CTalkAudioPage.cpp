/*
 * Lets the user pick one of the talk audio formats a device reports and sends the choice back as
 * text. Load fetches the text, Parse turns it into formats_ and fills the list, and ShowValues
 * shows the figures of the chosen item. The fields formats_, selected_ and read_ carry the result
 * of the last read to OnSave, which rebuilds the text from them.
 */
#include "controls/extrapages/pages/CTalkAudioPage.h"

#include <QComboBox>
#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

namespace {

using TalkAudioP = CTalkAudioPage;

ui::DialogTemplate TalkAudioTemplate() {
  using K = ui::CtrlKind;
  ui::FormBuilder f(260, 120, {2, 10, 12, 11, 160, 18});
  f.Group(TalkAudioP::kFrame, "", 7, 4, 246, 88)
      .Column(18, 18, 74, 110)
      .Field({"Encode Type", TalkAudioP::kEncodeType, K::ComboDropList, 0, TalkAudioP::kEncodeLabel})
      .Field({"Bit Rate", TalkAudioP::kBitRate, K::Edit, 0, TalkAudioP::kBitRateLabel, {}, 80})
      .Unit(TalkAudioP::kKbps, "kbps", 40, 6)
      .Field({"Sample Rate", TalkAudioP::kSampleRate, K::Edit, 0, TalkAudioP::kSampleRateLabel, {}, 80})
      .Unit(TalkAudioP::kHz, "Hz", 40, 6)
      .Field({"Sample Bit", TalkAudioP::kSampleBit, K::Edit, 0, TalkAudioP::kSampleBitLabel, {}, 80})
      .Add(f.Control(K::DefPushButton, TalkAudioP::kSave, "Save", {140, 100, 50, 14}))
      .Add(f.Control(K::PushButton, TalkAudioP::kRefresh, "Refresh", {200, 100, 50, 14}));
  // The device's values are shown, not edited; their labels stay enabled.
  for (int id : {TalkAudioP::kBitRate, TalkAudioP::kSampleRate, TalkAudioP::kSampleBit}) {
    f.AddStyle(id, ui::CtrlStyle::Disabled);
  }
  ui::DialogTemplate t = f.Take();
  t.caption = "Talk Audio";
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
  // A failed read returns before anything is touched, so the formats, the choice and the Save
  // state of an earlier read stay usable.
  if (Control()->GetParm(talk::kFormatCommand, -1, buffer.data(), static_cast<int32_t>(buffer.size())) == 0) return;
  // strnlen stops at the first NUL or at the end of the buffer, so a reply that fills every byte
  // without a NUL is still read within bounds.
  Parse(std::string(buffer.data(), strnlen(buffer.data(), buffer.size())));
  SetChanged(false);
}

void CTalkAudioPage::Parse(const std::string& text) {
  formats_ = talk::Parse(text);
  selected_ = talk::SelectedItem(formats_, selected_);
  // A negative index means the text gave nothing to choose. read_ then blocks OnSave as well as
  // the button.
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
  // An index outside the items, such as the -1 of an empty read, shows default values instead of
  // indexing the vector.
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
    // A negative index is ignored, so selected_ keeps the last real choice for ShowValues and
    // OnSave.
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
  // Only the characters are copied, so the size sent counts no terminating NUL.
  std::vector<char> bytes(text.begin(), text.end());
  // On failure the page stays marked as changed and no save wait starts.
  if (Control()->SaveParm(talk::kFormatCommand, -1, bytes.data(), static_cast<int32_t>(bytes.size())) == 0) return;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
