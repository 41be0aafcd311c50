#pragma once
// The RS-485 lines of the video channels as the PTZ page and the merged serial page edit
// them: the page record of page command 39, the channel marks of a per-channel device,
// the channel shown, its show and store, and Copy into other channels.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/SerialRecords.h"
#include "controls/paramdesk/pages/SerialLineParts.h"

class QWidget;

namespace tavix::ui {
class CDialogControls;
}

namespace tavix::paramdesk {

class CPtzLines {
 public:
  static constexpr int kPtzCommand = 39;

  // `page` shows the lines (its controls named as in lineparts) and parents the task
  // strips; `context` is the page's and outlives this.
  CPtzLines(QWidget& host, ui::CDialogControls& page, const PageContext& context, const lineparts::LineIds& ids);

  serial::PtzPageRecord& Record() { return record_; }
  const serial::PtzPageRecord& Record() const { return record_; }
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }
  std::array<uint32_t, 32>& Marks() { return marks_; }
  const std::array<uint32_t, 32>& Marks() const { return marks_; }
  int Shown() const { return shown_; }
  bool RemotePtz() const { return remotePtz_; }

  void SetPerChannel(bool perChannel) { perChannel_ = perChannel; }
  void SetRemotePtz(bool remotePtz) { remotePtz_ = remotePtz; }
  // Nothing shown (after the lists are filled).
  void Reset() { shown_ = -1; }

  // On a per-channel device, reads a channel's entry unless its mark says it was read.
  void LoadChannel(int channel);
  // Shows the channel (the one shown before is stored first); nothing for a channel
  // outside 0..31 or the one shown.
  void Show(int channel);
  void StoreShown();
  void Store(int channel);
  // The PTZ type changed: a remote channel hides its line rows, a matrix protocol keeps
  // its row.
  void TypeChanged();
  // The shown controls into every channel whose bit 31 - i is set in the mask. On a
  // per-channel device a channel not read yet is read first (its slice goes back whole)
  // and left out when that read fails.
  void Copy(uint32_t mask);

 private:
  // Reads the channels in one task batch; true for each that was read.
  std::vector<bool> Read(const std::vector<int>& channels);

  QWidget& host_;
  ui::CDialogControls& page_;
  const PageContext& context_;
  lineparts::LineIds ids_;
  serial::PtzPageRecord record_{};
  std::array<uint32_t, 32> marks_{};
  int shown_ = -1;
  bool perChannel_ = false;
  bool remotePtz_ = false;
};

}  // namespace tavix::paramdesk
