#pragma once
// The event linkage pages: per video channel, whether the event counts, its week schedule
// and what it sets off. One class on two commands: the panorama switch (50, dialog 286,
// class CPanoramaSwitchPage) and lost focus (51, dialog 285, class CLostFocusPage). The
// record is read and saved with channel 0 through the control's store.
#include <string>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/LinkageRows.h"
#include "sdk/devproto/EventLinkRecords.h"

namespace tavix::extrapages {

class CEventLinkPage final : public CInterPageDlg {
 public:
  enum Id : int { kTitle = 878, kChannelLabel = 373, kChannelList = 379, kEventTypeLabel = 1001, kEventType = 378 };
  struct Kind {
    int command;
    int dialogId;
    const char* title;
    const char* className;
  };
  static constexpr Kind kPanoramaSwitch{50, 286, "Panorama Switch", "CPanoramaSwitchPage"};
  static constexpr Kind kLostFocus{51, 285, "Lost Focus", "CLostFocusPage"};

  CEventLinkPage(const Kind& kind, CExtrapagesCtrl* control, QWidget* parent);

  int Command() const { return kind_.command; }
  int ShownChannel() const { return shown_; }
  const devproto::eventlink::EventLinkRecord& Record() const { return record_; }

  // The buttons' work, also for tests.
  void Refresh();
  bool Save();
  void Copy();
  void EditSchedule();
  void EditPtz();

 protected:
  void Load() override { Refresh(); }
  void OnCommand(int id, int code) override;

 private:
  struct Latches {
    int32_t event = 0, alarm = 10, record = 10;
  };
  linkrows::Counts Counts() const;
  void ShowEntry(int channel);
  // The data exchange of the latches; false (after the range message) when one is refused.
  bool ReadLatches();
  void StoreEntry(int channel);
  void ChannelChanged();
  std::string T(const char* english) const;

  Kind kind_;
  devproto::eventlink::EventLinkRecord record_{};
  int shown_ = 0;
  Latches latches_;
  int channelCount_ = 0;
  int alarmOutCount_ = 0;
};

}  // namespace tavix::extrapages
