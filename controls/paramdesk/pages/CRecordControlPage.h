#pragma once
// The record control page (dialog 232): for every channel, recording by schedule, by hand
// or not at all, with an "All" column per row.
#include <array>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/ScheduleRecords.h"

namespace tavix::paramdesk {

class CRecordControlPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 232;
  enum Id : int {
    kFirstColumnLabel = 1220, kAllSchedule = 1401, kAllManual = 1402, kAllStop = 1403, kFirstRadio = 1404,
    kModeLabel = 601, kAllLabel = 354, kSave = 798, kRefresh = 799,
  };
  enum Row : int { kScheduleRow = 0, kManualRow = 1, kStopRow = 2 };
  static constexpr int RadioId(int channel, int row) { return kFirstRadio + 3 * channel + row; }
  static constexpr int kPageCommand = 56;

  CRecordControlPage(QWidget* parent, PageContext context);

  void OnSave();
  void OnRefresh();
  bool IsLoaded() const { return loaded_; }
  const RecordControlPageRecord& Record() const { return record_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void Layout();
  void Fill();
  void Recount();
  // The mode each column's radios show (2 schedule, 1 manual, 0 stop), -1 where none is checked.
  std::array<int64_t, 32> ShownModes() const;
  bool ReadBack();
  int Count() const { return std::min<int>(record_.videoInCount, 32); }

  RecordControlPageRecord record_{};
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
