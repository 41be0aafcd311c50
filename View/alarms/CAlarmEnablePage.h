#pragma once
// The "Add/RemoveDefend" page: the four alarm types armed as a whole, and for the device
// chosen in the list each video channel (motion, video loss, video cover) and each alarm
// input, in a grid that scrolls inside a fixed frame. It edits its own copy of the alarm
// enable store. The store keeps 256 channels and 256 inputs per device: a larger device
// shows its first 256 rows and a note.
#include <array>
#include <cstdint>
#include <vector>

#include "config/CAlarmEnableConfig.h"
#include "ui/kit/CTemplatePage.h"

class QCheckBox;
class QLabel;
class QScrollBar;

namespace tavix {

class CClientConfig;
class IAlarmConfigCore;

struct ArmChannelFlags {
  int32_t index = 0, motion = 0, lost = 0, cover = 0;
};
struct ArmInputFlag {
  int32_t index = 0, armed = 0;
};

// How the grid asks its owner for a device's flags and reports each click.
class IAlarmEnableSubEventDeal {
 public:
  virtual ~IAlarmEnableSubEventDeal() = default;
  virtual void GetDeviceFlags(int deviceId, int channels, int inputs, std::vector<ArmChannelFlags>& channelFlags,
                              std::vector<ArmInputFlag>& inputFlags) = 0;
  virtual void OnMotionChanged(int channel, int value, int allSet) = 0;
  virtual void OnLostChanged(int channel, int value, int allSet) = 0;
  virtual void OnCoverChanged(int channel, int value, int allSet) = 0;
  virtual void OnAlarmInChanged(int input, int value, int allSet) = 0;
  virtual void ScrollBy(int up) = 0;
};

// The grid: one row of boxes per video channel and per alarm input (controls 2024 + i
// labels, 3024/4024/5024 + i motion, lost and cover, 6024 + i inputs, 7024 + i their
// labels). Rows are made when a device first needs them and only hidden afterwards.
class CAlarmEnableSubPage : public ui::CTemplatePage {
 public:
  static constexpr int kTemplateId = 210;
  static constexpr int kLabelBase = 2024, kMotionBase = 3024, kLostBase = 4024, kCoverBase = 5024;
  static constexpr int kInputBase = 6024, kInputLabelBase = 7024;
  static constexpr int kShownInputs = 128;  // alarm inputs with a row of their own

  // columns: the horizontal extents of label, motion, lost, cover and input columns in
  // the grid's coordinates; rowHeight the height of one row.
  CAlarmEnableSubPage(QWidget* parent, const std::array<std::pair<int, int>, 5>& columns, int rowHeight);

  void SetOwner(IAlarmEnableSubEventDeal* owner) { owner_ = owner; }
  void ShowDevice(int deviceId, IAlarmConfigCore& core);
  void SetColumn(int column, int value);
  int ChannelCount() const { return channels_; }
  int InputCount() const { return inputs_; }
  int CreatedChannelRows() const { return createdChannels_; }
  int CreatedInputRows() const { return createdInputs_; }
  int RowStep() const { return rowHeight_ + 5; }
  int ContentHeight() const;
  // Column values: 0 motion, 1 lost, 2 cover, 3 inputs.
  const std::vector<int32_t>& Values(int column) const { return values_[static_cast<size_t>(column)]; }

 private:
  void CreateRows(int channelRows, int inputRows);
  void ShowValues();
  void OnBoxClicked(int column, int row);

  std::array<std::pair<int, int>, 5> columns_;
  int rowHeight_;
  int channels_ = 0, inputs_ = 0;
  int createdChannels_ = 0, createdInputs_ = 0;
  std::array<std::vector<int32_t>, 4> values_;
  std::vector<QLabel*> labels_, inputLabels_;
  std::array<std::vector<QCheckBox*>, 4> boxes_;
  IAlarmEnableSubEventDeal* owner_ = nullptr;
};

class CAlarmEnablePage : public ui::CTemplatePage, public IAlarmEnableSubEventDeal {
 public:
  static constexpr int kTemplateId = 160;
  static constexpr int kMotionType = 1287, kLostType = 1288, kCoverType = 1289, kOuterType = 1290;
  static constexpr int kDeviceList = 1286;
  static constexpr int kHeader = 1144;
  static constexpr int kFrame = 1138;
  static constexpr int kScrollBar = 1139;
  static constexpr std::array<int, 4> kSelectAll = {1385, 1386, 1387, 1389};
  static constexpr int kLimitNote = 1390;
  static constexpr int kPageRows = 18;

  CAlarmEnablePage(IAlarmConfigCore& core, CClientConfig& config, QWidget* parent);
  ~CAlarmEnablePage() override;

  CAlarmEnableConfig& Store() { return store_; }
  void Reload(int fromCore);
  void FillDeviceList();
  void ShowSelectedDevice();
  // Row of the device list (-1 none); shows that device.
  void SelectDeviceRow(int row);
  void OnTypeChanged(int box);
  void OnSelectAll(int column);
  CAlarmEnableSubPage& Grid() { return *grid_; }
  QScrollBar* ScrollBar() const { return scroll_; }
  // Moves the grid to the scroll position.
  void ScrollTo(int position);

  void GetDeviceFlags(int deviceId, int channels, int inputs, std::vector<ArmChannelFlags>& channelFlags,
                      std::vector<ArmInputFlag>& inputFlags) override;
  void OnMotionChanged(int channel, int value, int allSet) override;
  void OnLostChanged(int channel, int value, int allSet) override;
  void OnCoverChanged(int channel, int value, int allSet) override;
  void OnAlarmInChanged(int input, int value, int allSet) override;
  void ScrollBy(int up) override;

 protected:
  void OnCommand(int id, int code) override;
  void OnFitted() override;

 private:
  // Makes the grid and the scroll bar for the frame's current place (again after a fit).
  void BuildGrid();
  AlarmEnableDevice* SelectedRecord();
  void OnGridClick(int column, int index, int value, int allSet);
  void UpdateScrollBar();
  void ShowTypeValues();

  IAlarmConfigCore& core_;
  CClientConfig& config_;
  CAlarmEnableConfig store_;
  CAlarmEnableSubPage* grid_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  int rememberedRow_ = -1;
};

}  // namespace tavix
