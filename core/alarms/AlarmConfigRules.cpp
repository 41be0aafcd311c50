/*
 * Keeps the check state of a device tree and computes the results the alarm pages need from plain
 * values, with no window involved. Reset fills the tree; the toggles then push a parent's state
 * down or recompute the parents from below. For the linkage editors, CheckLinkEditors has to pass
 * before PolicyFromEditors converts the same texts. The remaining functions depend only on their
 * arguments.
 */
#include "core/alarms/AlarmConfigRules.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "core/alarms/AlarmConfigTexts.h"

namespace tavix {

// Starts the new tree with nothing checked. The leaves form one run, channels first: 4 channels
// and 2 inputs give leaves 0 to 5, with the inputs at 4 and 5.
void AlarmOutputChecks::Reset(std::vector<CheckTreeDevice> devices) {
  devices_.clear();
  for (const CheckTreeDevice& d : devices) {
    Node node;
    node.device = d;
    node.leaves.assign(static_cast<size_t>(std::max(0, d.channels) + std::max(0, d.inputs)), 0);
    devices_.push_back(std::move(node));
  }
  root_ = false;
}

void AlarmOutputChecks::SetDevice(Node& node, bool on) {
  node.checked = on;
  std::fill(node.leaves.begin(), node.leaves.end(), static_cast<char>(on));
}

// The empty tree needs its own test, since all_of is true for an empty range and would show the
// root as checked.
void AlarmOutputChecks::UpdateRoot() {
  root_ = !devices_.empty() && std::all_of(devices_.begin(), devices_.end(), [](const Node& n) { return n.checked; });
}

void AlarmOutputChecks::ToggleRoot() {
  root_ = !root_;
  for (Node& node : devices_) SetDevice(node, root_);
}

void AlarmOutputChecks::ToggleDevice(size_t device) {
  if (device >= devices_.size()) return;
  SetDevice(devices_[device], !devices_[device].checked);
  UpdateRoot();
}

void AlarmOutputChecks::ToggleLeaf(size_t device, int leaf) {
  if (device >= devices_.size()) return;
  Node& node = devices_[device];
  if (leaf < 0 || static_cast<size_t>(leaf) >= node.leaves.size()) return;
  node.leaves[static_cast<size_t>(leaf)] = !node.leaves[static_cast<size_t>(leaf)];
  // The device flag must be recomputed before UpdateRoot, which looks only at device flags. With
  // leaves 1, 1, 0, setting the third checks the device; clearing one later unchecks both device
  // and root.
  node.checked = std::all_of(node.leaves.begin(), node.leaves.end(), [](char c) { return c != 0; });
  UpdateRoot();
}

void AlarmOutputChecks::ClearAll() {
  for (Node& node : devices_) SetDevice(node, false);
  root_ = false;
}

bool AlarmOutputChecks::DeviceChecked(size_t device) const {
  return device < devices_.size() && devices_[device].checked;
}

bool AlarmOutputChecks::LeafChecked(size_t device, int leaf) const {
  if (device >= devices_.size() || leaf < 0) return false;
  const Node& node = devices_[device];
  return static_cast<size_t>(leaf) < node.leaves.size() && node.leaves[static_cast<size_t>(leaf)] != 0;
}

int AlarmOutputChecks::CheckedCount() const {
  int count = 0;
  for (const Node& node : devices_) count += static_cast<int>(std::count(node.leaves.begin(), node.leaves.end(), 1));
  return count;
}

std::vector<CheckedSource> AlarmOutputChecks::Checked() const {
  std::vector<CheckedSource> out;
  for (const Node& node : devices_) {
    for (size_t i = 0; i < node.leaves.size(); ++i) {
      if (!node.leaves[i]) continue;
      const int leaf = static_cast<int>(i);
      // Turns the position in the run back into type and index: with 4 channels, leaf 3 is channel
      // 3 and leaf 5 is input 1.
      if (leaf < node.device.channels) {
        out.push_back({node.device.id, 0, leaf});
      } else {
        out.push_back({node.device.id, 1, leaf - node.device.channels});
      }
    }
  }
  return out;
}

namespace {

// A text of digits only as an unsigned number (saturating); false for anything else.
bool ParseDigits(const std::string& text, unsigned long long& value) {
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    // Further digits are still checked but no longer added, so a long text cannot wrap round into
    // the valid range: 99999999999 stops at 9999999999.
    if (value < 1000000000ULL) value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// The values are passed as long, so a translated pattern must also take them with %ld. The result
// is cut at 255 characters.
std::string Format(const std::string& pattern, long a, long b, long c = 0) {
  std::array<char, 256> buffer{};
  std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), a, b, c);
  return buffer.data();
}

}  // namespace

std::string CheckLinkEditors(const std::vector<AlarmLinkEntry>& rows, int skipRow, const LinkEditorValues& values,
                             PresetBounds bounds, std::string (*translate)(const std::string&)) {
  if (values.stayText.empty()) return translate("Stay time can't be empty!");
  unsigned long long stay = 0;
  if (!ParseDigits(values.stayText, stay) || stay < 5 || stay > 43200) {
    return Format(translate("The stay time should be between %ld seconds and %ld seconds(%ld hours)"), 5, 43200, 12);
  }
  if (!values.presetText.empty()) {
    unsigned long long preset = 0;
    const bool digits = ParseDigits(values.presetText, preset);
    if (!digits || preset < static_cast<unsigned long long>(std::max(0, bounds.min)) ||
        preset > static_cast<unsigned long long>(std::max(0, bounds.max))) {
      // Not done through Format, because this pattern has %d and needs ints.
      std::array<char, 256> buffer{};
      std::snprintf(buffer.data(), buffer.size(), translate(alarmtexts::kPresetBounds).c_str(), bounds.min,
                    bounds.max);
      return buffer.data();
    }
  }
  const std::string camera = std::to_string(values.cameraKey);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<int>(i) == skipRow) continue;
    const AlarmLinkEntry& row = rows[i];
    // Two show policies clash on the window, two record policies on the camera; a show and a
    // record policy do not clash, even for the same camera.
    if (values.action != 1 && row.policyAction != 1 && values.windowIndex >= 0 && row.second == values.windowIndex) {
      return translate("Current window exists!");
    }
    if (values.action == 1 && row.policyAction == 1 && row.cameraId == camera) {
      return translate("Current camera exists!");
    }
  }
  if (values.action != 1 && values.windowIndex < 0) return translate("Please select the window number!");
  return {};
}

// Converts and narrows the texts without checking them, so CheckLinkEditors must have accepted
// them first. Its stay limit of 43200 fits 16 bits.
AlarmLinkEntry PolicyFromEditors(const std::string& cameraId, const LinkEditorValues& values) {
  AlarmLinkEntry entry = AlarmLinkEntry::NewPolicy();
  entry.cameraId = cameraId;
  entry.first = values.presetText.empty() ? 255 : static_cast<uint8_t>(std::strtoul(values.presetText.c_str(), nullptr, 10));
  entry.stay = static_cast<uint16_t>(std::strtoul(values.stayText.c_str(), nullptr, 10));
  entry.policyAction = values.action == 1 ? 1 : 0;
  entry.second = entry.policyAction == 1 ? 0 : static_cast<uint8_t>(std::max(0, values.windowIndex));
  return entry;
}

int LinkWindowCount(int wndType, int currentWindowCount) {
  if (wndType == -1) return std::max(1, currentWindowCount);
  static constexpr std::array<int, 17> kLayouts = {1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64, 81, 100, 121, 144};
  return std::find(kLayouts.begin(), kLayouts.end(), wndType) != kLayouts.end() ? wndType : 4;
}

int ArmRows(int count) { return std::clamp(count, 0, kArmRowsMax); }

bool ColumnAllSet(const std::vector<int32_t>& values, int count) {
  if (count <= 0 || static_cast<size_t>(count) > values.size()) return false;
  return std::all_of(values.begin(), values.begin() + count, [](int32_t v) { return v != 0; });
}

// The last position leaves one full page in view. With max 1000, page 300 and step 20 it is 700,
// so LineDown from 690 stops at 700 because 690 + 20 + 300 passes 1000.
int ArmScrollPosition(ScrollCode code, int pos, int max, int page, int step, int track) {
  const int last = std::max(0, max - page);
  switch (code) {
    case ScrollCode::LineUp: return std::max(0, pos - step);
    case ScrollCode::PageUp: return std::max(0, pos - page);
    case ScrollCode::LineDown: return pos + step + page > max ? last : pos + step;
    case ScrollCode::PageDown: return pos + page + page > max ? last : pos + page;
    // Rounds down to whole steps, 215 with step 20 giving 200. A step of 0 keeps the position, as
    // it could not be divided by.
    case ScrollCode::Track: return step > 0 ? std::min(last, std::max(0, track) / step * step) : pos;
    case ScrollCode::Other: break;
  }
  return pos;
}

}  // namespace tavix
