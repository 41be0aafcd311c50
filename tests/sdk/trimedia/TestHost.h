#pragma once
// A small host side of the message protocol for the board's tests: loads and starts one
// DSP, runs a receive thread that acknowledges every DSP message, and makes requests.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sdk/trimedia/TmSim.h"

namespace tavix::trimedia::test {

constexpr uint32_t Code(const char (&s)[5]) { return TM_FOURCC(s[0], s[1], s[2], s[3]); }
constexpr uint32_t kGrantMarker = 0x58FE3409;

// Writes a board file into the test's temporary folder and returns its path.
std::string WriteBoardFile(const std::string& name, const std::string& text);
std::string ImagePath(const char* name);

struct DspMessage {
  uint32_t words[6];
  std::vector<uint8_t> payload;
  bool overArea = false;  // announced more than the payload area holds
};

class TestHost {
 public:
  explicit TestHost(uint32_t dsp);
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // Opens, loads the image of the DSP's type, passes `arguments` and starts it.
  int Start(const std::vector<std::string>& arguments = {});
  void Stop();
  // Waits (real time) for a DSP message with this code (word 1); true when it came.
  bool AwaitCode(uint32_t code, int realMs = 5000, size_t from = 0);
  // A request; waits for the acknowledge (at most `boardMs` of board time) unless noWait.
  int Call(uint32_t service, uint32_t op, uint32_t arg, uint32_t value, void* payload = nullptr, uint32_t length = 0,
           bool noWait = false, uint32_t boardMs = 30000);
  std::vector<DspMessage> Messages();
  size_t MessageCount();

  // Host memory the DSP reaches by DMA.
  uint8_t* dmaMapped = nullptr;
  uint32_t dmaPhysical = 0;
  uint32_t dmaSize = 0;
  uint8_t* pcMapped = nullptr;
  uint32_t pcPhysical = 0;
  uint32_t pcSize = 0;
  tmmanHandle handle = 0;
  uint32_t deviceWord = 0;

  // Answers DSP messages with payload (EPDI slot requests): called on the receive thread for
  // each such message; may be set from any thread.
  void SetOnMessage(std::function<void(DspMessage&, uint8_t* area)> handler) {
    std::lock_guard<std::mutex> guard(handlerMutex_);
    onMessage_ = std::move(handler);
  }

  // Feeds stream bytes to play channel `channel` (0-based) through its endpoint.
  int OpenEndpoint(int channel, uint32_t* remoteId);
  int FeedStream(uint32_t remoteId, const uint8_t* data, size_t size);

 private:
  void Receive();

  uint32_t dsp_;
  tmmanHandle channel_ = 0, event_ = 0, server_ = 0;
  TmHostEvent* arrival_ = nullptr;
  TmHostEvent* ack_ = nullptr;
  uint8_t* sdram_ = nullptr;
  uint32_t sdramPhysical_ = 0;
  uint8_t* toDsp_ = nullptr;
  uint8_t* toHost_ = nullptr;
  uint32_t area_ = 0;
  std::atomic<bool> running_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::mutex handlerMutex_;  // held while the handler runs
  std::function<void(DspMessage&, uint8_t* area)> onMessage_;
  std::condition_variable changed_;
  std::vector<DspMessage> messages_;
  std::mutex callMutex_;
  uint32_t grant_ = 0, grantSize_ = 0;
};

}  // namespace tavix::trimedia::test
