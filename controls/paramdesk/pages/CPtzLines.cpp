/*
 * Keeps the line settings of the video channels in one record and moves them between the page's
 * controls, that record and the device. Show stores the outgoing channel before it displays the
 * next, so edits survive a channel change. On a per-channel device the marks tell which entries
 * have been read, and both LoadChannel and Copy fetch missing ones through Read.
 */
#include "controls/paramdesk/pages/CPtzLines.h"

#include <QComboBox>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::paramdesk {

CPtzLines::CPtzLines(QWidget& host, ui::CDialogControls& page, const PageContext& context,
                     const lineparts::LineIds& ids)
    : host_(host), page_(page), context_(context), ids_(ids) {}

std::vector<bool> CPtzLines::Read(const std::vector<int>& channels) {
  // The tasks hold pointers to these elements, so the vector must not be resized before the batch
  // has run.
  std::vector<int32_t> results(channels.size(), 0);
  if (!channels.empty() && context_.calls && context_.tasks && context_.runTasks) {
    CParamTaskDlg batch(&host_, *context_.calls, *context_.tasks);
    for (size_t i = 0; i < channels.size(); ++i) batch.AddTask(CParamTaskDlg::kGet, kPtzCommand, &results[i], Bytes(), channels[i]);
    context_.runTasks(batch);
  }
  std::vector<bool> read(channels.size(), false);
  for (size_t i = 0; i < channels.size(); ++i) {
    read[i] = results[i] != 0;
    // Marked only on success, so a failed channel is tried again by the next LoadChannel or Copy.
    if (read[i]) marks_[static_cast<size_t>(channels[i])] = 1;
  }
  return read;
}

void CPtzLines::LoadChannel(int channel) {
  if (perChannel_ && channel >= 0 && channel < serial::kMaxChannels && marks_[static_cast<size_t>(channel)] == 0)
    Read({channel});
}

void CPtzLines::Show(int channel) {
  if (channel < 0 || channel >= serial::kMaxChannels || channel == shown_) return;
  // Must come before shown_ changes, since it writes the controls to that channel. After Reset
  // shown_ is -1 and nothing is stored.
  StoreShown();
  shown_ = channel;
  const serial::PtzChannelEntry& entry = record_.channels[channel];
  const auto* protocols = page_.Item<QComboBox>(lineparts::kProtocol);
  lineparts::ShowChannel(page_, ids_, serial::ShowChannel(entry, protocols ? protocols->count() : 0));
  if (remotePtz_) {
    if (entry.ptzType <= 1) page_.SetCurSel(lineparts::kPtzType, entry.ptzType);
    lineparts::ShowLocalRows(page_, ids_, page_.GetCurSel(lineparts::kPtzType) != 1);
  }
  lineparts::UpdateMatrixRow(page_);
}

void CPtzLines::StoreShown() { Store(shown_); }

void CPtzLines::Store(int channel) {
  if (channel < 0 || channel >= serial::kMaxChannels) return;
  serial::StoreChannel(lineparts::ReadChannel(page_, ids_), remotePtz_, record_.channels[channel]);
}

void CPtzLines::TypeChanged() {
  lineparts::ShowLocalRows(page_, ids_, page_.GetCurSel(lineparts::kPtzType) != 1);
  lineparts::UpdateMatrixRow(page_);
}

void CPtzLines::Copy(uint32_t mask) {
  // Channel 0 is the top bit: mask 0x90000000 ticks channels 0 and 3.
  const auto ticked = [mask](int i) { return (mask & (0x80000000u >> i)) != 0; };
  std::vector<int> unread;
  if (perChannel_) {
    for (int i = 0; i < serial::kMaxChannels; ++i)
      if (ticked(i) && marks_[static_cast<size_t>(i)] == 0) unread.push_back(i);
    Read(unread);
  }
  for (int i = 0; i < serial::kMaxChannels; ++i) {
    if (!ticked(i) || (perChannel_ && marks_[static_cast<size_t>(i)] == 0)) continue;
    marks_[static_cast<size_t>(i)] = 1;
    Store(i);
  }
}

}  // namespace tavix::paramdesk
