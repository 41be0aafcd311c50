/*
 * Keeps a view, speeds and presets per channel and works out positions on demand, with no thread
 * or timer of its own. Apply logs a command, brings the camera's view up to the command's time,
 * and only then changes speeds or jumps; View computes from that stored start without changing it.
 * One mutex guards cameras and log, and the private helpers expect it to be held. Callers must
 * pass times from the same clock to Apply and View.
 */
#include "sim/devsim/PtzState.h"

#include <algorithm>
#include <chrono>

namespace tavix::devsim {

namespace {
constexpr int kPanRange = 1 << 20;  // the scene wraps far beyond any picture
// A speed of 0 means the middle step 4, and anything above 8 becomes 8.
int Speed(uint32_t value) { return static_cast<int>(std::clamp<uint32_t>(value == 0 ? 4 : value, 1, 8)); }
}  // namespace

PtzState::PtzState(int channels) : cameras_(static_cast<size_t>(std::max(0, channels))) {}

// Start plus speed times elapsed milliseconds: at 160 pixels a second, 250 ms add 40 pixels. A
// time before the start counts as no time passed, and the limits hold however long a movement
// runs.
PtzView PtzState::At(const Camera& c, int64_t nowMs) {
  // From where the movement started, so that close calls lose nothing below a pixel.
  const int64_t dt = std::max<int64_t>(0, nowMs - c.since);
  PtzView v = c.view;
  v.pan = static_cast<int>(std::clamp<int64_t>(c.view.pan + c.vx * dt / 1000, -kPanRange, kPanRange));
  v.tilt = static_cast<int>(std::clamp<int64_t>(c.view.tilt + c.vy * dt / 1000, -kPanRange, kPanRange));
  v.zoom = static_cast<int>(std::clamp<int64_t>(c.view.zoom + c.vz * dt / 1000, kMinZoom, kMaxZoom));
  return v;
}

// Must run before a speed changes; otherwise the new speed would also apply to the time already
// passed. The start time never moves back.
void PtzState::Advance(Camera& c, int64_t nowMs) {
  c.view = At(c, nowMs);
  c.since = std::max(c.since, nowMs);
}

bool PtzState::Apply(const devproto::PtzCommand& command, int64_t nowMs) {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool refused = command.channel >= cameras_.size();
  // Logged before the channel check takes effect, so refused commands appear in the log and wake
  // waiters too.
  log_.push_back(LogEntry{command.channel, command.command, static_cast<int32_t>(command.param1),
                          static_cast<int32_t>(command.param2), static_cast<int32_t>(command.param3), command.stop,
                          refused, nowMs});
  if (log_.size() > kLogCapacity) log_.pop_front();
  ++logCount_;
  logged_.notify_all();
  if (refused) return false;
  Camera& c = cameras_[command.channel];
  Advance(c, nowMs);
  ++c.commands;
  c.last = command.command;
  const int step = kPixelsPerSecondPerStep;
  // A stop ends pan and tilt together, whichever direction it names, and leaves a running zoom
  // alone. A start replaces both axes: left-up with speeds 2 and 0 gives vx -80 and vy -160.
  auto move = [&](int dx, int dy, int pan, int tilt) {
    if (command.stop) {
      c.vx = c.vy = 0;
    } else {
      c.vx = dx * pan * step;
      c.vy = dy * tilt * step;
    }
  };
  switch (command.command) {
    case kUp: move(0, -1, 0, Speed(command.param2)); break;
    case kDown: move(0, 1, 0, Speed(command.param2)); break;
    case kLeft: move(-1, 0, Speed(command.param2), 0); break;
    case kRight: move(1, 0, Speed(command.param2), 0); break;
    case kLeftUp: move(-1, -1, Speed(command.param1), Speed(command.param2)); break;
    case kRightUp: move(1, -1, Speed(command.param1), Speed(command.param2)); break;
    case kLeftDown: move(-1, 1, Speed(command.param1), Speed(command.param2)); break;
    case kRightDown: move(1, 1, Speed(command.param1), Speed(command.param2)); break;
    case kZoomIn:
    case kZoomOut:
      c.vz = command.stop ? 0
                          : (command.command == kZoomIn ? 1 : -1) * Speed(command.param2) * kZoomPercentPerSecondPerStep;
      break;
    case kAutoPan:
      c.vx = command.stop ? 0 : step;
      break;
    case kAutoPanStop:
      c.vx = 0;
      break;
    case kSetPreset:
      // Advance has already run, so this saves the view at the command's time, even in
      // mid-movement.
      c.presets[command.param2] = c.view;
      break;
    case kGotoPreset: {
      auto it = c.presets.find(command.param2);
      // The jump ends every movement, or the camera would drift off the preset at once. An unknown
      // preset leads to the default view.
      c.vx = c.vy = c.vz = 0;
      c.view = it != c.presets.end() ? it->second : PtzView{};
      break;
    }
    case kPosition: {
      // Offsets from the picture centre in 1/16384 of the picture; the zoom factor
      // multiplies (negative: divides) the current zoom.
      const auto p1 = static_cast<int32_t>(command.param1);
      const auto p2 = static_cast<int32_t>(command.param2);
      const auto p3 = static_cast<int32_t>(command.param3);
      // A closer zoom shows less of the scene, so the same offset moves less: 8192 (half a
      // picture) at zoom 200 gives 176 pixels instead of 352. Both offsets use the zoom from
      // before this command changes it.
      c.view.pan = std::clamp(c.view.pan + static_cast<int>(int64_t{p1} * 704 * 100 / c.view.zoom / 16384), -kPanRange,
                              kPanRange);
      c.view.tilt = std::clamp(c.view.tilt + static_cast<int>(int64_t{p2} * 576 * 100 / c.view.zoom / 16384),
                               -kPanRange, kPanRange);
      // Factors -1, 0 and 1 leave the zoom as it is. From 300, a factor of 2 gives 600, 3 is
      // capped at 800, and -2 gives 150.
      if (p3 > 1) c.view.zoom = static_cast<int>(std::min<int64_t>(int64_t{c.view.zoom} * p3, kMaxZoom));
      if (p3 < -1) c.view.zoom = static_cast<int>(std::max<int64_t>(c.view.zoom / -int64_t{p3}, kMinZoom));
      break;
    }
    default:
      // Other commands move nothing, yet they are counted and reported as applied.
      break;
  }
  return true;
}

PtzView PtzState::View(int channel, int64_t nowMs) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (channel < 0 || static_cast<size_t>(channel) >= cameras_.size()) return {};
  return At(cameras_[static_cast<size_t>(channel)], nowMs);
}

// Counts accepted commands only; refused ones appear just in the log.
size_t PtzState::commands(int channel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (channel < 0 || static_cast<size_t>(channel) >= cameras_.size()) return 0;
  return cameras_[static_cast<size_t>(channel)].commands;
}

int PtzState::lastCommand(int channel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (channel < 0 || static_cast<size_t>(channel) >= cameras_.size()) return -1;
  return cameras_[static_cast<size_t>(channel)].last;
}

std::vector<PtzState::LogEntry> PtzState::Log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {log_.begin(), log_.end()};
}

size_t PtzState::LogCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return logCount_;
}

bool PtzState::WaitForLog(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  // Compares the running total, not the log's size, so counts beyond the log's capacity can be
  // reached. A total already there returns at once, and a negative timeout counts as zero.
  return logged_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                          [&] { return logCount_ >= count; });
}

// Restarts the total that WaitForLog compares; the cameras keep their views and command counts.
void PtzState::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
  logCount_ = 0;
}

}  // namespace tavix::devsim
