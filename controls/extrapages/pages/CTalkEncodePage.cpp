/*
 * Shows the talk encodings a device offers, selects the stored one and, for AMR only, shows a
 * second list with its bit rates. Load reads the offered list and the stored record, fills the
 * first list and then lets OnEncodeChange set up the second. OnSave builds a new record from both
 * lists, and record_ takes it over only after the device has accepted it.
 */
#include "controls/extrapages/pages/CTalkEncodePage.h"

#include <QComboBox>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPageHelper.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages {

namespace {

using TalkEncodeP = CTalkEncodePage;

ui::DialogTemplate TalkEncodeTemplate() {
  using K = ui::CtrlKind;
  ui::FormBuilder f(260, 84, {2, 10, 12, 11, 120, 18});
  f.Group(TalkEncodeP::kFrame, "", 7, 4, 246, 52)
      .Column(18, 18, 74, 110)
      .Fields({{"Talk Encode", TalkEncodeP::kTalkEncode, K::ComboDropList, 0, TalkEncodeP::kEncodeLabel},
               {"BitRate", TalkEncodeP::kAmr, K::ComboDropList, 0, TalkEncodeP::kAmrLabel}})
      .Add(f.Control(K::DefPushButton, TalkEncodeP::kSave, "Save", {140, 64, 50, 14}))
      .Add(f.Control(K::PushButton, TalkEncodeP::kRefresh, "Refresh", {200, 64, 50, 14}));
  ui::DialogTemplate t = f.Take();
  t.caption = "EXTEND_CFG_Talk Encode";
  return t;
}

}  // namespace

CTalkEncodePage::CTalkEncodePage(CExtrapagesCtrl* control, QWidget* parent)
    : CInterPageDlg(TalkEncodeTemplate(), kDialogId, control, parent) {
  setObjectName(QStringLiteral("CTalkEncodePage"));
  SetSaveButtons(kSave, kRefresh);
  EnableItem(kSave, false);
  ShowItem(kAmr, false);
  ShowItem(kAmrLabel, false);
}

void CTalkEncodePage::Load() {
  if (!Control()) return;
  auto* list = Item<QComboBox>(kTalkEncode);
  if (list) list->clear();
  talk::EncodeList offered{};
  talk::EncodeRecord record{};
  // Both reads must succeed. If the first fails, the second is not sent, and the page ends up with
  // an empty list, no bit rate row and Save disabled, while record_ keeps its old content.
  const bool ok = Control()->GetParm(talk::kEncodeListCommand, -1, &offered, sizeof offered) != 0 &&
                  Control()->GetParm(talk::kEncodeCommand, -1, &record, sizeof record) != 0;
  read_ = ok;
  if (ok) {
    record_ = record;
    CPageHelper helper;
    for (const auto& [type, name] : talk::EncodeItems(offered))
      helper.AddComboItem(list, -1, Control()->Translate(name), type);
    // The stored encoding, or no selection when the list does not offer it (a save then
    // keeps it).
    if (list) list->setCurrentIndex(list->findData(QVariant::fromValue<qlonglong>(record_.encoding)));
  }
  // This runs after the list is filled and selected, because it decides from the current item
  // whether the bit rate row is shown. After a failed read it hides the row.
  OnEncodeChange();
  EnableItem(kSave, ok);
  SetChanged(false);
}

void CTalkEncodePage::OnEncodeChange() {
  auto* list = Item<QComboBox>(kTalkEncode);
  auto* amr = Item<QComboBox>(kAmr);
  const bool isAmr = list && list->currentIndex() >= 0 && list->currentData().toLongLong() == talk::kAmrType;
  if (amr) {
    // The bit rates are rebuilt on every change. Leaving AMR empties the list, which OnSave relies
    // on, and coming back to AMR shows the mode in record_ again, not an unsaved pick.
    amr->clear();
    if (isAmr) {
      for (const std::string& name : talk::AmrNames())
        amr->addItem(QString::fromStdString(Control() ? Control()->Translate(name) : name));
      amr->setCurrentIndex(talk::AmrItemOf(record_.amrMode));
    }
  }
  ShowItem(kAmr, isAmr);
  ShowItem(kAmrLabel, isAmr);
}

void CTalkEncodePage::OnCommand(int id, int code) {
  if (id == kTalkEncode && code == kSelChange) OnEncodeChange();
  if (code != kClicked) return;
  if (id == kSave) OnSave();
  if (id == kRefresh) Load();
}

void CTalkEncodePage::OnSave() {
  if (!Control() || !read_) return;
  talk::EncodeRecord record = record_;
  auto* list = Item<QComboBox>(kTalkEncode);
  // Without a choice (a stored encoding the list does not offer) encoding and mode stay.
  if (list && list->currentIndex() >= 0) {
    record.encoding = static_cast<int32_t>(list->currentData().toLongLong());
    const int amr = GetCurSel(kAmr);
    auto* amrList = Item<QComboBox>(kAmr);
    // The stored mode counts from 1 while the list counts from 0, so the third bit rate, index 2,
    // is saved as 3. An empty list, as for any encoding but AMR, or no selection gives 0.
    record.amrMode = amrList && amrList->count() > 0 && amr >= 0 ? amr + 1 : 0;
  }
  if (Control()->SaveParm(talk::kEncodeCommand, -1, &record, sizeof record) == 0) return;
  // Updating record_ here makes a later OnEncodeChange select the mode just saved.
  record_ = record;
  SetChanged(false);
  StartSaveWait();
}

}  // namespace tavix::extrapages
