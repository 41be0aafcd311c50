#pragma once
// The "DownLoad" page: the core's list of device recordings being downloaded into local
// files, one row an entry with its progress, and Stop for the checked rows. Its one-second
// timer also runs the core's download list, so downloads advance while the page exists.
#include <cstdint>
#include <string>

#include "View/records/CJobListDlg.h"

namespace tavix {

class IRecordsCore;
struct DeviceInfo;
struct VideoWndInfo;

class CDownLoadListDlg : public CJobListDlg {
 public:
  static constexpr int kTemplateId = 177;
  static constexpr int kGroup = 1054;
  static constexpr int kList = 1055;
  static constexpr int kStop = 1008;

  // Columns of the list.
  enum Column { kColNo, kColChannel, kColPercent, kColStart, kColEnd, kColType };

  CDownLoadListDlg(IRecordsCore& core, IRecordPagesHost& host, QWidget* parent = nullptr);
  ~CDownLoadListDlg() override;

  // One tick: a step of the core's download list, then the rows.
  void OnTimer() override;
  // Brings the rows in line with the core's list without stepping it.
  void RefreshRows();
  // Stop: cancels the checked rows' downloads after the operator agrees.
  void OnStop() override;

  // The texts of an entry's columns 1 and 2 (channel and progress).
  static std::string ChannelText(const DeviceInfo& device, const VideoWndInfo& slot);
  static std::string PercentText(const VideoWndInfo& slot);
  static std::string TimeText(const NetSdkTime& t);

 private:
  IRecordsCore& core_;
  IRecordPagesHost& host_;
};

}  // namespace tavix
