#pragma once
// The Wi-Fi hotspot page (type 525, dialog 5172, "WIFI Configration"): the device's list
// of hotspots (configuration 71: those it sees and those it holds a configuration for),
// the hotspot it is connected to (host row 124) and the Wi-Fi switch. A saved entry is
// edited in CWifiStaticConfigDlg, a found one in CWifiConnectDlg; edits stay pending
// until Save, which deletes the old configuration of every marked row (row 123) and then
// writes the pending block. "Static Configuration" with no row selected adds one (row 122).
#include <QTimer>
#include <functional>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/HotspotModel.h"

class QMouseEvent;

namespace tavix::ui {
class ReportListView;
}

namespace tavix::extrapages {

class CWifiHotspotPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 5172;
  static constexpr int kDeleteWaitMs = 1000;
  enum Id : int {
    kEnable = 242, kList = 5174, kStaticConfig = 5175, kRefreshList = 5176, kDelete = 461, kSave = 431,
    kCurrent = 1834, kAddress = 265, kMask = 266, kGateway = 509,
    kSwitchFrame = 2001, kWorkFrame, kCurrentLabel, kAddressLabel, kMaskLabel, kGatewayLabel,
  };

  CWifiHotspotPage(CExtrapagesCtrl* control, QWidget* parent);

  ui::ReportListView* List() const;
  const hotspot::Edits& Edits() const { return edits_; }
  bool Waiting() const { return deadline_ >= 0; }
  // Ends the wait after a delete once the clock has passed its end.
  void CheckWait();

  void RefreshList();
  void OnStaticConfig();
  void OnListDblClk();
  void OnDelete();
  void Save();

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool ReadLists();
  void FillList();
  int SelectedRow() const;
  // Runs the dialog for the row's entry; the edited entry when it ended with OK.
  bool EditEntry(int row, hotspot::Entry& entry, bool& staticDialog);
  void ApplyEdit(int row, const hotspot::Entry& edited, bool check);
  void AddStatic();
  bool SendDelete(const hotspot::Configuration& configuration);
  bool AskRewrite();
  std::string Tr(const std::string& text) const;

  hotspot::Edits edits_;
  hotspot::Current current_{};
  bool loaded_ = false;  // a list was read: Save never sends a list it did not read
  int64_t deadline_ = -1;
  QTimer waitPoll_;
};

}  // namespace tavix::extrapages
