/*
 * Builds the page from a template, shows a local copy of the global alarm settings in it and
 * writes clicks back into that copy at once. Reload is the entry point: it can refresh the copy
 * first, then fills the controls and the output lists. The per-type handlers find their controls
 * through kTypes, whose order also indexes fileTexts_. The device list holds decoders first and
 * servers after them, and decoderCount_ marks the border that filling and applying share. The
 * output choice stays in the controls until ApplyLinkVideoOutput hands it to the rules object.
 */
#include "View/alarms/CAlarmGlobalPage.h"

#include <QComboBox>
#include <QVariant>
#include <vector>

#include "core/alarms/AlarmConfigTexts.h"
#include "View/alarms/IAlarmOutputRules.h"
#include "config/CClientConfig.h"
#include "core/IAlarmConfigCore.h"
#include "platform/MessageBox.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

using C = CAlarmGlobalPage;
using ui::CtrlKind;
using ui::CtrlStyle;

// Lays the type groups out in two columns 236 units apart and in rows 72 units apart. For i = 3
// this gives x = 6 + 1 * 236 = 242 and y = 4 + 1 * 72 = 76.
ui::DialogTemplate GlobalTemplate() {
  ui::DialogTemplate t;
  t.cx = 480;
  t.cy = 290;
  auto& c = t.controls;
  for (size_t i = 0; i < C::kTypes.size(); ++i) {
    const C::TypeControls& k = C::kTypes[i];
    const int x = 6 + static_cast<int>(i % 2) * 236;
    const int y = 4 + static_cast<int>(i / 2) * 72;
    c.push_back({0, CtrlKind::GroupBox, k.name, x, y, 230, 66, 0});
    c.push_back({k.sound, CtrlKind::CheckBox, "Enable Sound", x + 8, y + 14, 100, 10, 0});
    c.push_back({k.file, CtrlKind::Edit, "", x + 8, y + 28, 168, 13, CtrlStyle::ReadOnly});
    c.push_back({k.browse, CtrlKind::PushButton, "Browser", x + 180, y + 27, 42, 14, 0});
    c.push_back({k.record, CtrlKind::CheckBox, "Add to alarm record", x + 8, y + 48, 100, 10, 0});
    c.push_back({k.priority, CtrlKind::CheckBox, "Enable alarm link priorty", x + 112, y + 48, 114, 10, 0});
  }
  c.push_back({0, CtrlKind::GroupBox, "Other Option", 6, 152, 466, 70, 0});
  c.push_back({C::kChangeWndNum, CtrlKind::CheckBox, "Change the number of video windows when alarm links videos", 14,
               166, 300, 10, 0});
  c.push_back({C::kOutputVideo, CtrlKind::CheckBox, "Output alarm link video to:", 14, 184, 130, 10, 0});
  c.push_back({C::kDeviceLabel, CtrlKind::Static, "Device:", 14, 202, 30, 8, 0});
  c.push_back({C::kDevices, CtrlKind::ComboDropList, "", 46, 200, 150, 100, CtrlStyle::NoTranslate});
  c.push_back({C::kMonitorLabel, CtrlKind::Static, "Monitor:", 214, 202, 34, 8, 0});
  c.push_back({C::kMonitors, CtrlKind::ComboDropList, "", 250, 200, 150, 100, CtrlStyle::NoTranslate});
  return t;
}

}  // namespace

CAlarmGlobalPage::CAlarmGlobalPage(IAlarmConfigCore& core, IAlarmOutputRules& rules, CClientConfig& config,
                                   QWidget* parent)
    : ui::CTemplatePage(GlobalTemplate(), parent), core_(core), rules_(rules), config_(config) {
  setObjectName(QStringLiteral("CAlarmGlobalPage"));
  setProperty("tavixTemplateId", kTemplateId);
  const COLORREF focus = ParseColor(config_.Ctrl_FocusColor);
  const COLORREF normal = ParseColor(config_.Ctrl_NormalColor);
  const COLORREF readOnly = ParseColor(config_.Ctrl_ReadOnlyColor);
  for (const TypeControls& t : kTypes) colours_.SetCtrlColor(this, static_cast<uint32_t>(t.file), focus, normal, readOnly);
  CheckDlgButton(kOutputVideo, 0);
  // The target controls stay disabled until Reload has read the rule and OnOutputLinkVideo decides
  // on them.
  for (int id : {kDeviceLabel, kDevices, kMonitorLabel, kMonitors}) EnableItem(id, false);
}

// Gives null for a code that kTypes doesn't list; callers check for it before use.
const CAlarmGlobalPage::TypeControls* CAlarmGlobalPage::ByType(int type) {
  for (const TypeControls& t : kTypes) {
    if (t.type == type) return &t;
  }
  return nullptr;
}

// The index comes from pointer distance, so t must be an element of kTypes itself and not a copy
// of one.
void CAlarmGlobalPage::ShowFileText(const TypeControls& t) {
  SetItemText(t.file, fileTexts_[static_cast<size_t>(&t - kTypes.data())]);
}

// With anything but 1 the page's own edits stay and are only shown again. The edit texts are taken
// from the store, so a path remembered for a switched-off sound gives way to the stored one.
void CAlarmGlobalPage::Reload(int fromCore) {
  if (fromCore == 1) {
    // CopyAlarmStores fills three stores in one call; the enable and link copies are dropped here.
    CAlarmEnableConfig enable;
    CAlarmLinkConfig link;
    core_.CopyAlarmStores(store_, enable, link);
  }
  // A non-zero value opens the priority boxes and the output choice and locks the window-count
  // box; zero does the reverse.
  const int exclusive = core_.ExclusiveAlarmVideo();
  for (size_t i = 0; i < kTypes.size(); ++i) {
    const TypeControls& t = kTypes[i];
    const AlarmNotice* notice = store_.GetTypeSetting(t.type);
    if (!notice) continue;
    fileTexts_[i] = notice->file;
    ShowFileText(t);
    CheckDlgButton(t.sound, notice->sound ? 1 : 0);
    CheckDlgButton(t.record, notice->view ? 1 : 0);
    CheckDlgButton(t.priority, notice->linkPriority ? 1 : 0);
    EnableItem(t.file, notice->sound != 0);
    EnableItem(t.browse, notice->sound != 0);
    EnableItem(t.priority, exclusive != 0);
  }
  CheckDlgButton(kChangeWndNum, store_.Settings().changeWndNum ? 1 : 0);
  FillOutputTargets();
  EnableItem(kChangeWndNum, exclusive == 0);
  CheckDlgButton(kOutputVideo, rules_.GetOutput().kind > 0 ? 1 : 0);
  EnableItem(kOutputVideo, exclusive != 0);
  // Has to come last, because it reads both the tick and the enabled state set just above.
  OnOutputLinkVideo();
}

// Switching on puts the remembered path into the notice, or the core's default if none is
// remembered. For example, choosing a.wav, unticking and ticking again brings a.wav back.
void CAlarmGlobalPage::OnEnableSound(int type) {
  const TypeControls* t = ByType(type);
  AlarmNotice* notice = store_.GetTypeSetting(type);
  if (!t || !notice) return;
  const size_t i = static_cast<size_t>(t - kTypes.data());
  const bool on = IsDlgButtonChecked(t->sound) != 0;
  notice->sound = on ? 1 : 0;
  if (!on) {
    notice->file.clear();  // the edit keeps the path for the next check
  } else {
    if (fileTexts_[i].empty()) {
      fileTexts_[i] = core_.DefaultAlarmSoundPath();
      ShowFileText(*t);
    }
    if (!notice->SetFile(fileTexts_[i])) {
      ShowMessage(Tr(alarmtexts::kSoundPathTooLong), platform::MB_ICONINFORMATION);
    }
  }
  EnableItem(t->file, on);
  EnableItem(t->browse, on);
}

void CAlarmGlobalPage::OnBrowseSound(int type) {
  const TypeControls* t = ByType(type);
  AlarmNotice* notice = store_.GetTypeSetting(type);
  if (!t || !notice) return;
  const ui::FileChoice choice = ui::ModalChooseFile(
      this, true, ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST | ui::OFN_READONLY, "WAVE Files (*.wav) | *.wav|");
  if (!choice.accepted || choice.path.empty()) return;
  // The notice takes the path first. The edit and fileTexts_ follow only if it was accepted, so a
  // refused path leaves the previous one on show.
  if (!notice->SetFile(choice.path)) {
    ShowMessage(Tr(alarmtexts::kSoundPathTooLong), platform::MB_ICONINFORMATION);
    return;
  }
  fileTexts_[static_cast<size_t>(t - kTypes.data())] = choice.path;
  ShowFileText(*t);
}

// Rebuilds both lists and selects the rule's target. With 2 decoders and 3 servers listed, rows
// 0-1 are decoders and rows 2-4 servers, so a rule of kind 2 is looked for in rows 2-4 only. The
// split is needed because a row stores just the id, which doesn't tell a decoder from a server.
void CAlarmGlobalPage::FillOutputTargets() {
  const AlarmVideoOutputRule rule = rules_.GetOutput();
  auto* devices = Item<QComboBox>(kDevices);
  if (!devices) return;
  devices->clear();
  if (auto* monitors = Item<QComboBox>(kMonitors)) monitors->clear();
  decoderCount_ = 0;
  std::vector<NvdDeviceInfo> decoders;
  rules_.GetDevices(decoders);
  for (const NvdDeviceInfo& d : decoders) {
    // A decoder without displays gets no row and must not be counted either, or the border to the
    // servers would shift.
    if (d.DisplayCount < 1) continue;
    devices->addItem(QString::fromUtf8(d.title), QVariant(d.id));
    ++decoderCount_;
  }
  std::vector<VornServerInfo> servers;
  rules_.GetServers(servers);
  for (const VornServerInfo& s : servers) {
    if (s.displayCount < 1) continue;
    devices->addItem(QString::fromUtf8(s.title), QVariant(s.id));
  }
  // A rule whose device isn't listed leaves nothing selected. For a rule of another kind the first
  // row is offered.
  int selected = -1;
  if (rule.kind == 1 || rule.kind == 2) {
    const int from = rule.kind == 1 ? 0 : decoderCount_;
    const int to = rule.kind == 1 ? decoderCount_ : devices->count();
    for (int i = from; i < to && selected < 0; ++i) {
      if (devices->itemData(i).toInt() == rule.deviceId) selected = i;
    }
  } else if (devices->count() > 0) {
    selected = 0;
  }
  devices->setCurrentIndex(selected);
  // The monitors must be filled before the rule's display is selected, since filling picks row 0
  // itself.
  FillMonitorList();
  auto* monitors = Item<QComboBox>(kMonitors);
  if (monitors) monitors->setCurrentIndex(rule.display >= 0 && rule.display < monitors->count() ? rule.display : -1);
}

// The row's position relative to decoderCount_ decides which core lookup gets the id. No
// selection, or an id of 0, leaves the list empty.
void CAlarmGlobalPage::FillMonitorList() {
  auto* monitors = Item<QComboBox>(kMonitors);
  auto* devices = Item<QComboBox>(kDevices);
  if (!monitors || !devices) return;
  monitors->clear();
  const int index = devices->currentIndex();
  if (index < 0 || devices->itemData(index).toInt() == 0) return;
  const int id = devices->itemData(index).toInt();
  std::vector<std::string> names;
  if (index < decoderCount_) {
    const NvdDeviceInfo d = core_.GetDecoder(id);
    for (int i = 0; i < d.DisplayCount && i < kMaxNvdDisplays; ++i) names.emplace_back(d.displayTitles[i]);
  } else {
    const VornServerInfo s = core_.GetVornServer(id);
    for (int i = 0; i < s.displayCount && i < kMaxVornDisplays; ++i) names.emplace_back(s.displayNames[i]);
  }
  for (size_t i = 0; i < names.size(); ++i) {
    // A nameless display still gets a row, because ApplyLinkVideoOutput stores the row index as
    // the display. Row 0 is then called "Display1", in translation.
    const std::string text = names[i].empty() ? Tr("Display") + std::to_string(i + 1) : names[i];
    monitors->insertItem(static_cast<int>(i), QString::fromStdString(text));
  }
  monitors->setCurrentIndex(monitors->count() > 0 ? 0 : -1);
}

// The tick alone isn't enough: a box that Reload has disabled keeps its tick, and the targets must
// stay locked then.
void CAlarmGlobalPage::OnOutputLinkVideo() {
  const QWidget* box = GetDlgItem(kOutputVideo);
  const bool on = IsDlgButtonChecked(kOutputVideo) != 0 && box && box->isEnabled();
  for (int id : {kDeviceLabel, kDevices, kMonitorLabel, kMonitors}) EnableItem(id, on);
}

// The row decides the kind: with decoderCount_ at 2, row 1 gives kind 1 and row 2 gives kind 2.
// With no device selected the rule gets kind 1 and device id -1.
int CAlarmGlobalPage::ApplyLinkVideoOutput() {
  AlarmVideoOutputRule rule;
  if (IsDlgButtonChecked(kOutputVideo) != 0) {
    const auto* devices = Item<QComboBox>(kDevices);
    const int index = devices ? devices->currentIndex() : -1;
    rule.kind = index >= 0 && index >= decoderCount_ ? 2 : 1;
    rule.deviceId = index >= 0 ? devices->itemData(index).toInt() : -1;
    rule.display = GetCurSel(kMonitors);
  } else {
    rule = AlarmVideoOutputRule{-1, 0, 0};
  }
  return rules_.SetOutput(rule);
}

void CAlarmGlobalPage::OnCommand(int id, int code) {
  // A list selection arrives with its own code, so it is handled before the filter that lets only
  // clicks through.
  if (id == kDevices && code == kSelChange) {
    FillMonitorList();
    return;
  }
  if (code != kClicked) return;
  for (const TypeControls& t : kTypes) {
    AlarmNotice* notice = store_.GetTypeSetting(t.type);
    if (id == t.sound) return OnEnableSound(t.type);
    if (id == t.browse) return OnBrowseSound(t.type);
    if (id == t.record && notice) {
      notice->view = IsDlgButtonChecked(id) ? 1 : 0;
      return;
    }
    if (id == t.priority && notice) {
      notice->linkPriority = IsDlgButtonChecked(id) ? 1 : 0;
      return;
    }
  }
  if (id == kChangeWndNum) {
    store_.Settings().changeWndNum = IsDlgButtonChecked(id) ? 1 : 0;
  } else if (id == kOutputVideo) {
    OnOutputLinkVideo();
  }
}

}  // namespace tavix
