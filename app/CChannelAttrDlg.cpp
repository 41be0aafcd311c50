/*
 * Builds a small dialog of two read-only boxes and an OK button, and fills the boxes from texts
 * handed over as integer-sized pointers. Filling and showing are separate: the text calls do not
 * change visibility, and OK hides the window with its texts kept.
 */
#include "app/CChannelAttrDlg.h"

namespace tavix {

namespace {

ui::DialogTemplate AttrTemplate() {
  using ui::CtrlKind;
  using ui::CtrlStyle;
  ui::DialogTemplate t;
  t.caption = "Channel Attribute";
  t.cx = 200;
  t.cy = 78;
  t.controls = {
      {0, CtrlKind::Static, "Device Name", 7, 10, 52, 8, 0},
      {CChannelAttrDlg::kDeviceName, CtrlKind::Edit, "", 62, 8, 130, 12, CtrlStyle::ReadOnly},
      {0, CtrlKind::Static, "Chan Title", 7, 30, 52, 8, 0},
      {CChannelAttrDlg::kChannelTitle, CtrlKind::Edit, "", 62, 28, 130, 12, CtrlStyle::ReadOnly},
      {CChannelAttrDlg::kOk, CtrlKind::DefPushButton, "OK", 142, 56, 50, 14, 0},
  };
  return t;
}

// Null gives an empty string, because building a std::string from a null pointer is undefined;
// other values must point to zero-terminated text that stays valid during the call.
std::string TextOf(intptr_t value) {
  const char* text = reinterpret_cast<const char*>(value);
  return text ? std::string(text) : std::string();
}

}  // namespace

CChannelAttrDlg::CChannelAttrDlg(QWidget* parent) : ui::CTemplateDialog(AttrTemplate(), parent) {
  setObjectName(QStringLiteral("CChannelAttrDlg"));
  hide();
}

CChannelAttrDlg::~CChannelAttrDlg() = default;

void CChannelAttrDlg::ShowAttr(intptr_t deviceName, intptr_t channelTitle) {
  SetTexts(TextOf(deviceName), TextOf(channelTitle));
}

void CChannelAttrDlg::SetTexts(const std::string& deviceName, const std::string& channelTitle) {
  SetItemText(kDeviceName, deviceName);
  SetItemText(kChannelTitle, channelTitle);
}

void CChannelAttrDlg::OnCommand(int id, int code) {
  if (code == kClicked && id == kOk) hide();
}

}  // namespace tavix
