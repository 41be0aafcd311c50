#pragma once
// The window-free rules of the alarm configuration pages: the check tree of the alarm
// information output page, the editor checks and row matching of the linkage page, and
// the row limit, select-all and scrolling of the arm and disarm pages.
#include <cstdint>
#include <string>
#include <vector>

#include "config/RecordsAlarmLink.h"

namespace tavix {

// ---- alarm information output page: the device tree's check boxes ----

struct CheckTreeDevice {
  int32_t id = 0;
  int channels = 0;  // video channels, then alarm inputs, are the device's leaves
  int inputs = 0;
};

struct CheckedSource {
  int32_t deviceId = 0;
  int32_t type = 0;   // 0 video channel, 1 alarm input
  int32_t index = 0;
  bool operator==(const CheckedSource&) const = default;
};

// A parent is checked when all its children are; checking a parent checks everything
// below it. The checked count is the number of checked leaves.
class AlarmOutputChecks {
 public:
  void Reset(std::vector<CheckTreeDevice> devices);
  void ToggleRoot();
  void ToggleDevice(size_t device);
  void ToggleLeaf(size_t device, int leaf);  // leaf: channel index, or channels + input index
  void ClearAll();

  bool RootChecked() const { return root_; }
  bool DeviceChecked(size_t device) const;
  bool LeafChecked(size_t device, int leaf) const;
  int CheckedCount() const;
  // The checked leaves device by device in tree order.
  std::vector<CheckedSource> Checked() const;
  size_t DeviceCount() const { return devices_.size(); }

 private:
  struct Node {
    CheckTreeDevice device;
    bool checked = false;
    std::vector<char> leaves;
  };
  void SetDevice(Node& node, bool on);
  void UpdateRoot();

  std::vector<Node> devices_;
  bool root_ = false;
};

// ---- alarm linkage page ----

struct LinkEditorValues {
  std::string stayText;    // as typed
  std::string presetText;  // as typed, empty: no preset
  int32_t action = 0;      // 1 record, anything else show
  int windowIndex = -1;    // -1: none selected
  int32_t cameraKey = -1;  // -1: none selected
};

struct PresetBounds {
  int min = 1;
  int max = 128;
};

// The English text of the first failed check (for the language service; the stay and
// preset texts come already formatted), or an empty text when the editors are valid.
// rows are the policies shown in the list; skipRow is the row being modified or -1.
std::string CheckLinkEditors(const std::vector<AlarmLinkEntry>& rows, int skipRow, const LinkEditorValues& values,
                             PresetBounds bounds, std::string (*translate)(const std::string&));

// The new policy the editors describe: preset 255 when empty; a record policy keeps
// window 0.
AlarmLinkEntry PolicyFromEditors(const std::string& cameraId, const LinkEditorValues& values);

// The entries of the window list: Tavix_WndType when it is a layout the grid offers, 4 for
// any other value, the main window count when it is -1.
int LinkWindowCount(int wndType, int currentWindowCount);

// ---- arm and disarm pages ----

// The store keeps 256 channels and 256 alarm inputs per device.
inline constexpr int kArmRowsMax = 256;
int ArmRows(int count);
// True when the count is not 0 and every one of the first count values is set.
bool ColumnAllSet(const std::vector<int32_t>& values, int count);

enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Track, Other };
// The new position of the grid's scroll bar (range 0..max, page and step in pixels).
int ArmScrollPosition(ScrollCode code, int pos, int max, int page, int step, int track);

}  // namespace tavix
