#pragma once
// The linkage records page: searches the client's recording index for files recorded on
// one device's channel because another device's alarm input or video channel raised an
// alarm, filtered by alarm device and channel, linkage device and channel, alarm kind and
// time span; plays, converts, backs up and deletes the checked results.
#include <QDateTime>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "View/records/RecordPages.h"
#include "core/DeviceSummary.h"
#include "ui/CWndResizeInfo.h"
#include "ui/kit/CTemplateDialog.h"

class QComboBox;

namespace tavix {

class CClientConfig;
class IRecordsCore;
struct RecordFileRow;

namespace ui {
class DateTimePicker;
class ReportListView;
}  // namespace ui

class CQueryLinkageRecordDlg : public ui::CTemplateDialog, public IRecordPage {
 public:
  static constexpr int kTemplateId = 246;
  static constexpr int kGroupLinkage = 1039;
  static constexpr int kAlarmCheck = 1876;
  static constexpr int kAlarmDevice = 1872;
  static constexpr int kAlarmChannel = 1873;
  static constexpr int kLinkageCheck = 1877;
  static constexpr int kLinkageDevice = 1874;
  static constexpr int kLinkageChannel = 1875;
  static constexpr int kGroupType = 1115;
  static constexpr int kOuterAlarm = 1878;
  static constexpr int kMotion = 1879;
  static constexpr int kVideoLost = 1880;
  static constexpr int kVideoCover = 1881;
  static constexpr int kGroupParameter = 1116;
  static constexpr int kStartLabel = 1117;
  static constexpr int kEndLabel = 1118;
  static constexpr int kStartDate = 1047;
  static constexpr int kEndDate = 1045;
  static constexpr int kStartTime = 1044;
  static constexpr int kEndTime = 1046;
  static constexpr int kQuery = 1008;
  static constexpr int kGroupResult = 1121;
  static constexpr int kList = 1010;
  static constexpr int kDelete = 1130;
  static constexpr int kToAvi = 1132;
  static constexpr int kBackup = 1131;
  static constexpr int kPlay = 1011;

  // Index types of the alarm kinds.
  static constexpr int32_t kTypeMotion = 100;
  static constexpr int32_t kTypeVideoLost = 101;
  static constexpr int32_t kTypeVideoCover = 102;
  static constexpr int32_t kTypeOuterAlarm = 103;

  enum Column {
    kColNo,
    kColStart,
    kColEnd,
    kColLength,
    kColPath,
    kColType,
    kColAlarmDevice,
    kColLinkageDevice,
    kColDeviceId,
    kColChannel,
    kColFileType,
    kColumnCount
  };

  CQueryLinkageRecordDlg(IRecordsCore& core, CClientConfig& config, IRecordPagesHost& host, IRecordManage& manage,
                         QWidget* parent = nullptr);
  ~CQueryLinkageRecordDlg() override;

  QWidget* Window() override { return this; }
  void ResetDevices() override;
  void LockToDevice(int deviceId, int channel) override;
  void SetResetOnShow() override { resetOnShow_ = true; }
  void ClosePreview() override;

  // The actions of the buttons, the list and its header.
  void OnQuery();
  void OnPlay();
  void OnRowDoubleClick();
  void OnToAvi();
  void OnBackup();
  void OnDelete();
  void OnHeaderDblClick();

  // Column texts of a result row.
  static std::string AlarmKindText(int32_t type);
  std::string AlarmDeviceText(const RecordFileRow& row);
  std::string LinkageDeviceText(const RecordFileRow& row);

  ui::ReportListView* List() const { return list_; }
  IPreviewPicture* Preview() const { return preview_.get(); }
  bool ResetOnShowPending() const { return resetOnShow_; }

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void reject() override {}
  void accept() override {}

 private:
  struct RowValues {
    std::string path;
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t fileType = 0;
  };

  void FillDevices();
  void FillAlarmChannels();
  void FillLinkageChannels();
  void ApplyChannelKind();
  void ApplyAlarmCheck();
  void ApplyLinkageCheck();
  // The (device, channel) filter of a pair: -1, -1 unless its box is ticked.
  void PairFilter(int checkId, QComboBox* devices, QComboBox* channels, int32_t& device, int32_t& channel) const;
  RowValues ValuesOf(int row) const;
  // Plays the rows: record files in playback windows, the first picture in its viewer.
  void PlayRows(const std::vector<RowValues>& rows);
  void ShowPicture(const std::string& path);
  // A regular file whose real path lies below a configured recording or picture folder.
  bool IsManagedFile(const std::string& path) const;
  void ResetTimes();
  void InfoBox(const std::string& english);

  IRecordsCore& core_;
  CClientConfig& config_;
  IRecordPagesHost& host_;
  IRecordManage& manage_;
  std::vector<DeviceSummary> devices_;
  QComboBox* alarmDevices_ = nullptr;
  QComboBox* alarmChannels_ = nullptr;
  QComboBox* linkageDevices_ = nullptr;
  QComboBox* linkageChannels_ = nullptr;
  ui::DateTimePicker* startDate_ = nullptr;
  ui::DateTimePicker* endDate_ = nullptr;
  ui::DateTimePicker* startTime_ = nullptr;
  ui::DateTimePicker* endTime_ = nullptr;
  ui::ReportListView* list_ = nullptr;
  std::unique_ptr<IPreviewPicture> preview_;
  bool selectAll_ = false;
  bool resetOnShow_ = false;
  CWndResizeInfo layout_;
};

}  // namespace tavix
