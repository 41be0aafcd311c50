#pragma once
// The NTP page (dialog 328): whether the device sets its clock from a time server, the
// server by address or domain name, its port, the device's time zone and the interval.
// One record read on load and on "Refresh", saved with "Save" and then signalled; its
// fields and "Save" are enabled only while the record holds what the device sent.
#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/TimeServerModel.h"

namespace tavix::configkit {
class CFilterEdit;
}

namespace tavix::paramdesk {

class CNtpPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 328;
  static constexpr int32_t kPageCommand = 33;
  enum Id : int {
    kEnable = 465, kHost = 1555, kPort = 1556, kZone = 265, kInterval = 440, kDefault = 269, kSave = 270,
    kRefresh = 678,
  };
  // The characters the host edit takes.
  static constexpr const char* kHostChars =
      "1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ #%.:;?@[]^_'{|}~/\\";

  CNtpPage(QWidget* parent, PageContext context);

  void OnSave();
  void OnRefresh();
  const timeserver::NtpPageRecord& Record() const { return record_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  bool Read(int kind);
  void Show();
  bool Collect();

  timeserver::NtpPageRecord record_{};
  configkit::CFilterEdit* host_ = nullptr;
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
