#pragma once
// The tour page of the decoder operation window: the tour of one TV output of the decoder
// shown there (pictures of one or four panes of chosen decode channels, one interval for
// the whole tour). It lists the tour, adds pictures built from the decode-channel boxes,
// deletes pictures and sets the interval and which pictures take part.
//
// Calls that wait on the decoder run on the page's worker in the order given; the list is
// filled again on the UI thread when the tour has been read back.
#include <array>
#include <cstdint>
#include <vector>

#include "View/decoders/INvdOperatePages.h"
#include "core/decoders/CNvdManager.h"
#include "ui/CCtrlColorChange.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/DeviceCallQueue.h"

namespace tavix {

class CClientConfig;
class IDeviceDirectory;

namespace ui {
class ReportListView;
}

class CNvdTourDlg : public CSkinDialog, public INvdOperatePage {
 public:
  static constexpr int kTemplateId = 200;
  static constexpr int kOutputList = 1097, kAreaModel = 1098, kQuery = 1015, kAdd = 1016, kTourList = 1084,
                       kInterval = 1085, kTour = 1011, kDelete = 1008, kDeleteAll = 1009;
  // The boxes of decode channels 0 to 15.
  static constexpr std::array<int, 16> kChannelBoxes{1086, 1087, 1088, 1089, 1090, 1091, 1092, 1093,
                                                     1095, 1094, 1036, 1096, 1038, 1039, 1040, 1041};
  static constexpr int kWaitMs = 1000;
  static constexpr int kMinInterval = 5, kMaxInterval = 120;
  static constexpr int kMaxRows = kNvdTourSlots;

  CNvdTourDlg(CNvdManager& decoders, IDeviceDirectory& directory, CClientConfig& config, QWidget* parent = nullptr);
  ~CNvdTourDlg() override;

  QWidget* Widget() override { return this; }
  void ShowDecoder(int decoderId) override;
  // Lists the tour of the selected output again ("Query").
  void RefreshList();

  // Controls, as their clicks and selections run them.
  void OnChannelBox(int box);  // box 1 to 16
  void OnAreaModelChanged();
  void OnOutputChanged();
  void OnAdd();
  void OnTourButton();
  void OnDelete(bool all);

  // State, for tests.
  int DecoderId() const { return decoderId_; }
  const std::vector<int>& Selection() const { return selection_; }
  int SelectedCount() const { return selectedCount_; }
  int MostSelectable() const { return mostSelectable_; }
  ui::ReportListView* TourList() const;
  // Waits until every queued decoder call has run and its result has been taken.
  void WaitIdle();

 protected:
  void OnCommand(int id, int code) override;
  void OnOK() override {}
  void OnCancel() override {}
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Listed {
    bool read = false;
    NvdTourRecord tour{};
    std::array<NvdTourItem, kNvdTourSlots> items{};
  };
  void ClearSelection();
  void ShowBoxes();
  void Fill(int output, const Listed& listed);
  // Runs the change on the worker, then reads the output's tour and lists it.
  void ChangeAndList(int output, std::function<int(CNvdManager&)> change, bool reportFailure);
  void Message(const char* text);

  CNvdManager& decoders_;
  IDeviceDirectory& directory_;
  CClientConfig& config_;
  CCtrlColorChange colours_;
  CWndResizeInfo layout_;

  int decoderId_ = 0;
  int currentOutput_ = 1;  // -1: none
  uint64_t generation_ = 0;
  std::array<int, 16> boxes_{};
  int selectedCount_ = 0;
  int mostSelectable_ = 1;
  std::vector<int> selection_;  // decode channels in the order their boxes were checked
  std::vector<int> rowEntry_;   // the tour entry each row lists
  std::vector<int> rowSlot_;    // its item slot

  DeviceCallQueue calls_{"decoder tour calls"};  // last: joined first
};

}  // namespace tavix
