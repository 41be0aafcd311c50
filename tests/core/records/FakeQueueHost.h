#pragma once
// A conversion queue's host for tests: devices with login handles, a busy answer, one
// file-mode port that keeps what it takes (and can refuse), local sources by path and
// device streams by handle, every call logged. With a probe set, every host call checks
// from another thread that the queue's lock is free.
#include <chrono>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/records/DownloadConversionQueue.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {

class FakeQueueHost : public DownloadQueueHost {
 public:
  int32_t DeviceLogin(int32_t deviceId) override {
    Probe("login");
    const auto it = logins.find(deviceId);
    return it == logins.end() ? 0 : it->second;
  }
  int32_t ChannelBusy(int32_t deviceId, const NetSdkRecordFile& record) override {
    Probe("busy");
    calls.push_back("busy " + std::to_string(deviceId) + "/" + std::to_string(record.channel));
    return busy;
  }
  int32_t OpenFilePort() override {
    Probe("open port");
    if (!portAvailable) return -1;
    ++openPorts;
    calls.push_back("open port");
    fed.clear();
    return 484;
  }
  bool StartFileWrite(int32_t, const std::string& path) override {
    Probe("write");
    writePaths.push_back(path);
    if (!writeOk) return false;
    WriteFile(path, "RIFF");  // the file exists from now on, as the play layer's does
    return true;
  }
  bool InputData(int32_t, const uint8_t* data, uint32_t length) override {
    Probe("input");
    if (refuse) return false;
    fed.append(reinterpret_cast<const char*>(data), length);
    return true;
  }
  uint32_t PendingData(int32_t) override {
    Probe("pending");
    return pending;
  }
  void StopFileWrite(int32_t) override {
    Probe("stop write");
    calls.push_back("stop write");
  }
  void ClosePort(int32_t) override {
    Probe("close port");
    --openPorts;
    calls.push_back("close port");
  }
  int32_t OpenLocalFile(const std::string& path, int64_t* sizeBytes) override {
    Probe("open file");
    const auto it = files.find(path);
    if (it == files.end()) return -1;
    *sizeBytes = it->second;
    return lastHandle = ++nextHandle;
  }
  int32_t StreamByTime(int32_t login, const NetSdkRecordFile& record) override {
    Probe("stream");
    calls.push_back("by time " + std::to_string(login) + "/" + std::to_string(record.channel));
    return OpenStream();
  }
  int32_t StreamByFile(int32_t login, const NetSdkRecordFile& record) override {
    Probe("stream");
    calls.push_back("by file " + std::to_string(login) + "/" + std::to_string(record.channel));
    return OpenStream();
  }
  void CloseSource(int32_t handle, bool local) override {
    Probe("close source");
    calls.push_back(std::string(local ? "close local " : "stop stream ") + std::to_string(handle));
  }

  // Called inside a stream open, with the handle the open returns.
  std::function<void(int32_t handle)> whileOpening;

  std::map<int32_t, int32_t> logins;
  int32_t busy = 0;
  bool portAvailable = true;
  bool writeOk = true;
  bool refuse = false;
  bool streamFails = false;
  uint32_t pending = 0;
  std::map<std::string, int64_t> files;
  std::vector<std::string> calls;
  std::vector<std::string> writePaths;
  std::string fed;
  int openPorts = 0;
  int32_t nextHandle = 0x100;
  int32_t lastHandle = 0;

  // The lock probe: the queue and the host calls during which its lock was found held.
  DownloadConversionQueue* probeQueue = nullptr;
  std::vector<std::string> lockedDuring;

 private:
  int32_t OpenStream() {
    if (streamFails) return -1;
    lastHandle = ++nextHandle;
    if (whileOpening) whileOpening(lastHandle);
    return lastHandle;
  }
  void Probe(const char* call) {
    if (probeQueue == nullptr || !lockedDuring.empty()) return;
    // Another thread takes the lock; when the caller held it, that thread waits (and is
    // left to finish once the lock is free).
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ready = done->get_future();
    DownloadConversionQueue* queue = probeQueue;
    std::thread([queue, done] {
      queue->HasJobForFile("probe");
      done->set_value();
    }).detach();
    if (ready.wait_for(std::chrono::seconds(10)) != std::future_status::ready) lockedDuring.push_back(call);
  }
};

}  // namespace tavix::test
