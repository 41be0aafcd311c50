/*
 * Gives decoder code an SDK table and a host resolver that a test can script. The table's entries
 * log to one static FakeNvdSdk and answer from it, while a FakeNvdResolver is an ordinary object
 * that belongs to its test. Calls can come from several threads, so the recorded lists and handle
 * counters are guarded by one mutex. Call takes that mutex itself, so entries log first and lock
 * afterwards. A test starts with Reset, sets its answers and can use the stored talk callbacks to
 * send data as the SDK would.
 */
#pragma once
// A decoder SDK table whose entry points record their calls and answer from one scripted
// state (plain functions: one state per process; FakeNvdSdk::Reset starts afresh), and a
// resolver that knows a few loopback names.
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/decoders/CNvdManager.h"

namespace tavix::test {

struct FakeNvdSdk {
  struct LoginCall {
    std::string address;
    uint16_t port = 0;
    std::vector<uint8_t> user;  // the 8 bytes sent
    std::string password;
  };

  // Answers.
  std::set<std::string> refusedPasswords;  // logins with these passwords fail
  // Handed out with a post-increment: logins get 100, 101 and so on, while talks count from 500,
  // so a mixed-up handle shows in a test.
  int32_t nextHandle = 100;
  bool decoderInfoOk = true;
  int32_t outputs = 2;
  int32_t decodeChannels = 8;
  uint8_t tourCapacity = 0;
  int32_t logoutResult = 1;
  int32_t canTalk = 1;             // option 1's answer
  int32_t nextTalk = 500;
  int32_t applyResult = 1;         // NetSdk_QueryDecodeChannel
  int32_t tourControlResult = 0;   // NetSdk_ControlDecoderTour
  int32_t setConfigResult = 1;

  // Calls.
  std::vector<std::string> calls;
  std::vector<LoginCall> logins;
  std::vector<int32_t> logouts;
  std::vector<int32_t> stoppedTalks;
  std::vector<std::pair<int32_t, uint32_t>> sent;  // talk handle, length
  std::vector<NvdDecodeChannelEntry> applied;
  // Entries are in start order: after Reset, entry 0 belongs to talk 500, entry 1 to talk 501.
  std::vector<std::pair<NetSdkTalkDataCallback, intptr_t>> talkCallbacks;  // per StartTalk
  std::mutex lock;

  static FakeNvdSdk& Get() {
    static FakeNvdSdk fake;
    return fake;
  }
  // The mutex makes the struct unassignable, so the fields are restored one by one. A new field
  // needs a line here with the same value as its initialiser, or it leaks from one test into the
  // next.
  static void Reset() {
    FakeNvdSdk& f = Get();
    std::lock_guard guard(f.lock);
    f.refusedPasswords.clear();
    f.nextHandle = 100;
    f.decoderInfoOk = true;
    f.outputs = 2;
    f.decodeChannels = 8;
    f.tourCapacity = 0;
    f.logoutResult = 1;
    f.canTalk = 1;
    f.nextTalk = 500;
    f.applyResult = 1;
    f.tourControlResult = 0;
    f.setConfigResult = 1;
    f.calls.clear();
    f.logins.clear();
    f.logouts.clear();
    f.stoppedTalks.clear();
    f.sent.clear();
    f.applied.clear();
    f.talkCallbacks.clear();
  }
  // Takes the lock, so the caller must not be holding it already.
  size_t Count(const std::string& name) {
    std::lock_guard guard(lock);
    size_t n = 0;
    for (const auto& c : calls) n += c == name ? 1 : 0;
    return n;
  }
  void Call(const std::string& name) {
    std::lock_guard guard(lock);
    calls.push_back(name);
  }

  static const NvdSdkApi& Api() {
    static const NvdSdkApi api = [] {
      NvdSdkApi a;
      a.Login = [](const char* address, uint16_t port, const char* user, const char* password, NetSdkDeviceInfo*,
                   int32_t* error) {
        FakeNvdSdk& f = Get();
        // Must come before the guard: Call locks the same non-recursive mutex, and the reverse
        // order would deadlock.
        f.Call("Login");
        std::lock_guard guard(f.lock);
        // Takes 8 bytes from user whatever they hold, zeros included, so the caller's buffer must
        // be at least that long.
        LoginCall call{address, port, std::vector<uint8_t>(user, user + 8), password};
        f.logins.push_back(call);
        // The login was recorded before this check, so refused attempts appear in logins too. They
        // use up no handle.
        if (f.refusedPasswords.count(password) != 0) {
          if (error) *error = 1;
          return int32_t{0};
        }
        return f.nextHandle++;
      };
      a.Logout = [](int32_t handle) {
        FakeNvdSdk& f = Get();
        f.Call("Logout");
        std::lock_guard guard(f.lock);
        f.logouts.push_back(handle);
        return f.logoutResult;
      };
      a.QueryDecoderInfo = [](int32_t, void* info, int32_t) {
        FakeNvdSdk& f = Get();
        f.Call("QueryDecoderInfo");
        if (!f.decoderInfoOk) return int32_t{0};
        static_cast<NvdDecoderInfo*>(info)->SetCounts(f.outputs, f.decodeChannels);
        return int32_t{1};
      };
      a.GetDevConfig = [](int32_t, int32_t block, void* buffer, uint32_t size, uint32_t* length, int32_t) {
        Get().Call("GetDevConfig" + std::to_string(block));
        // Block 9 is the one block answered, with two talk formats of encode types 1 and 2. Other
        // blocks and short buffers fail, but their call is logged.
        if (block != 9 || size < sizeof(NvdTalkFormats)) return int32_t{0};
        auto* formats = static_cast<NvdTalkFormats*>(buffer);
        formats->count = 2;
        formats->formats[0].encodeType = 1;
        formats->formats[1].encodeType = 2;
        *length = sizeof(NvdTalkFormats);
        return int32_t{1};
      };
      a.GetChannelConfig = [](int32_t, int32_t command, int32_t, void* buffer, uint32_t size, uint32_t* length,
                              int32_t) {
        FakeNvdSdk& f = Get();
        f.Call("GetChannelConfig" + std::to_string(command));
        if (command == 64 && size == sizeof(NvdDecoderConfig)) {
          auto* config = static_cast<NvdDecoderConfig*>(buffer);
          // Sets this one byte and leaves the rest of the caller's config as it was passed in.
          config->bytes[NvdDecoderConfig::kTourCapacityByte] = f.tourCapacity;
          *length = size;
          return int32_t{1};
        }
        *length = size;
        return int32_t{1};
      };
      a.SetChannelConfig = [](int32_t, int32_t command, int32_t, const void*, uint32_t, int32_t) {
        Get().Call("SetChannelConfig" + std::to_string(command));
        return Get().setConfigResult;
      };
      a.Ordinal85 = [](int32_t) {
        Get().Call("Ordinal85");
        return int32_t{1};
      };
      a.SetTalkOption = [](int32_t, int32_t option, const void*) {
        Get().Call("SetTalkOption" + std::to_string(option));
        // Only option 1 follows canTalk, so a test can refuse talking while the other options
        // still succeed.
        return option == 1 ? Get().canTalk : int32_t{1};
      };
      a.StartTalk = [](int32_t, NetSdkTalkDataCallback callback, intptr_t user) {
        FakeNvdSdk& f = Get();
        f.Call("StartTalk");
        std::lock_guard guard(f.lock);
        // Callback and handle are taken under one lock, which keeps list position and handle
        // number in step when talks start on different threads.
        f.talkCallbacks.emplace_back(callback, user);
        return f.nextTalk++;
      };
      a.SendTalkData = [](int32_t talk, const void*, uint32_t length) {
        FakeNvdSdk& f = Get();
        std::lock_guard guard(f.lock);
        // Sends are recorded here and not in calls, so Count("SendTalkData") stays 0; tests look
        // at sent.
        f.sent.emplace_back(talk, length);
        return int32_t{1};
      };
      a.StopTalk = [](int32_t talk) {
        FakeNvdSdk& f = Get();
        f.Call("StopTalk");
        std::lock_guard guard(f.lock);
        f.stoppedTalks.push_back(talk);
        return int32_t{1};
      };
      a.StopAudioCapture = [] {
        Get().Call("StopAudioCapture");
        return int32_t{1};
      };
      a.QueryDecodeChannel = [](int32_t, int32_t, void* entry, int32_t) {
        FakeNvdSdk& f = Get();
        f.Call("QueryDecodeChannel");
        std::lock_guard guard(f.lock);
        // Stores a copy of the entry, so the test can inspect it after the caller's buffer is
        // gone.
        f.applied.push_back(*static_cast<NvdDecodeChannelEntry*>(entry));
        return f.applyResult;
      };
      a.ControlDecoderTour = [](int32_t, int32_t, int32_t, int32_t) {
        Get().Call("ControlDecoderTour");
        return Get().tourControlResult;
      };
      return a;
    }();
    return api;
  }
};

// Names and addresses of a test's decoders: every address accepts unless refused.
class FakeNvdResolver : public INvdHostResolver {
 public:
  std::map<std::string, std::vector<std::string>> names;
  std::set<std::string> refusing;
  std::string local = "127.0.0.1";
  std::vector<std::string> connects;

  // The scripted names win and may give several addresses. A host that starts with "127."
  // otherwise resolves to itself, and anything else to an empty list, which stands for an unknown
  // name.
  std::vector<std::string> Resolve(const std::string& host) override {
    const auto it = names.find(host);
    if (it != names.end()) return it->second;
    if (host.rfind("127.", 0) == 0) return {host};
    return {};
  }
  bool Connect(const std::string& address, uint16_t, std::string& localAddress) override {
    // Noted before the refusal check, so connects shows the order of all attempts, failed ones
    // included. On a refusal localAddress is left as it was.
    connects.push_back(address);
    if (refusing.count(address) != 0) return false;
    localAddress = local;
    return true;
  }
};

}  // namespace tavix::test
