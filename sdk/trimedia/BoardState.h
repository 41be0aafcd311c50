#pragma once
// Inner state of the software board: one lock and one wake-up for the whole board, the
// board clock, the DSP records and the DSP program's entry points.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/trimedia/TmSim.h"

struct TmHostEvent {
  bool manual = false;
  bool signalled = false;
};

namespace tavix::trimedia {

using Message = std::array<uint32_t, 6>;

// Everything below is guarded by Mutex(); Wake() tells every waiter that something moved.
std::mutex& Mutex();
void Wake();
uint64_t NowMs();  // board clock; call with or without the lock
// Waits under `lock` until `ready()` or the board time reaches `deadlineMs` (UINT64_MAX:
// no limit, `stop` ends it too). True when ready.
template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, uint64_t deadlineMs, Ready ready);
// One wait under `lock` for a change (every change wakes it): 2 ms of real time while the
// clock is stepped (the board time moves only by steps); on the real clock until
// `deadlineMs` (0: 2 ms), at most kLongestSliceMs.
constexpr uint64_t kLongestSliceMs = 50;
void WaitSlice(std::unique_lock<std::mutex>& lock, uint64_t deadlineMs = 0);

// A picture in planar 4:2:0, U before V.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> planes;  // width*height + 2 * (width/2)*(height/2)
  int64_t stampMs = 0;
  uint8_t* Y() { return planes.data(); }
  uint8_t* U() { return planes.data() + static_cast<size_t>(width) * height; }
  uint8_t* V() { return U() + static_cast<size_t>(width / 2) * (height / 2); }
  const uint8_t* Y() const { return planes.data(); }
  const uint8_t* U() const { return planes.data() + static_cast<size_t>(width) * height; }
  const uint8_t* V() const { return U() + static_cast<size_t>(width / 2) * (height / 2); }
  void Allocate(int w, int h) {
    width = w;
    height = h;
    planes.assign(static_cast<size_t>(w) * h + 2 * static_cast<size_t>(w / 2) * (h / 2), 0);
  }
};

struct Program;  // the DSP program's state (DspProgram.cpp)
struct ProgramDeleter {
  void operator()(Program* program) const;
};
using ProgramPtr = std::unique_ptr<Program, ProgramDeleter>;

struct FaultState {
  int count = 0;  // -1 for ever
  bool Fire() {
    if (count == 0) return false;
    if (count > 0) --count;
    return true;
  }
};

struct Dsp {
  uint32_t index = 0;
  int type = 1;
  uint32_t deviceWord = TMMAN_DEVICE_TYPE1;
  std::vector<uint8_t> sdram;
  uint32_t sdramPhysical = 0;
  std::vector<uint8_t> registers;
  uint32_t registerPhysical = 0;
  std::vector<uint8_t> dma;
  uint32_t dmaPhysical = 0;
  bool dmaTaken = false;

  int openHandles = 0;
  bool running = false;
  std::string imageName;  // loaded image, empty when none
  int imageMajor = 0;
  int imageMinor = 0;
  std::vector<std::string> arguments;  // from cruntimeCreate
  bool server = false;

  // Message plumbing.
  TmHostEvent* arrival = nullptr;   // the host's event for DSP messages
  TmHostEvent* acknowledge = nullptr;  // the host's event for request acknowledges
  bool channel = false;
  bool managerEvent = false;
  std::deque<Message> toDsp;
  std::deque<Message> toHost;
  int hostAcks = 0;  // tmmanEventSignal calls not yet taken by the DSP

  std::thread thread;
  bool stop = false;
  uint64_t generation = 0;
  uint64_t servedMs = 0;  // board time up to which the program has done its timed work
  bool busy = false;
  bool awaitingHost = false;  // waiting for the host to acknowledge a message
  std::chrono::steady_clock::time_point awaitingSince;  // or since the last message was posted
  bool poke = false;  // a fault switch changed: the program looks again
  ProgramPtr program;

  std::map<int, FaultState> faults;
  TmSimCounters counters{};

  Picture output;
  uint64_t outputFrames = 0;
  uint64_t outputMs = 0;
};

struct BoardConfig {
  uint32_t boards = 0;
  std::vector<int> types;  // per board
  uint32_t sdramBytes = 8 * 1024 * 1024;
  uint32_t dmaBytes = 2 * 1024 * 1024;
  uint32_t pcScreenBytes = 152064;
  std::string outputsFolder;
};

struct Board {
  BoardConfig config;
  std::vector<std::unique_ptr<Dsp>> dsps;
  std::vector<uint8_t> pcScreen;
  uint32_t pcScreenPhysical = 0;
  bool loaded = false;
};

Board& TheBoard();  // loads the board file on first use (with the lock held)
// A host pointer for a physical range of the board's memory (SDRAM of `dsp`, any DMA
// buffer, the PC-screen buffer); null when the range is outside the table.
uint8_t* Translate(Dsp& dsp, uint32_t physical, uint32_t length);
bool FaultFires(Dsp& dsp, TmFault fault);
void LogMessage(uint32_t dsp, uint32_t direction, const Message& words, uint32_t payloadBytes);

// The DSP program (DspProgram.cpp). Run on the DSP's thread.
void RunProgram(Dsp& dsp, uint64_t generation);
void DestroyProgram(ProgramPtr& program);
int RegionInfo(Dsp& dsp, uint32_t region, TmSimRegionInfo* out);
int ChannelInfo(Dsp& dsp, uint32_t channel, TmSimChannelInfo* out);

// Files (Png.cpp).
bool WritePng(const std::string& path, const Picture& picture, std::string* error);
void I420ToBgra(const Picture& picture, std::vector<uint8_t>& out);

template <class Ready>
bool WaitUntil(std::unique_lock<std::mutex>& lock, uint64_t deadlineMs, Ready ready) {
  while (!ready()) {
    if (NowMs() >= deadlineMs) return ready();
    WaitSlice(lock, deadlineMs);
  }
  return true;
}

}  // namespace tavix::trimedia
