#pragma once
// The NTP page (dialog 328): whether the device sets its clock from a time server, the
// server by address or domain name, its port, the device's time zone and the interval.
#include "controls/paramdesk/model/TimeServerModel.h"
#include "controls/paramdesk/pages/CServerRecordPage.h"

namespace tavix::configkit {
class CFilterEdit;
}

namespace tavix::paramdesk {

class CNtpPage final : public CServerRecordPage {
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

  const timeserver::NtpPageRecord& Record() const { return record_; }

 protected:
  std::span<uint8_t> Bytes() override { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }
  void Fill() override;
  bool Collect() override;
  void OnPageCommand(int id, int code) override;

 private:
  timeserver::NtpPageRecord record_{};
  configkit::CFilterEdit* host_ = nullptr;
};

}  // namespace tavix::paramdesk
