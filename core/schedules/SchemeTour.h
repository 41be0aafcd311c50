#pragma once
// The channel tour of a running monitor task: per window a ring of its channels in list
// order. A channel comes up when its own stay time has passed since the channel before it
// came up, so each stays on screen for the stay time of the one after it; a window that
// shows no picture takes its next channel at every step. Time is passed in (monotonic
// milliseconds); nothing here opens video.
// Threads: the UI thread only.
#include <cstdint>
#include <deque>
#include <vector>

#include "config/RecordsScheme.h"

namespace tavix {

// What the scheme asks of the video grid; the panel answers from the core's windows.
class ISchemeGrid {
 public:
  virtual ~ISchemeGrid() = default;
  // The grid's current number of windows.
  virtual int WindowCount() const = 0;
  // False when the window's first picture is not open (or the window cannot be read);
  // else true with what it shows.
  virtual bool FirstPicture(int window, int32_t& deviceId, int32_t& channel, int32_t& streamType) const = 0;
};

// One window to switch: open the channel unless the window shows it already, then call
// the preset when it has one.
struct SchemeSwitch {
  int window = 0;
  MonitorTaskChannel channel;
  bool open = false;    // the window shows something else or nothing
  bool preset = false;  // channel.preset is not -1
  bool operator==(const SchemeSwitch&) const = default;
};

class SchemeTour {
 public:
  // Rings for windows 0 .. windowCount - 1 (at most 255); the channels of a window beyond
  // the count are not toured.
  void Load(const MonitorTask& task);
  void Clear() { rings_.clear(); }
  int WindowCount() const { return static_cast<int>(rings_.size()); }
  // True for a window with channels: the core closes it when the scheme starts or stops.
  bool Covers(int window) const;

  // At most one channel per window: the front of each ring that is due.
  std::vector<SchemeSwitch> Step(int64_t nowMs, const ISchemeGrid& grid);

 private:
  struct Entry {
    MonitorTaskChannel channel;
    int64_t cameUpMs = 0;
    bool stamped = false;
  };
  std::vector<std::deque<Entry>> rings_;
  bool fresh_ = false;  // loaded since the last step: the windows are being closed
};

}  // namespace tavix
