#pragma once
// The channel attribute window of an e-map item: its device name and channel title in
// two read-only boxes. Modeless and kept; OK and closing only hide it.
#include <string>

#include "app/ShellPanels.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix {

class CChannelAttrDlg : public ui::CTemplateDialog, public IChannelAttr {
 public:
  static constexpr int kTemplateId = 268;
  static constexpr int kDeviceName = 1922;
  static constexpr int kChannelTitle = 1923;
  static constexpr int kOk = 3;

  explicit CChannelAttrDlg(QWidget* parent = nullptr);
  ~CChannelAttrDlg() override;

  QWidget* Window() override { return this; }
  // The two values are the texts (const char*, UTF-8; null for none).
  void ShowAttr(intptr_t deviceName, intptr_t channelTitle) override;
  void Close() override { hide(); }
  void SetTexts(const std::string& deviceName, const std::string& channelTitle);

 protected:
  void OnCommand(int id, int code) override;
  void reject() override { hide(); }
};

}  // namespace tavix
