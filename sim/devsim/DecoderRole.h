#pragma once
// The network-decoder role of a simulated device ("nvd:<decode channels>:<TV outputs>"):
// it answers the decoder operations (0xD4) and the decoder's configurations 64 (7,956
// bytes), 65 (144 bytes per TV output) and 69 (17,668 bytes per decode channel), keeps
// decode-channel entries, layouts, tours, tour items, decode tours and TV blocks, and
// decodes the sources its channels name (DecoderSource; loopback addresses only).
//
// Each TV output is a picture of 704 x 576 pixels: its panes (1 or 4) inside the TV
// margins, each showing its decode channel's source, or "NO VIDEO", "CONNECTING", "NO
// SIGNAL" or "NO DECODE ABILITY". A running tour steps an output's pictures by its
// interval; a running decode tour steps a channel's sources by their stay times; both on
// the role's clock (injectable), applied by Update, which a thread of the role calls every
// 100 ms and every read calls first. At most `capacity` sources decode at once; a channel
// beyond it waits, and the role reports the decoding ability used up (1) when the first
// channel starts waiting and restored (0) when none waits any more. A source without a
// picture for the silence time shows "no signal" (counted once) and is tried again, by a
// new login, after as long again; these times run on the real monotonic clock, as the
// pictures do.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/devproto/DecoderRecords.h"
#include "sdk/devproto/Packet.h"
#include "sim/devsim/DecoderSource.h"
#include "sim/devsim/WakeEvent.h"

namespace tavix::devsim {

class DecoderRole {
 public:
  static constexpr int kWidth = 704;
  static constexpr int kHeight = 576;

  struct Options {
    int channels = 16;  // 1..16
    int outputs = 4;    // 1..4
    int capacity = 0;   // 0: as many as channels
    std::string model;
    std::string serial;
    std::function<int64_t()> clockMs;           // default: the monotonic clock
    std::function<void(uint8_t state)> report;  // decoding ability: 1 used up, 0 restored
  };

  // A pane of an output picture as a test reads it.
  struct Pane {
    int decodeChannel = -1;  // -1: none
    std::string source;      // SourceTarget::Label, empty without a source
    int32_t state = devproto::nvd::kChannelIdle;
    uint32_t frames = 0;     // pictures decoded from the source so far
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // RGB24, rows of width * 3 bytes
    std::vector<Pane> panes;
    bool tourRunning = false;
    int tourPicture = 0;
  };

  explicit DecoderRole(Options options);
  ~DecoderRole();
  DecoderRole(const DecoderRole&) = delete;
  DecoderRole& operator=(const DecoderRole&) = delete;
  // Stops the clock thread and every source; safe to call twice.
  void Stop();

  int channels() const { return options_.channels; }
  int outputs() const { return options_.outputs; }

  devproto::Packet Answer(const devproto::Packet& request);

  static bool OwnsConfig(uint16_t command);
  // Configuration reads and writes (channel: devproto's channel value).
  devproto::ResultCode GetConfig(uint16_t command, int channel, std::vector<uint8_t>* record);
  devproto::ResultCode CheckConfigWrite(uint16_t command, int channel, size_t size) const;
  devproto::ResultCode SetConfig(uint16_t command, int channel, const std::vector<uint8_t>& record);

  // Test reads.
  Picture Snapshot(int output);
  bool WritePng(int output, const std::string& path, std::string* error = nullptr);
  // Sources that failed (login or stream) so far.
  uint64_t noSignalCount();
  int decodingSources();
  void SetCapacity(int capacity);
  static constexpr int kDefaultSilenceMs = 5000;
  void SetSilenceMs(int ms);
  // Applies the tour steps due at the clock's time.
  void Update();

 private:
  struct DecodeTour {
    bool running = false;
    bool paused = false;
    int index = 0;
    int64_t stepAtMs = 0;
    int64_t remainingMs = 0;  // while paused
  };
  struct Channel {
    devproto::nvd::DecodeChannelEntry entry{};
    std::vector<uint8_t> tourBlock;  // 17,668 bytes
    DecodeTour tour;
    std::shared_ptr<DecoderSource> source;
    bool waiting = false;
    bool counted = false;  // the source's failure was counted
    int64_t noSignalMs = 0;  // when it was counted (monotonic)
    std::optional<SourceTarget> refused;  // a source refused (not loopback), logged and counted once
  };
  struct Output {
    int panes = 4;
    std::array<uint8_t, 4> channels{0xFF, 0xFF, 0xFF, 0xFF};
    devproto::nvd::TourRecord tour{};
    int64_t tourStartMs = 0;
    std::array<std::optional<devproto::nvd::TourItem>, devproto::nvd::kTourItemSlots> items;
    devproto::nvd::TvOutBlock tv{};
  };
  // What an output shows now: pane count and channels.
  struct Layout {
    int panes = 1;
    std::array<uint8_t, 4> channels{0xFF, 0xFF, 0xFF, 0xFF};
    bool tourRunning = false;
    int tourPicture = 0;
  };
  struct Changes {
    std::vector<std::shared_ptr<DecoderSource>> retired;
    std::vector<uint8_t> reports;
  };

  int64_t Now() const;
  void Run();
  devproto::ResultCode Handle(const devproto::Packet& request, std::vector<uint8_t>* body, Changes* changes);
  // mutex_ held:
  void AdvanceLocked(int64_t now);
  std::optional<SourceTarget> WantedLocked(int channel) const;
  void ReconcileLocked(Changes* changes);
  Layout LayoutLocked(int output, int64_t now) const;
  int32_t StateLocked(int channel) const;
  devproto::nvd::DecodeChannelEntry EntryLocked(int channel) const;
  devproto::nvd::OutputState OutputStateLocked(int output, int64_t now) const;
  void Finish(Changes& changes);  // mutex_ not held: stops retired sources, sends reports

  const Options options_;
  std::thread thread_;
  WakeEvent stop_;

  mutable std::mutex mutex_;
  std::vector<Channel> channels_;                   // guarded by mutex_
  std::vector<Output> outputs_;                     // guarded by mutex_
  devproto::nvd::DecoderConfig config_{};           // guarded by mutex_
  int capacity_ = 0;                                // guarded by mutex_
  int silenceMs_ = kDefaultSilenceMs;               // guarded by mutex_
  bool reported_ = false;                           // guarded by mutex_
  uint64_t noSignal_ = 0;                           // guarded by mutex_
  bool stopped_ = false;                            // guarded by mutex_
};

}  // namespace tavix::devsim
