#pragma once
// One simulated decoder server on a loopback address: answers cuLogin, cuLogout,
// cuHeartbeat, cuStartMatrix and cuCloseMatrix (as cuStopMatrix) and keeps the plan text of
// each of its 32 outputs. Its request log holds operations, header ids and form keys, never
// a password or plan text. Faults are set by command.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavix::wallsim {

struct WallSimOptions {
  std::string listenAddress = "127.0.0.1";
  uint16_t port = 0;                          // 0: any free port
  std::map<std::string, std::string> users;  // user name -> password
  uint32_t expires = 30;                      // "expires" of the login answer, seconds
  int64_t largestBody = 16 * 1024 * 1024;     // a request above it drops the connection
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
  void Stop();
  uint16_t Port() const;

  std::vector<WallSimRequest> Requests() const;
  size_t CountOf(const std::string& operation) const;
  // The plan text last started on an output (0 to 31), empty when stopped or never set.
  std::string OutputPlan(int output) const;
  size_t Connections() const;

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
