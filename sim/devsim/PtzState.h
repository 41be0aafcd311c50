#pragma once
// Where each channel's simulated camera looks, moved by PTZ commands (0x12). Movements run
// until their stop arrives; the view is worked out from the time that passed, so the
// picture moves smoothly whichever thread asks. Every command received is also logged
// (channel, command, parameters, stop flag, time), the newest kLogCapacity kept, for tests
// to read (DeviceServer::ptz()). Thread-safe.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "sdk/devproto/MediaPackets.h"
#include "sim/devsim/SyntheticVideo.h"

namespace tavix::devsim {

class PtzState {
 public:
  // Command numbers the simulated camera acts on; every other command is counted only.
  enum Command : uint8_t {
    kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kZoomIn = 4, kZoomOut = 5,
    kGotoPreset = 10, kSetPreset = 11, kLeftUp = 32, kRightUp = 33, kLeftDown = 34, kRightDown = 35,
    kAutoPan = 39, kAutoPanStop = 40, kPosition = 51,
  };
  static constexpr int kPixelsPerSecondPerStep = 40;  // pan and tilt speed per speed step
  static constexpr int kZoomPercentPerSecondPerStep = 25;
  static constexpr int kMinZoom = 100, kMaxZoom = 800;

  // One command as received; refused: its channel is outside the device.
  struct LogEntry {
    int channel = 0;
    int command = 0;
    int32_t param1 = 0, param2 = 0, param3 = 0;
    bool stop = false;
    bool refused = false;
    int64_t timeMs = 0;  // the monotonic time it was applied at
  };
  static constexpr size_t kLogCapacity = 1024;

  explicit PtzState(int channels);

  // Applies a command at the monotonic time nowMs. False for a channel out of range.
  bool Apply(const devproto::PtzCommand& command, int64_t nowMs);
  PtzView View(int channel, int64_t nowMs) const;
  // Commands received for the channel, and the last one (-1: none).
  size_t commands(int channel) const;
  int lastCommand(int channel) const;

  // The logged commands, oldest first (at most kLogCapacity).
  std::vector<LogEntry> Log() const;
  // Commands logged since construction or the last ClearLog, those pushed out included.
  size_t LogCount() const;
  // Waits until LogCount reaches count; false after timeoutMs.
  bool WaitForLog(size_t count, int timeoutMs) const;
  void ClearLog();

 private:
  struct Camera {
    PtzView view;
    int vx = 0, vy = 0, vz = 0;  // per second
    int64_t since = 0;           // time of view
    std::map<uint32_t, PtzView> presets;
    size_t commands = 0;
    int last = -1;
  };
  // The view at a time, worked out from the last command's view and time.
  static PtzView At(const Camera& camera, int64_t nowMs);
  // Makes the view at nowMs the camera's starting point (before a command changes it).
  static void Advance(Camera& camera, int64_t nowMs);

  mutable std::mutex mutex_;
  mutable std::vector<Camera> cameras_;  // guarded by mutex_
  std::deque<LogEntry> log_;             // guarded by mutex_
  size_t logCount_ = 0;                  // guarded by mutex_
  mutable std::condition_variable logged_;
};

}  // namespace tavix::devsim
