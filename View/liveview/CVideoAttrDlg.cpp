/*
 * Shows facts about a main window's first picture in a small popup and keeps them current. Create
 * makes the popup once; Fill reads the window record and its device from the core, lets AttrTexts
 * turn them into translated texts and writes these to the fields. Application messages arriving at
 * the popup are handed to OnMessage, which refills it for a new selection or a login change while
 * it is visible.
 */
#include "View/liveview/CVideoAttrDlg.h"

#include <QEvent>

#include "config/CClientConfig.h"
#include "core/ILiveCore.h"
#include "platform/AppMessages.h"
#include "ui/CCtrlColorChange.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix {

namespace {

constexpr const char* kLabelKeys[CVideoAttrDlg::kRows] = {"Device Name", "Chan Title", "StreamType", "ViewQuality",
                                                          "Real Smooth Level"};

// Rows are 18 units apart: the first field is at y = 8, the fifth at 80 and ends at 92, just above
// the OK button at 96. The labels are not translated by the dialog because the constructor sets
// them, already translated and with a colon.
ui::DialogTemplate AttrTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Video Attribute";
  t.cx = 186;
  t.cy = 116;
  for (int row = 0; row < CVideoAttrDlg::kRows; ++row) {
    const int y = 8 + row * 18;
    t.controls.push_back({CVideoAttrDlg::kFirstLabel + row, CtrlKind::Static, "", 7, y + 2, 70, 8, CtrlStyle::NoTranslate});
    t.controls.push_back({CVideoAttrDlg::kFirstValue + row, CtrlKind::Edit, "", 80, y, 99, 12, CtrlStyle::ReadOnly});
  }
  t.controls.push_back({1, CtrlKind::DefPushButton, "OK", 129, 96, 50, 14, 0});
  return t;
}

std::string Formatted(const std::string& key, int value) { return Tr(key) + " " + std::to_string(value); }

}  // namespace

// The popup: OK and closing hide it; application messages go to the owner.
class CVideoAttrDlg::Popup : public ui::CTemplateDialog {
 public:
  Popup(CVideoAttrDlg& owner, QWidget* parent) : ui::CTemplateDialog(AttrTemplate(), parent), owner_(owner) {
    setObjectName(QStringLiteral("CVideoAttrDlg"));
    setWindowFlags(Qt::Tool);
    for (int row = 0; row < kRows; ++row) SetItemText(kFirstLabel + row, Tr(kLabelKeys[row]) + ":");
    // Supplies the colours when there is no configuration instance.
    ClientSettings defaults;
    const ClientSettings& settings = CClientConfig::Instance() ? *CClientConfig::Instance() : defaults;
    for (int row = 0; row < kRows; ++row) {
      colours_.SetCtrlColor(this, static_cast<uint32_t>(kFirstValue + row), ParseColor(settings.Ctrl_FocusColor),
                            ParseColor(settings.Ctrl_NormalColor), ParseColor(settings.Ctrl_ReadOnlyColor));
    }
  }

 protected:
  void OnCommand(int id, int code) override {
    if (code == kClicked && id == 1) hide();
  }
  void reject() override { hide(); }
  bool event(QEvent* event) override {
    if (const platform::AppMessageEvent* message = platform::AppMessageEvent::From(event)) {
      owner_.OnMessage(message->message(), message->wParam());
      return true;
    }
    return ui::CTemplateDialog::event(event);
  }

 private:
  CVideoAttrDlg& owner_;
  CCtrlColorChange colours_;
};

std::array<std::string, CVideoAttrDlg::kRows> CVideoAttrDlg::AttrTexts(const VideoWndInfo& window,
                                                                        const DeviceInfo& device) {
  std::array<std::string, kRows> texts;
  const SubWndInfo& picture = window.pictures[0];
  // An empty picture, or a record of some other device, leaves all five texts empty.
  if (picture.deviceId == 0 || device.id != picture.deviceId) return texts;
  texts[0] = device.title;
  // The channel must lie within both the device's count and the table before it is used as an
  // index.
  const bool knownChannel = picture.channel >= 0 && picture.channel < device.channelCount &&
                            picture.channel < kMaxDeviceChannels;
  if (knownChannel) texts[1] = device.channels[picture.channel].name;
  // Type 0 is the major stream. The accessory stream gets a number only on a channel whose
  // extraStreams is 6: type 1 shows 1, any other shows 2.
  if (picture.streamType == 0) {
    texts[2] = Tr("Major");
  } else if (knownChannel && device.channels[picture.channel].extraStreams == 6) {
    texts[2] = Formatted("Accessory", picture.streamType == 1 ? 1 : 2);
  } else {
    texts[2] = Tr("Accessory");
  }
  texts[3] = Tr(window.pictureQuality != 0 ? "HighQuality" : "LowQuality");
  // Levels count away from 3, the default: 0 gives Smooth 3 and 2 gives Smooth 1, while 4 gives
  // RealLevel 3 and 6 gives RealLevel 1.
  const int level = window.fluency;
  if (level < 3) {
    texts[4] = Formatted("Smooth", 3 - level);
  } else if (level == 3) {
    texts[4] = Tr("Default");
  } else {
    texts[4] = Formatted("RealLevel", 7 - level);
  }
  return texts;
}

CVideoAttrDlg::CVideoAttrDlg(ILiveCore* core, std::function<int()> selection)
    : selection_(std::move(selection)), core_(core) {}

CVideoAttrDlg::~CVideoAttrDlg() { Destroy(); }

bool CVideoAttrDlg::Create(QWidget* parent) {
  if (window_) return true;
  window_ = new Popup(*this, parent);
  window_->hide();
  return true;
}

QObject* CVideoAttrDlg::Receiver() const { return window_.data(); }

void CVideoAttrDlg::SetTexts(const std::array<std::string, kRows>& texts) {
  // The cast holds because Create alone sets window_, and to a Popup.
  auto* dialog = static_cast<Popup*>(window_.data());
  if (!dialog) return;
  for (int row = 0; row < kRows; ++row) dialog->SetItemText(kFirstValue + row, texts[static_cast<size_t>(row)]);
}

std::string CVideoAttrDlg::FieldText(int row) const {
  const auto* dialog = static_cast<const Popup*>(window_.data());
  if (!dialog || row < 0 || row >= kRows) return {};
  return dialog->GetItemText(kFirstValue + row);
}

bool CVideoAttrDlg::Fill(ILiveCore& core, int window) {
  // Kept even if the read below fails, so later refills use this core.
  core_ = &core;
  SetTexts({});
  VideoWndInfo info;
  if (core.GetWindowInfo(window, info) != 0) return false;
  filledWindow = window;
  ++fills;
  SetTexts(AttrTexts(info, core.GetDevice(info.pictures[0].deviceId)));
  return true;
}

void CVideoAttrDlg::ShowAgain() {
  if (!window_) return;
  window_->hide();
  window_->show();
  window_->raise();
  ++showings;
}

// Afterwards Create can make a new popup; without one this does nothing.
void CVideoAttrDlg::Destroy() {
  delete window_.data();
  window_.clear();
}

void CVideoAttrDlg::OnMessage(uint32_t message, intptr_t wParam) {
  int window = -1;
  if (message == platform::WM_SELECTED_WINDOW_CHANGED) {
    // Recorded before the visibility check, so a hidden popup still tracks the selection.
    selectedWindow = static_cast<int>(wParam);
    ++selectionMessages;
    window = selectedWindow;
  } else if (message == platform::WM_DEVICE_LOGIN_STATE) {
    if (!selection_) return;
    window = selection_();
  } else {
    return;
  }
  if (!window_ || !window_->isVisible()) return;
  if (core_) Fill(*core_, window);
}

}  // namespace tavix
