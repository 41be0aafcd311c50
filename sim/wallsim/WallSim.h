#pragma once
// One simulated decoder server on a loopback address: answers cuLogin, cuLogout,
// cuHeartbeat, cuStartMatrix and cuCloseMatrix (as cuStopMatrix) and keeps the plan text of
// each of its 32 outputs. Its request log holds operations, header ids and form keys, never
// a password or plan text. Faults are set by command.
//
// Each output runs its plan as a picture: the server logs in to the devices the plan's
// "devInfo" names (network SDK, loopback addresses only), decodes their live streams and
// composes the windows of the current task, stepping window items by their stay times and
// a project's tasks by their start times on the clock of the options. The process
// initialises the network SDK (NetSdk_Init) before plans start; the server never calls
// NetSdk_Init or NetSdk_Cleanup, so it shares the library with a program in the process.
//
// A test in one process with a program and devsim:
//   platform::ManualClock clock(0, wallMs);
//   WallSimOptions o; o.users["op"] = "pw"; o.clock = &clock;
//   WallSim sim(o); sim.Start();            // the program logs in to 127.0.0.1:sim.Port()
//   ... the program sends a plan to output 0 ...
//   sim.WaitForPictures(0, 20000); sim.WriteOutputPng(0, "output0.png");
//   clock.Advance(10000); sim.WaitForPictures(0, 20000); ...   // the next items
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavix::platform {
class IClockSource;
}

namespace tavix::wallsim {

struct WallSimOptions {
  std::string listenAddress = "127.0.0.1";
  uint16_t port = 0;                          // 0: any free port
  std::map<std::string, std::string> users;  // user name -> password
  uint32_t expires = 30;                      // "expires" of the login answer, seconds
  int64_t largestBody = 16 * 1024 * 1024;     // a request above it drops the connection
  size_t maxLoggedRequests = 10000;           // the request log keeps the newest this many
  int maxConnections = 16;                    // connections beyond it are closed at once
  // A connection that completes no request for this long (real time) is closed: idle ones
  // and ones that stop in the middle of a request. Three heartbeat periods of "expires" 30.
  int idleMs = 90000;
  // Steps items and projects: MonotonicMs for stay times, WallMs (local time of day) for
  // project start times. Null: the platform's clock. Kept alive by the caller.
  platform::IClockSource* clock = nullptr;
  int outputWidth = 704;   // every output picture, in pixels
  int outputHeight = 576;
  int staleMs = 5000;      // a stream without a picture this long (real time) shows "no signal"
};

// One window of an output picture.
struct WallWindow {
  int window = 0;            // 0-based
  bool hasItem = false;      // false: the window has no items
  std::string address;       // the source of the current item (empty when unreadable)
  uint16_t port = 0;
  int channel = 0;           // 0-based device channel
  int subStream = 0;
  uint64_t frames = 0;       // pictures decoded from that source so far
  bool noSignal = false;     // the source failed: "no signal" until no output shows it
};

// An output as it looks now: width x height RGB (3 bytes a pixel, rows unpadded).
struct WallPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  bool running = false;      // false: no plan, a plain background
  uint32_t taskId = 0;       // "id" of the task shown
  std::vector<WallWindow> windows;
};

struct WallSimRequest {
  std::string operation;
  int32_t unit = 0;
  uint32_t session = 0;
  uint32_t sequence = 0;
  uint32_t id = 0;
  int32_t contentLength = 0;
  std::vector<std::string> formKeys;
  std::map<std::string, uint32_t> numbers;  // values of the numeric keys only
};

class WallSim {
 public:
  explicit WallSim(WallSimOptions options);
  ~WallSim();
  WallSim(const WallSim&) = delete;
  WallSim& operator=(const WallSim&) = delete;

  // Listens and starts serving; false when the address cannot be bound.
  bool Start();
  // Stops serving and composing: joins the server's threads, closes every stream and its
  // login, clears every output picture. The destructor stops too.
  void Stop();
  uint16_t Port() const;

  // The newest maxLoggedRequests requests, oldest first; CountOf counts among them.
  std::vector<WallSimRequest> Requests() const;
  size_t CountOf(const std::string& operation) const;
  // Connections closed for the cap or the idle deadline, since Start.
  uint64_t RefusedConnections() const;
  uint64_t IdleClosed() const;
  // The plan text last started on an output (0 to 31), empty when stopped or never set.
  std::string OutputPlan(int output) const;
  size_t Connections() const;

  // Composes output 0 to 31 now (an empty picture for another number).
  WallPicture Output(int output) const;
  // Writes Output(output) as a PNG file; false with *error set when it cannot.
  bool WriteOutputPng(int output, const std::string& path, std::string* error = nullptr) const;
  // Waits until every window of the output that has an item shows a decoded picture of
  // its current source or "no signal"; false after timeoutMs.
  bool WaitForPictures(int output, int timeoutMs) const;
  // Waits until the streams open are exactly the sources the outputs show now.
  bool WaitForStreamsSettled(int timeoutMs) const;
  // Streams open now, as "address:port/channel/subStream", sorted.
  std::vector<std::string> OpenStreams() const;
  // Sources that failed so far (each counted once while in use), and what the
  // composition noted (refused addresses, failed logins and streams, refused plans);
  // never a password, user name or plan text.
  size_t NoSignalCount() const;
  std::vector<std::string> Notes() const;

  // Faults: the status every later answer to the operation gets (0: the normal one);
  // operations left unanswered; every connection closed; raw bytes sent to every client.
  void SetStatus(const std::string& operation, int32_t status);
  void SetSilent(const std::string& operation, bool silent);
  void SetExpires(uint32_t expires);
  // Answers written in pieces of this many bytes, one send each (0: whole).
  void SetPieceSize(int bytes);
  void DropAll();
  void SendRawToAll(const std::string& bytes);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavix::wallsim
