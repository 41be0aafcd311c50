#pragma once
// The decode-tour page of the decoder operation window: the decode tour of one decode
// channel of the decoder shown there (source channels decoded one after the other, each for
// its stay time). Sources are dropped on the page from the window's source tree; the list
// is edited on the page, written back with "Save", and the tour is started, stopped,
// paused and resumed on the decoder.
//
// Calls that wait on the decoder run on the page's worker in the order given (a save
// before the read of the next decode channel); results come back to the UI thread, and one
// for a decoder the page no longer shows is dropped.
#include <cstdint>
#include <string>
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

class CNvdDecodeTourDlg : public CSkinDialog, public INvdOperatePage {
 public:
  static constexpr int kTemplateId = 274;
  static constexpr int kDecoderLabel = 1970, kDecoderTitle = 1973, kChannelList = 1019, kStayTime = 1302,
                       kVideoLabel = 1971, kVideoChannel = 1966, kAdd = 1011, kUpdate = 1141, kCancelEdit = 1012,
                       kDelete = 1130, kDeleteAll = 1009, kEntryList = 1967, kSave = 1424, kPause = 1968,
                       kResume = 1969, kStop = 1025, kStart = 1008;
  static constexpr int kWaitMs = 1000;
  static constexpr int kMinStay = 10, kMaxStay = 120, kDefaultStay = 10;
  static constexpr int kMaxRows = 32;
  // Tour actions of the decoder.
  enum Action { kActionStop = 0, kActionStart = 1, kActionPause = 2, kActionResume = 3 };

  CNvdDecodeTourDlg(CNvdManager& decoders, IDeviceDirectory& directory, CClientConfig& config,
                    QWidget* parent = nullptr);
  ~CNvdDecodeTourDlg() override;

  QWidget* Widget() override { return this; }
  void ShowDecoder(int decoderId) override;
  // A source channel (device id x 10000 + channel index) dropped on the page.
  void OnSourceChannel(int channelKey) override;

  // Reads the tour of the decode channel of list item `index`: 0 (the read is on its way),
  // -3 for an index that is no item.
  int LoadDecodeTour(int index);
  // "Save": the working list to the decode channel shown.
  void SaveDecodeTour();

  // Controls, as their clicks and selections run them.
  void OnAdd();
  void OnUpdate();
  void OnDelete();
  void OnDeleteAll();
  void OnCancelEdit();
  void OnRowClicked(int row);
  void OnChannelChanged(int index);
  void OnControl(Action action);

  // State, for tests.
  int DecoderId() const { return decoderId_; }
  const std::vector<DecodeTourEntry>& WorkingList() const { return working_; }
  const DecodeTourEntry& CurrentEntry() const { return current_; }
  int CheckedCount() const { return checkedCount_; }
  ui::ReportListView* EntryList() const;
  // The text naming an entry's source channel.
  std::string SourceText(const DecodeTourEntry& entry) const;
  // Waits until every queued decoder call has run and its result has been taken.
  void WaitIdle();

 protected:
  void OnCommand(int id, int code) override;
  void OnOK() override {}
  void OnCancel() override {}
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ResetFields();
  void EnableEditing(bool on);
  // The decode channel of list item `index` (its number less 1); -1 for no item.
  int ChannelOf(int index) const;
  // The stay time typed; shows the message and gives -1 when out of range.
  int TakeStayTime();
  void Message(const char* text);
  void SaveChannel(int channel);
  void Renumber();
  void RecountChecked();

  CNvdManager& decoders_;
  IDeviceDirectory& directory_;
  CClientConfig& config_;
  CCtrlColorChange colours_;
  CWndResizeInfo layout_;

  int decoderId_ = 0;
  uint64_t generation_ = 0;
  std::string streamText_;
  int32_t streamValue_ = 0;
  DecodeTourEntry current_{};
  std::vector<DecodeTourEntry> loaded_;
  std::vector<DecodeTourEntry> working_;
  int channelIndex_ = 0;
  bool saved_ = false;
  int clickedRow_ = -1;
  int checkedCount_ = 0;
  int busy_ = 0;  // > 0: list notifications are ignored

  DeviceCallQueue calls_{"decode tour calls"};  // last: joined first
};

}  // namespace tavix
