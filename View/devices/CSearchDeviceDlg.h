#pragma once
// The LAN search dialog: lists the devices that answer a search (one row per found-device
// message, taken from the core's queue) and adds the checked ones to the device list
// editor with the default device login, which the operator may change here (user name
// and the password typed twice; the password is stored sealed and shown nowhere). The
// search goes to the configured target (Tavix_LanSearchIP, Tavix_LanSearchPort). Made once
// by the editor as its child, kept hidden between searches. UI thread only.
#include <string>

#include "View/devices/SearchDevice.h"
#include "ui/kit/CTemplateDialog.h"

class QKeyEvent;

namespace tavix {

class CClientConfig;
class IDevicesCore;
class CSupperEdit;
struct DeviceInfo;
namespace ui {
class ReportListView;
}

// What the search dialog needs of the main dialog.
class ISearchDeviceHost {
 public:
  virtual ~ISearchDeviceHost() = default;
  // The main dialog's slide-in notice (display values 0, 10, 1000, 10, 10).
  virtual void PopupNotice(const std::string& title, const std::string& text) {
    static_cast<void>(title);
    static_cast<void>(text);
  }
};

class CSearchDeviceDlg : public ui::CTemplateDialog, public ISearchDeviceDlg {
 public:
  static constexpr int kTemplateId = 233;
  static constexpr int kGroup = 1020;
  static constexpr int kList = 1022;
  static constexpr int kSearch = 4;
  static constexpr int kAdd = 1845;
  static constexpr int kOk = 1424;
  static constexpr int kCancel = 1014;
  // The default device login.
  static constexpr int kLoginGroup = 1849;
  static constexpr int kLoginUser = 1846;
  static constexpr int kLoginPassword = 1847;
  static constexpr int kLoginConfirm = 1850;
  static constexpr int kLoginSave = 1848;
  // Columns of the list.
  static constexpr int kColNo = 0, kColIp = 1, kColPort = 2, kColMask = 3, kColGateway = 4, kColMac = 5;
  // What an added device gets besides its address.
  static constexpr const char* kAddedType = "IPC";
  static constexpr uint16_t kAddedDdnsPort = 7070;

  CSearchDeviceDlg(IDevicesCore& core, CClientConfig& config, ISearchedDeviceSink& sink, ISearchDeviceHost& host,
                   QWidget* parent = nullptr);
  ~CSearchDeviceDlg() override;

  // ISearchDeviceDlg.
  QWidget* Window() override { return this; }
  void StartSearch() override;
  void Close() override;
  int OnDeviceFound() override;
  void ResetSelectAll() override { selectAll_ = 0; }

  // Adds the checked rows, first to last, after the operator confirmed; stops at the first
  // row the editor refuses with a non-zero result.
  void OnAddToDeviceList();
  // The header's double click on column 0: flips the toggle and checks or clears every row.
  void OnHeaderDblClk(int column);
  // Stores the user name and the password typed twice; a message tells the outcome. The
  // password boxes are emptied either way. 0 saved, -1 refused.
  int OnSaveDefaultLogin();
  // The device record an added row makes.
  DeviceInfo MakeDevice(int row, const std::string& user, const std::string& password) const;

  ui::ReportListView& List() { return *list_; }
  int SelectAll() const { return selectAll_; }

 protected:
  void OnCommand(int id, int code) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override { Close(); }
  void accept() override {}

 private:
  int Ask(const std::string& english, uint32_t type);

  IDevicesCore& core_;
  CClientConfig& config_;
  ISearchedDeviceSink& sink_;
  ISearchDeviceHost& host_;
  ui::ReportListView* list_ = nullptr;
  CSupperEdit* user_ = nullptr;
  CSupperEdit* password_ = nullptr;
  CSupperEdit* confirm_ = nullptr;
  int32_t selectAll_ = 0;
};

}  // namespace tavix
