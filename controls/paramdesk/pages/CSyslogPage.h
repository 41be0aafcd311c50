#pragma once
// The syslog page (dialog 348): whether the device sends its log to a log server, and the
// server's address and port. One record read on load and on "Refresh", saved with "Save"
// and then signalled; its fields and "Save" are enabled only while the record holds what
// the device sent, so a page that could not read sends nothing.
#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/TimeServerModel.h"

namespace tavix::paramdesk {

class CSyslogPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 348;
  static constexpr int32_t kPageCommand = 37;
  enum Id : int { kEnable = 465, kAddress = 885, kPort = 1556, kSave = 1062, kRefresh = 1063 };

  CSyslogPage(QWidget* parent, PageContext context);

  void OnSave();
  void OnRefresh();
  const timeserver::SyslogPageRecord& Record() const { return record_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  bool Read(int kind);

  timeserver::SyslogPageRecord record_{};
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
