#pragma once
// The Wi-Fi page (type 500, dialog 236, "Wireless"): the device's Wi-Fi switch and the
// network it joins (SSID, link mode, encryption, key format, active key, up to four keys),
// and a search for the networks the device sees. A failed read is tried again after
// 2000 ms, four reads in all; a save waits 10000 ms before reading again. Both waits run
// on the program clock with the page disabled. A save sends only keys that match their
// checks and are what the prompt announces.
#include <QTimer>
#include <functional>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/WifiModel.h"

namespace tavix::ui {
class ReportListView;
}

namespace tavix::extrapages {

class CWifiPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 236;
  static constexpr int kReadTries = 4;
  static constexpr int kRetryWaitMs = 2000;
  static constexpr int kSavedWaitMs = 10000;
  enum Id : int {
    kSearch = 240, kSearching = 1852, kList = 1842, kEnable = 242, kSsid = 1843,
    kModeAuto = 1106, kModeAdhoc = 1844, kModeInfra = 1845,
    kEncryptOff = 1043, kEncryptOn = 1859,
    kWep64 = 1044, kWep128 = 1045, kWpaTkip = 388, kWpaAes = 389,
    kAscii = 1046, kHex = 1047,
    kFirstIndex = 1048,        // 1048..1051
    kFirstKey = 3846,          // 3846..3849
    kFirstCheck = 3850,        // 3850..3853
    kKeyLabel = 1839, kCheckLabel = 1840, kPrompt = 2068, kSave = 237, kRefresh = 235,
    kSsidLabel = 2001, kModeLabel, kEncryptLabel, kTypeLabel, kKeyTypeLabel, kIndexLabel, kFrame,
  };

  CWifiPage(CExtrapagesCtrl* control, QWidget* parent);

  const wifi::Record& Record() const { return record_; }
  bool Loaded() const { return loaded_; }
  int KeyLimit() const { return keyLimit_; }
  ui::ReportListView* List() const;
  bool Waiting() const { return deadline_ >= 0; }
  // Ends a wait once the clock has passed its end and runs what follows it.
  void CheckWait();
  // A double click on the selected row.
  void OnListDblClk();

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;

 private:
  void TryRead();
  void ShowRecord();
  void ShowKeyArea(bool on);
  void SetKeyLabels(bool wpa);
  void SetKeyLimit(bool on);
  void OnKeyEdit(int id);
  void OnSave();
  void OnSearch();
  wifi::Choice ReadChoice() const;
  int CheckedOf(std::initializer_list<int> ids) const;
  std::string Tr(const std::string& text) const;
  void StartWait(int ms, std::function<void()> then);

  wifi::Record record_{};
  wifi::SearchRecord search_{};
  bool loaded_ = false;
  int keyLimit_ = wifi::kDefaultKeyLimit;
  int reads_ = 0;
  bool filling_ = false;
  int64_t deadline_ = -1;
  std::function<void()> afterWait_;
  QTimer waitPoll_;
};

}  // namespace tavix::extrapages
