#pragma once
// The paged log page (dialog 342) of devices with the detailed log: the device filters by
// category and time and hands over pages of at most 100 entries of 4,220 bytes; paging
// keeps the pages seen and asks the device whether a next page exists. Every device call
// is a direct call in a task batch on the control's device-call queue.
#include <cstdint>
#include <utility>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/LogRecords.h"

namespace tavix::paramdesk {

class CLogExPage final : public CParamPage {
 public:
  enum Id : int {
    kTypeLabel = 374,
    kType = 380,
    kStartLabel = 1021,
    kEndLabel = 1022,
    kStartDate = 9107,
    kEndDate = 9109,
    kStartTime = 9116,
    kEndTime = 9117,
    kPageUp = 9112,
    kPageDown = 9113,
    kSearch = 9114,
    kMoreDetail = 442,
    kBackup = 443,
    kClear = 467,
    kList = 253,
  };
  static constexpr int kDialogId = 342;
  static constexpr int kPageEntries = 100;

  CLogExPage(QWidget* parent, PageContext context);

  void OnSearch();
  void OnPageDown();
  void OnPageUp();
  void OnClear();
  void OnBackup();
  void OnMoreDetail();
  // Sets the four pickers.
  void SetRange(int startYear, int startMonth, int startDay, int startHour, int endYear, int endMonth, int endDay,
                int endHour);
  const std::vector<std::pair<int, int>>& History() const { return history_; }
  int SelectedIndex() const { return selectedIndex_; }

 protected:
  void Load() override;

 private:
  void Initialise();
  void OnCommand(int id, int code) override;
  // One direct read of config command 450 with the query into the buffer; the call's
  // result (0: failed).
  int32_t Read(LogQueryRecord& query, std::vector<DetailedLogEntry>& buffer);
  int ProbeNext(int n);
  void ShowEntries(int count);
  void SetPagingButtons(int state);
  bool BuildQuery();
  void Box(const std::string& text, const std::string& caption, uint32_t type);

  std::vector<DetailedLogEntry> entries_;
  std::vector<DetailedLogEntry> scratch_;
  LogQueryRecord query_{};
  std::vector<std::pair<int, int>> history_;
  int currentFirst_ = 0;
  int selectedIndex_ = -1;
  bool initialised_ = false;
  bool hideSearchItems_ = false;
  bool playbackShown_ = false;
  bool oemVendor_ = false;
};

}  // namespace tavix::paramdesk
