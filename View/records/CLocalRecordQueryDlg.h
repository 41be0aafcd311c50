#pragma once
// The local records page of the record management window: searches the client's own
// recording index ("RecordList.db") by device, channel, time span, record type and file
// type, and acts on the checked rows: play, convert to AVI, back up, delete.
//
// Files are touched only where the program writes them: a picture opens in the desktop's
// viewer only when it is an image file below a configured recording or picture folder
// (others use the internal preview), and Delete removes only regular files below those
// folders; any other path keeps its file and its rows and is logged.
#include <memory>
#include <string>
#include <vector>

#include "View/records/RecordPages.h"
#include "ui/CWndResizeInfo.h"
#include "ui/kit/CTemplateDialog.h"

class QComboBox;

namespace tavix {

class CClientConfig;
class IRecordsCore;

namespace ui {
class DateTimePicker;
class ReportListView;
}  // namespace ui

class CLocalRecordQueryDlg : public ui::CTemplateDialog, public IRecordPage {
 public:
  static constexpr int kTemplateId = 178;
  static constexpr int kDeviceGroup = 1039;
  static constexpr int kDeviceLabel = 1114;
  static constexpr int kDevices = 1049;
  static constexpr int kChannels = 1017;
  static constexpr int kTypeGroup = 1115;
  static constexpr int kTypeRecord = 1040;
  static constexpr int kTypeAlarm = 1041;
  static constexpr int kTypeCard = 1043;
  static constexpr int kTypeOther = 1042;
  static constexpr int kParamGroup = 1116;
  static constexpr int kStartLabel = 1117;
  static constexpr int kEndLabel = 1118;
  static constexpr int kStartDate = 1047;
  static constexpr int kEndDate = 1045;
  static constexpr int kStartTime = 1044;
  static constexpr int kEndTime = 1046;
  static constexpr int kFileTypeLabel = 1119;
  static constexpr int kFileType = 1009;
  static constexpr int kCardLabel = 1120;
  static constexpr int kCardNo = 1048;
  static constexpr int kQuery = 1008;
  static constexpr int kResultGroup = 1121;
  static constexpr int kList = 1010;
  static constexpr int kDelete = 1130;
  static constexpr int kToAvi = 1132;
  static constexpr int kBackup = 1131;
  static constexpr int kPlay = 1011;

  // Columns of the result list; 6 to 8 are hidden and carry what the actions read back.
  static constexpr int kColNo = 0;
  static constexpr int kColStart = 1;
  static constexpr int kColEnd = 2;
  static constexpr int kColLength = 3;
  static constexpr int kColPath = 4;
  static constexpr int kColType = 5;
  static constexpr int kColDevice = 6;
  static constexpr int kColChannel = 7;
  static constexpr int kColFileType = 8;

  static constexpr int kUnknownDevice = 0;
  static constexpr int kMultiPlay = 1000;

  CLocalRecordQueryDlg(IRecordsCore& core, CClientConfig& config, IRecordPagesHost& host, IRecordManage& container,
                       QWidget* parent = nullptr);
  ~CLocalRecordQueryDlg() override;

  // IRecordPage
  QWidget* Window() override { return this; }
  void ResetDevices() override;
  void LockToDevice(int deviceId, int channel) override;
  void SetResetOnShow() override { resetOnShow_ = true; }
  void ClosePreview() override;

  // The page's commands (the buttons, the header and the rows call them).
  void OnDeviceChanged();
  void OnQuery();
  void OnSelectAllOrNone();
  void OnPlay();
  void OnRowDoubleClicked();
  void OnToAvi();
  void OnBackup();
  void OnDelete();

  ui::ReportListView* List() const { return list_; }
  QComboBox* Devices() const { return devices_; }
  QComboBox* Channels() const { return channels_; }
  ui::DateTimePicker* Picker(int id) const;
  bool ResetOnShow() const { return resetOnShow_; }
  IPreviewPicture* Preview() const { return preview_.get(); }

  // The translated text of an index row's record type.
  static std::string RecordTypeText(int type);
  // The real paths of the configured recording folders (";" list) and picture folder.
  static std::vector<std::string> AllowedFolders(const std::string& recordFolders, const std::string& pictureFolder);
  // True when the path is an existing regular file whose real path lies below a folder.
  static bool IsRegularFileBelow(const std::string& path, const std::vector<std::string>& folders);
  // True for the extensions of picture files the viewer may open.
  static bool HasImageExtension(const std::string& path);

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Enter and Escape do nothing on the page.
  void accept() override {}
  void reject() override {}

 private:
  struct CheckedRow {
    int row = 0;
    std::string path;
    int deviceId = 0;
    int channel = 0;
    int fileType = 0;
  };
  CheckedRow RowValues(int row) const;
  std::vector<CheckedRow> CheckedRows() const;
  void FillDeviceList();
  void PlayRows(const std::vector<CheckedRow>& rows);
  void ShowPicture(const std::string& path);
  void Box(const std::string& english);
  void NoticeDeleteFailed(const std::string& path);
  std::vector<std::string> Folders() const;
  void ResetTimes();

  IRecordsCore& core_;
  CClientConfig& config_;
  IRecordPagesHost& host_;
  IRecordManage& container_;
  QComboBox* devices_ = nullptr;
  QComboBox* channels_ = nullptr;
  QComboBox* fileType_ = nullptr;
  ui::ReportListView* list_ = nullptr;
  int recordType_ = 0;
  bool selectAll_ = false;
  // Set at creation too: the page made at login shows the time it is first shown, so a
  // search finds what was recorded since.
  bool resetOnShow_ = true;
  std::unique_ptr<IPreviewPicture> preview_;
  CWndResizeInfo layout_;
};

}  // namespace tavix
