#pragma once
// The log page (dialog 205): the device's operation log in pages of 1,024 entries, read
// as a task batch on the control's device-call queue, filtered by category, cleared on
// the device and backed up to a text file.
#include <array>
#include <cstdint>
#include <string>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/LogEntryText.h"
#include "controls/paramdesk/model/LogRecords.h"

namespace tavix::paramdesk {

class CLogPage final : public CParamPage {
 public:
  enum Id : int {
    kTypeLabel = 243,
    kStartLabel = 244,
    kEndLabel = 245,
    kStartDate = 246,
    kEndDate = 247,
    kType = 248,
    kStartTime = 249,
    kEndTime = 250,
    kSearch = 251,
    kClear = 252,
    kList = 253,
    kBackup = 254,
    kPageUp = 255,
    kPageDown = 256,
    kSearch2 = 257,
    kClear2 = 258,
    kBackup2 = 259,
    kPageLabel = 890,
  };
  static constexpr int kDialogId = 205;

  CLogPage(QWidget* parent, PageContext context);

  // Search (direction 0), Page Up (-1), Page Down (+1).
  void RunQuery(int direction);
  void OnTypeChanged();
  void OnClear();
  void OnBackup();
  // Sets the range pickers (tests and the program's own "today").
  void SetRange(int startYear, int startMonth, int startDay, int endYear, int endMonth, int endDay);
  bool CompactForm() const { return compact_; }

 protected:
  void Load() override;
  void OnInserted() override;

 private:
  void Initialise();
  // The pickers span today from 00:00:00 to the current time.
  void SpanToday();
  void OnCommand(int id, int code) override;
  void FillList();
  void ResetList(bool enable);
  void SetPageLabel(int page);
  int SelectedCategory() const;
  logtext::Options FormatOptions() const;
  void PlaceList(bool extended);

  std::array<uint8_t, kDeviceLogPageBytes> deviceRecord_{};
  std::array<uint8_t, kCompactLogPageBytes> compactRecord_{};
  std::array<uint8_t, 2048> functions_{};
  LogQueryRecord query_{};
  int queryType_ = -1;
  int pageStart_ = 0;
  uint32_t reportedCount_ = 0;
  int shownType_ = -1;
  bool initialised_ = false;
  bool hideSearchItems_ = false;
  bool playbackShown_ = false;
  bool recordShowType_ = false;
  bool compact_ = false;
  bool oemVendor_ = false;
  int dateOrder_ = 0;
};

}  // namespace tavix::paramdesk
