#pragma once
// The syslog page (dialog 348): whether the device sends its log to a log server, and the
// server's address and port.
#include "controls/paramdesk/model/TimeServerModel.h"
#include "controls/paramdesk/pages/CServerRecordPage.h"

namespace tavix::paramdesk {

class CSyslogPage final : public CServerRecordPage {
 public:
  static constexpr int kDialogId = 348;
  static constexpr int32_t kPageCommand = 37;
  enum Id : int { kEnable = 465, kAddress = 885, kPort = 1556, kSave = 1062, kRefresh = 1063 };

  CSyslogPage(QWidget* parent, PageContext context);

  const timeserver::SyslogPageRecord& Record() const { return record_; }

 protected:
  std::span<uint8_t> Bytes() override { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }
  void Fill() override;
  bool Collect() override;
  void OnPageCommand(int id, int code) override;

 private:
  timeserver::SyslogPageRecord record_{};
};

}  // namespace tavix::paramdesk
