/*
 * Edits the camera settings of one channel at a time, out of an array of records read and saved as
 * one block. Load fetches the records and a capability record, which decides what the lists
 * contain and which controls are enabled. ShowChannel puts a record into the controls and
 * StoreChannel takes it back, so the latter must run before current_ moves on and before a save.
 * The exposure list can lose its first item depending on the auto lens, and offsets_ remembers
 * this per channel so that list positions still translate into the stored byte.
 */
#include "controls/extrapages/pages/CCameraPage.h"

#include <QComboBox>
#include <cstring>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"

namespace tavix::extrapages {

namespace {

using CameraP = CCameraPage;

ui::DialogTemplate CameraTemplate() {
  using K = ui::CtrlKind;
  using S = ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "IpcCC";
  t.cx = 300;
  t.cy = 174;
  t.controls = {
      {CameraP::kFrame, K::GroupBox, "", 7, 4, 286, 142},
      {CameraP::kChannelLabel, K::Static, "Channel", 18, 20, 90, 10},
      {CameraP::kChannel, K::ComboDropList, "", 112, 18, 110, 120},
      {CameraP::kExposureLabel, K::Static, "Exposure Mode", 18, 38, 90, 10},
      {CameraP::kExposure, K::ComboDropList, "", 112, 36, 110, 120},
      {CameraP::kBacklightLabel, K::Static, "BackLight", 18, 56, 90, 10},
      {CameraP::kBacklight, K::ComboDropList, "", 112, 54, 110, 100},
      {CameraP::kColorLabel, K::Static, "AutoColor2BW", 18, 74, 90, 10},
      {CameraP::kColor, K::ComboDropList, "", 112, 72, 110, 100},
      {CameraP::kAutoLensLabel, K::Static, "Auto Lens", 18, 92, 90, 10},
      {CameraP::kAutoLens, K::ComboDropList, "", 112, 90, 110, 100},
      {CameraP::kWhiteBalanceLabel, K::Static, "White Balance", 18, 110, 90, 10},
      {CameraP::kWhiteBalance, K::ComboDropList, "", 112, 108, 110, 120},
      {CameraP::kMirror, K::CheckBox, "Mirror", 18, 127, 80, 12},
      {CameraP::kFlip, K::CheckBox, "Flip", 112, 127, 80, 12},
      // The signal format is kept in the record but not offered to the operator.
      {CameraP::kSignalLabel, K::Static, "Signal Format", 18, 128, 90, 10, S::Hidden},
      {CameraP::kSignal, K::ComboDropList, "", 112, 126, 110, 100, S::Hidden},
      {CameraP::kSave, K::DefPushButton, "Save", 180, 154, 50, 14},
      {CameraP::kRefresh, K::PushButton, "Refresh", 240, 154, 50, 14},
  };
  return t;
}

// Items are added in translated form, so later comparisons with an item's text must use the
// translated word too.
void Fill(QComboBox* combo, const std::vector<std::string>& items, const std::function<std::string(const std::string&)>& T) {
  if (!combo) return;
  combo->clear();
  for (const std::string& item : items) combo->addItem(QString::fromStdString(T(item)));
}

}  // namespace

CCameraPage::CCameraPage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(CameraTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CCameraPage"));
  SetSaveButtons(kSave, kRefresh);
  // Picking a channel changes the view and not a setting, so it must not mark the page as changed.
  IgnoreChanges(kChannel);
  // Save stays disabled until Load has succeeded.
  EnableItem(kSave, false);
}

// Without a control the text is returned untranslated.
std::string CCameraPage::T(const std::string& text) const { return Control() ? Control()->Translate(text) : text; }

void CCameraPage::Load() {
  offsets_.fill(0);
  if (!Control()) return;
  const uint8_t* system = Control()->GetSystemRecord();
  channels_ = camera::ChannelCount(system);
  // Without a system record list204_ keeps its former value.
  if (system) list204_ = system[204];
  // The replies go into locals first, so a failed read leaves records_ and capability_ as they
  // were.
  std::vector<uint8_t> records(static_cast<size_t>(channels_) * sizeof(camera::Record), 0);
  camera::Capability capability{};
  // The tests stop at the first failure: with no channels nothing is requested, and the capability
  // is asked for only once the records have arrived.
  const bool ok = !records.empty() &&
                  Control()->GetParm(camera::kCommand, -1, records.data(), static_cast<int32_t>(records.size())) != 0 &&
                  Control()->GetParm(camera::kCapabilityCommand, -1, &capability, sizeof capability) != 0;
  read_ = ok;
  EnableItem(kSave, ok);
  if (!ok) return;
  // Entries past channels_ are zeroed and do not keep data of an earlier read. The copy takes its
  // length from channels_, so that count must not exceed the entries records_ has.
  records_ = {};
  std::memcpy(records_.data(), records.data(), records.size());
  capability_ = capability;
  FillLists();
  SetChanged(false);
}

void CCameraPage::FillLists() {
  const auto tr = [this](const std::string& text) { return T(text); };
  if (auto* list = Item<QComboBox>(kChannel)) {
    list->clear();
    for (int c = 0; c < channels_; ++c) list->addItem(QString::number(c + 1));
  }
  // Set directly and without StoreChannel, because the controls still hold values from before this
  // read.
  current_ = 0;
  Fill(Item<QComboBox>(kBacklight), camera::BacklightItems(capability_.backlightKind), tr);
  Fill(Item<QComboBox>(kColor), camera::ColorItems(), tr);
  Fill(Item<QComboBox>(kAutoLens), camera::AutoLensItems(), tr);
  Fill(Item<QComboBox>(kWhiteBalance), camera::WhiteBalanceItems(capability_.whiteBalanceKind), tr);
  SetItemText(kWhiteBalanceLabel, T(camera::WhiteBalanceLabel(capability_.whiteBalanceKind)));
  SetCurSel(kChannel, 0);
  ShowChannel(0);
}

// Rebuilds the full list. ShowChannel needs this each time, as ApplyAutoLens may have removed the
// first item for the channel shown before.
void CCameraPage::FillExposure() {
  Fill(Item<QComboBox>(kExposure), camera::ExposureItems(capability_.exposureKind, list204_),
       [this](const std::string& text) { return T(text); });
}

void CCameraPage::ShowChannel(int c) {
  const camera::Record& r = records_[static_cast<size_t>(c)];
  const camera::Capability& cap = capability_;
  // A capability of 0 means the control is not offered and gets disabled; the same holds for the
  // five below.
  EnableItem(kExposure, cap.exposureKind != 0);
  EnableItem(kBacklight, cap.backlightKind != 0);
  EnableItem(kColor, cap.colorToBw != 0);
  EnableItem(kWhiteBalance, cap.whiteBalanceKind != 0);
  EnableItem(kMirror, cap.mirror != 0);
  EnableItem(kFlip, cap.flip != 0);
  CPageHelper helper;
  if (auto* signal = Item<QComboBox>(kSignal)) {
    signal->clear();
    for (const auto& [type, name] : camera::SignalFormatItems(cap.signalFormats))
      helper.AddComboItem(signal, -1, T(name), type);
    // A stored format the list does not offer stays unselected, and a save keeps it.
    signal->setCurrentIndex(signal->findData(QVariant::fromValue<qlonglong>(r.signalFormat)));
  }
  const bool lens = r.autoLensPresent != 0;
  ShowItem(kAutoLensLabel, lens);
  ShowItem(kAutoLens, lens);
  // Only 0 and 1 have a list item. A larger stored value leaves the list without a choice, and
  // StoreChannel then keeps the byte.
  SetCurSel(kAutoLens, r.autoLens <= 1 ? r.autoLens : -1);
  // The list is about to be complete again, so position and stored byte are equal until
  // ApplyAutoLens runs.
  offsets_[static_cast<size_t>(c)] = 0;
  FillExposure();
  SetCurSel(kExposure, cap.exposureKind != 0 ? r.exposure : 0);
  SetCurSel(kBacklight, cap.backlightKind != 0 ? r.backlight : 0);
  SetCurSel(kColor, r.colorToBw);
  SetCurSel(kWhiteBalance, cap.whiteBalanceKind != 0 ? r.whiteBalance : 0);
  CheckDlgButton(kMirror, r.mirror ? 1 : 0);
  CheckDlgButton(kFlip, r.flip ? 1 : 0);
  // Has to come after the auto lens and exposure selections, since it reads the first and shifts
  // the second.
  ApplyAutoLens(true);
}

// Takes the controls back into the record of channel c, which must be the channel they show. The
// exposure byte is the list position plus the channel's offset: position 2 in a list without its
// first item is stored as 3.
void CCameraPage::StoreChannel(int c) {
  camera::Record& r = records_[static_cast<size_t>(c)];
  const camera::Capability& cap = capability_;
  // A list the capability does not offer, or one without a choice, keeps the stored byte.
  if (const int exposure = GetCurSel(kExposure); cap.exposureKind != 0 && exposure >= 0)
    r.exposure = static_cast<uint8_t>(offsets_[static_cast<size_t>(c)] + exposure);
  if (const int backlight = GetCurSel(kBacklight); cap.backlightKind != 0 && backlight >= 0)
    r.backlight = static_cast<uint8_t>(backlight);
  if (const int color = GetCurSel(kColor); color >= 0) r.colorToBw = static_cast<uint8_t>(color);
  r.mirror = IsDlgButtonChecked(kMirror) == 1 ? 1 : 0;
  r.flip = IsDlgButtonChecked(kFlip) == 1 ? 1 : 0;
  if (const int lens = GetCurSel(kAutoLens); r.autoLensPresent != 0 && lens >= 0) r.autoLens = static_cast<uint8_t>(lens);
  if (const int wb = GetCurSel(kWhiteBalance); cap.whiteBalanceKind != 0 && wb >= 0)
    r.whiteBalance = static_cast<uint8_t>(wb);
  // The stored byte is the format attached to the item, not its position, because the list holds
  // only the formats the capability names.
  if (auto* signal = Item<QComboBox>(kSignal); signal && signal->currentIndex() >= 0)
    r.signalFormat = static_cast<uint8_t>(signal->currentData().toLongLong());
}

// Adapts the exposure list to the auto lens choice: with choice 0 the list begins with "Auto",
// with choice 1 its first item is taken out and backlight is disabled. keepSelection is true when
// a stored record is being shown and false when the operator changes the lens. With no lens choice
// nothing happens.
void CCameraPage::ApplyAutoLens(bool keepSelection) {
  const camera::Record& r = records_[static_cast<size_t>(current_)];
  if (r.autoLensPresent == 0 || capability_.exposureKind < 2) return;
  auto* exposure = Item<QComboBox>(kExposure);
  if (!exposure) return;
  int& offset = offsets_[static_cast<size_t>(current_)];
  const int lens = GetCurSel(kAutoLens);
  const QString automatic = QString::fromStdString(T("Auto"));
  if (lens == 0) {
    // The item is inserted only if it is not already on top, so a repeated call does not add a
    // second one.
    if (exposure->count() == 0 || exposure->itemText(0) != automatic) {
      exposure->insertItem(0, automatic);
      exposure->setCurrentIndex(0);
    }
    offset = 0;
    EnableItem(kBacklight, capability_.backlightKind != 0);
  } else if (lens == 1 && offset != 1) {
    // The offset test above lets the removal happen once; a second pass would take out a real
    // exposure mode. Example for a shown record: stored exposure 3 is selected at position 3,
    // removing item 0 moves the selection to 2, and with offset 1 it is stored as 3 again.
    const int shown = exposure->currentIndex();
    exposure->removeItem(0);
    offset = 1;
    // If the removed item was the selected one, or the operator has just switched the lens, the
    // new first item is chosen, which stands for byte 1.
    if (!keepSelection || shown <= 0 || exposure->currentIndex() < 0) exposure->setCurrentIndex(0);
    EnableItem(kBacklight, false);
  }
}

void CCameraPage::OnChannelChange() {
  const int selected = GetCurSel(kChannel);
  if (selected < 0) return;
  if (selected != current_) {
    // The controls still show the old channel here, so its values must be stored before current_
    // changes.
    StoreChannel(current_);
    current_ = selected;
  }
  ShowChannel(current_);
}

void CCameraPage::OnCommand(int id, int code) {
  if (code == kSelChange) {
    if (id == kChannel) OnChannelChange();
    if (id == kAutoLens) ApplyAutoLens(false);
    return;
  }
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) Load();
}

void CCameraPage::OnSave() {
  // read_ keeps records that were never properly read from being sent.
  if (!Control() || !read_) return;
  // Earlier channels were stored when the operator left them; only the one on screen is still
  // missing from records_.
  StoreChannel(current_);
  // Sends channels_ records and not the whole array, the same length that Load requested: with 4
  // channels, four times the record size. On failure the page stays marked as changed.
  if (Control()->SaveParm(camera::kCommand, -1, records_.data(),
                          static_cast<int32_t>(static_cast<size_t>(channels_) * sizeof(camera::Record))) == 0)
    return;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
