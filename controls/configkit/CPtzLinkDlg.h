#pragma once
// "PTZ config": the PTZ action an event triggers on each channel's camera (none, preset,
// auto tour, pattern) and its number. It edits a copy of the caller's link table; on OK the
// copy takes the rows the operator touched (untouched rows keep their stored link) and the
// caller writes it back. Each configuration control opens it in its own layout and rules.
#include <functional>
#include <string>
#include <vector>

#include "controls/configkit/PtzLinkRows.h"
#include "ui/kit/CTemplateDialog.h"

class QLineEdit;

namespace tavix::configkit {

struct PtzLinkOptions {
  // FourGroups: 32 rows in four groups of eight, rows past the channel count disabled, a
  // group's header shown when the group has a channel. TwoColumns: 16 rows in two columns,
  // rows past the channel count hidden, the right header from nine channels on.
  enum class Layout { FourGroups, TwoColumns };
  Layout layout = Layout::FourGroups;
  // The language lookup for the texts (null: English).
  std::function<std::string(const char*)> translate;
  // When set, the template keeps English texts and this translates the built window.
  std::function<void(QWidget*, const ui::DialogTemplate&)> translateWindow;
  // A host switch of an action entry.
  std::function<bool(const char* key)> switchOn;
  // Whether the restricted list (no auto tour, no pattern) applies.
  std::function<bool()> restrictedList;
  // The control's own hold of a number edit to 0..255 as the operator types.
  std::function<void(QLineEdit*)> clampEdit;
  ptzlink::BadNumber badNumber = ptzlink::BadNumber::Keep;
  bool clampShown = true;      // stored numbers shown held to 0..255
  bool loadOnShow = false;     // rows filled at every showing (otherwise by DoModal)
  bool pageKeys = false;       // Enter, Escape and closing end nothing; only OK and Cancel do
  std::string objectName;
};

class CPtzLinkDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kFirstAction = 704;   // row r: 704 + r
  static constexpr int kFirstNumber = 4301;  // row r: 4301 + r
  // FourGroups: labels 320 + r; headers per group (channel, type, number).
  static constexpr int kGroupHeaders[4][3] = {{856, 1002, 1000}, {855, 1003, 1001}, {858, 742, 740}, {857, 743, 741}};
  // TwoColumns: labels and headers.
  static constexpr int kColumnLabels[16] = {320, 1323, 1324, 323, 324, 325, 326, 327,
                                            328, 329,  330,  331, 332, 333, 334, 335};
  static constexpr int kColumnHeaders[2][3] = {{856, 724, 722}, {855, 725, 723}};

  CPtzLinkDlg(QWidget* parent, PtzLinkOptions options);
  ~CPtzLinkDlg() override;

  int Rows() const;
  int LabelId(int row) const;
  // The table edited (rows beyond the dialog's are ignored, missing ones are zero).
  void SetLinks(const std::vector<ptzlink::Link>& links);
  const std::vector<ptzlink::Link>& Links() const { return working_; }
  void SetChannelCount(int channelCount);
  // Through the modal seam: true when it ended with OK (Links() then holds the edit).
  bool DoModal();

  // Fills and sets every row from the copy.
  void ShowRows();
  // Stores the touched rows into the copy and ends with OK.
  void OnOk();
  // With page keys these end nothing (as closing does).
  void reject() override;
  void accept() override;

 protected:
  void OnCommand(int id, int code) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::string T(const char* english) const;
  void FillActions(int row);

  PtzLinkOptions options_;
  std::vector<ptzlink::Link> working_;
  std::vector<bool> touched_;
  int channelCount_ = 0;
};

}  // namespace tavix::configkit
