#pragma once
// The device record page ("DevRecord"), the first tab of the record management window: a
// device and a channel (or a list of channels), a day, a time span, a query mode and a
// record type. "By File" lists the device's recording files (at most 100); "By Time" only
// tests the channels for recordings and shows one row for the whole span. The rows are
// played in the playback windows, added to the download list or queued for conversion.
//
// Files: CDevQueryFileDlg.cpp (controls, device lists, modes), CDevQueryFileDlgQuery.cpp
// (the query and its rows), CDevQueryFileDlgActions.cpp (play, download, convert and the
// record-day queries of the playback windows).
//
// The page reaches devices and playback windows through the core, the main window
// through IRecordPagesHost and the record management window through IRecordManage. A
// playback window's record-day request is found by its index in the core; nothing passes
// an address.
#include <memory>
#include <string>
#include <vector>

#include "View/records/CCardConfigDlg.h"
#include "View/records/RecordPages.h"
#include "core/records/RecordFileRecord.h"
#include "ui/CWndResizeInfo.h"
#include "ui/kit/CTemplateDialog.h"

class QComboBox;
class QListWidget;

namespace tavix {

class IRecordsCore;
class CClientConfig;
struct PlaybackFileList;

namespace ui {
class DateTimePicker;
class ReportListView;
}  // namespace ui

class CDevQueryFileDlg : public ui::CTemplateDialog, public IRecordPage {
 public:
  static constexpr int kTemplateId = 175;
  static constexpr int kDevice = 1049;
  static constexpr int kChannel = 1017;
  static constexpr int kMultiList = 1932;
  static constexpr int kAllChannel = 1934;
  static constexpr int kMultiChannel = 1933;
  static constexpr int kAssociate = 1935;
  static constexpr int kAdd = 1013;
  static constexpr int kDelete = 1009;
  static constexpr int kDate = 1047;
  static constexpr int kTimeFrom = 1044;
  static constexpr int kTimeTo = 1046;
  static constexpr int kByFile = 1929;
  static constexpr int kByTime = 1930;
  static constexpr int kTypeRecord = 1040;
  static constexpr int kTypeAlarm = 1041;
  static constexpr int kTypeMotion = 1042;
  static constexpr int kTypeCard = 1043;
  static constexpr int kCardType = 1974;
  static constexpr int kConfig = 1081;
  static constexpr int kQuery = 1008;
  static constexpr int kResultGroup = 1121;
  static constexpr int kResults = 1010;
  static constexpr int kToAvi = 1132;
  static constexpr int kDownload = 1011;
  static constexpr int kPlay = 1012;
  // Labels and group boxes without an id of their own.
  static constexpr int kStaticId = -1;

  // Record types of the query: the three kinds, and the card and field searches.
  static constexpr int kRecordCard = 5;
  static constexpr int kRecordField = 10;
  static constexpr int kMaxRows = 100;
  static constexpr int kMaxMultiChannels = 4;
  static constexpr int kMaxAllChannels = 16;

  // Everything given outlives the page.
  CDevQueryFileDlg(IRecordsCore& core, CClientConfig& config, IRecordPagesHost& host, IRecordManage& container,
                   QWidget* parent = nullptr);
  ~CDevQueryFileDlg() override;

  // ---- IRecordPage ----
  QWidget* Window() override { return this; }
  void ResetDevices() override;
  void LockToDevice(int deviceId, int channel) override;
  void SetResetOnShow() override { resetOnShow_ = true; }

  // ---- the page's handlers ----
  void OnDeviceChanged();
  void FillAllChannels();
  void AddChannel();
  void DeleteChannel();
  void OnMultiChannelBox();
  void OnAllChannelBox();
  void OnAssociateBox();
  void SetQueryMode(int id);
  void OnRecordTypeRadio(int id);
  void OnCardTypeChanged();
  void OnCardConfig();
  void QueryRecords();
  void CheckAll();
  // A by-time row for the span: the only row, checked and selected.
  void AddTimeSpanRow(int deviceId, int channel, const RecordTime& start, const RecordTime& end);

  // ---- actions on the rows ----
  void PlaySelected();
  // The first selected row (a double click).
  void PlayRow();
  void DownloadSelected();
  void ConvertSelected();
  // The span of a successful by-time test, into the record-day requests of the windows
  // that will play it.
  void StoreTimeSpan(const RecordTime& start, const RecordTime& end);

  // ---- state, for the container and tests ----
  const std::vector<RecordFileRecord>& Results() const { return results_; }
  int RecordType() const { return recordType_; }
  int CurrentDevice() const { return currentDevice_; }
  int LastQueriedDevice() const { return lastQueriedDevice_; }
  const std::string& CardSearchText() const { return cardSearchText_; }
  bool AllChannelMode() const { return allChannel_; }
  bool MultiChannelMode() const { return multiChannel_; }
  bool AssociateMode() const { return associate_; }
  bool ResetOnShowPending() const { return resetOnShow_; }
  // The multi-channel list's keys (device id x 10000 + channel), in list order.
  std::vector<int> ChannelEntries() const;
  CCardConfigDlg& CardDialog() { return *cardDlg_; }

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Enter and Escape do nothing on a page.
  void accept() override {}
  void reject() override {}

 private:
  // CDevQueryFileDlg.cpp
  void BuildControls();
  void FillDeviceList(int lockedDevice, int* lockedIndex);
  void SetWholeDay();
  void ResetDate();
  void ReadCheckBoxes();
  void WriteCheckBoxes();
  void StopAllPlaybackWindows();
  int SelectedDevice() const;
  int SelectedChannel() const;
  void Box(const std::string& english, uint32_t icon);
  void InfoBox(const std::string& english);

  // CDevQueryFileDlgQuery.cpp
  bool ReadSpan(RecordTime& start, RecordTime& end) const;
  void QueryByTime(const RecordTime& start, const RecordTime& end);
  void QueryByFile(const RecordTime& start, const RecordTime& end);
  void AppendFileRow(const RecordFileRecord& record);
  void ClearResults();

  // CDevQueryFileDlgActions.cpp
  // Plays one record as a single checked record or a double-clicked row plays it: the
  // result, or 1 when a multi-channel span played (it reports its own failures).
  int PlayOne(const RecordFileRecord& record, bool fromRow);
  void PlayChannelsByTime(const RecordTime& start, const RecordTime& end);
  void StartDayQueries(int which);
  void NotifyFilePlayback(int window);
  void ShowPlayResult(int result);
  // Clears the prepared and by-time flags of a window's request (it plays files now).
  void EndDayBar(int window);
  int SelectedPlaybackWindow();
  PlaybackFileList* Playback(int window);
  std::vector<int> CheckedRows() const;

  IRecordsCore& core_;
  CClientConfig& config_;
  IRecordPagesHost& host_;
  IRecordManage& container_;

  int recordType_ = 0;
  int currentDevice_ = 0;
  std::vector<RecordFileRecord> results_;  // row i shows results_[i]
  std::string cardSearchText_;
  std::unique_ptr<CCardConfigDlg> cardDlg_;
  bool checkAll_ = false;
  bool resetOnShow_ = false;
  bool allChannel_ = false;
  bool multiChannel_ = false;
  bool associate_ = false;
  int lastQueriedDevice_ = -1;

  QComboBox* devices_ = nullptr;
  QComboBox* channels_ = nullptr;
  QListWidget* multiList_ = nullptr;
  QComboBox* cardType_ = nullptr;
  ui::DateTimePicker* date_ = nullptr;
  ui::DateTimePicker* timeFrom_ = nullptr;
  ui::DateTimePicker* timeTo_ = nullptr;
  ui::ReportListView* list_ = nullptr;
  CWndResizeInfo layout_;
};

}  // namespace tavix
