/*
 * Fills an NetSdkApi table with captureless lambdas that log their name and answer from the fields
 * of one static object. A test calls Reset, sets the answers it wants, hands Api() to the core and
 * afterwards reads the recorded calls. The table is built once and its entries look up the state
 * on each call, so a pointer to it stays good across Reset. Nothing here takes a lock, so a test
 * must not change or read the state while the core is calling in from another thread.
 */
#pragma once
// A network SDK table for the core's tests whose entry points record their calls and
// answer from one scripted state (the entry points are plain functions, so the state is
// one object per process; FakeNetSdk::Reset starts a test afresh).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/NetSdkApi.h"

namespace tavix::test {

struct FakeNetSdk {
  // Answers.
  int32_t startTalkHandle = 77;
  int32_t captureResult = 1;
  int32_t controlResult = 1;
  int32_t deviceTimeResult = 1;
  NetSdkTime deviceTime{2026, 3, 10, 12, 0, 0};  // a Tuesday
  int32_t recordStateResult = 1;
  // 256 bytes, which is also the length QueryRecordState reports; a test changes single bytes and
  // keeps the size.
  std::vector<uint8_t> recordState = std::vector<uint8_t>(256, 0);
  std::vector<uint8_t> recordConfig;  // command 5 record; empty: the read fails
  // Per channel: the record types the query finds (empty: nothing found).
  std::vector<std::vector<uint8_t>> recordFiles;
  std::vector<uint8_t> block28;       // empty: the read fails
  int32_t disks = 1;                  // blocks 4 and 10 succeed when set

  // Calls.
  std::vector<std::string> calls;
  std::vector<std::vector<int32_t>> controls;  // type, then the record's words
  std::vector<std::vector<uint8_t>> talkOptions;

  static FakeNetSdk& Get() {
    static FakeNetSdk fake;
    return fake;
  }
  // Assigns a fresh object over the old one, so each field returns to its initialiser, later
  // additions included. The object itself stays in place, and references from Get() remain valid.
  static void Reset() { Get() = FakeNetSdk{}; }
  // Compares whole names. Config reads are logged with their block number, so "GetDevConfig4" and
  // "GetDevConfig10" are counted apart and plain "GetDevConfig" finds nothing.
  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (const auto& c : calls) n += c == name ? 1 : 0;
    return n;
  }

  static const NetSdkApi& Api() {
    static const NetSdkApi api = [] {
      NetSdkApi a;
      a.StartTalk = [](int32_t, NetSdkTalkDataCallback, intptr_t) {
        Get().calls.push_back("StartTalk");
        return Get().startTalkHandle;
      };
      a.StopTalk = [](int32_t) {
        Get().calls.push_back("StopTalk");
        return int32_t{1};
      };
      a.SetTalkOption = [](int32_t, int32_t, const void* value) {
        Get().calls.push_back("SetTalkOption");
        const auto* b = static_cast<const uint8_t*>(value);
        // Copies 76 bytes whatever the option is, so the caller's value must be at least that
        // long.
        Get().talkOptions.emplace_back(b, b + 76);
        return int32_t{1};
      };
      a.StartAudioCapture = [] {
        Get().calls.push_back("StartAudioCapture");
        return Get().captureResult;
      };
      a.StopAudioCapture = [] {
        Get().calls.push_back("StopAudioCapture");
        return int32_t{1};
      };
      a.SendTalkData = [](int32_t, const void*, uint32_t) {
        Get().calls.push_back("SendTalkData");
        return int32_t{1};
      };
      a.PlayTalkAudio = [](const void*, uint32_t) {
        Get().calls.push_back("PlayTalkAudio");
        return int32_t{1};
      };
      a.ControlDevice = [](int32_t, int32_t type, const void* buffer, int32_t) {
        Get().calls.push_back("ControlDevice");
        std::vector<int32_t> words{type};
        // Type 101 is the one whose buffer is read: its three words are appended, giving an entry
        // such as {101, a, b, c}. For other types the entry is just {type}, and the buffer isn't
        // touched.
        if (type == 101) {
          int32_t r[3];
          std::memcpy(r, buffer, sizeof r);
          words.insert(words.end(), r, r + 3);
        }
        Get().controls.push_back(words);
        return Get().controlResult;
      };
      a.GetDevConfig = [](int32_t, int32_t block, void* buffer, uint32_t size, uint32_t* length, int32_t) {
        FakeNetSdk& f = Get();
        f.calls.push_back("GetDevConfig" + std::to_string(block));
        // Blocks 4 and 10 get the same answer: four scripted words, then zeros up to 3076 bytes.
        // With disks at 0 or a smaller buffer the call falls through to the failing return at the
        // end.
        if ((block == 4 || block == 10) && f.disks > 0 && size >= 3076) {
          std::memset(buffer, 0, 3076);
          const int32_t words[4] = {1, 1000, 400, 0};
          std::memcpy(buffer, words, sizeof words);
          *length = 3076;
          return int32_t{1};
        }
        if (block == 28 && !f.block28.empty() && size >= f.block28.size()) {
          std::memcpy(buffer, f.block28.data(), f.block28.size());
          *length = static_cast<uint32_t>(f.block28.size());
          return int32_t{1};
        }
        return int32_t{0};
      };
      a.QueryRecordState = [](int32_t, void* buffer, uint32_t size, uint32_t* length, int32_t) {
        FakeNetSdk& f = Get();
        f.calls.push_back("QueryRecordState");
        if (f.recordStateResult == 0) return int32_t{0};
        // The copy is capped at the caller's size, so a short buffer isn't overrun.
        std::memcpy(buffer, f.recordState.data(), std::min<size_t>(size, f.recordState.size()));
        *length = 256;
        return int32_t{1};
      };
      a.GetChannelConfig = [](int32_t, int32_t, int32_t, void* buffer, uint32_t size, uint32_t* length, int32_t) {
        FakeNetSdk& f = Get();
        f.calls.push_back("GetChannelConfig");
        // An unscripted config and a buffer too small for it fail alike, with neither buffer nor
        // length written.
        if (f.recordConfig.empty() || size < f.recordConfig.size()) return int32_t{0};
        std::memcpy(buffer, f.recordConfig.data(), f.recordConfig.size());
        *length = static_cast<uint32_t>(f.recordConfig.size());
        return int32_t{1};
      };
      a.QueryDeviceTime = [](int32_t, NetSdkTime* time, int32_t) {
        FakeNetSdk& f = Get();
        f.calls.push_back("QueryDeviceTime");
        if (f.deviceTimeResult == 0) return int32_t{0};
        *time = f.deviceTime;
        return int32_t{1};
      };
      a.QueryRecordFile = [](int32_t, int32_t channel, int32_t, const NetSdkTime*, const NetSdkTime*, const char*,
                             void* buffer, uint32_t size, int32_t* count, int32_t, int32_t) {
        FakeNetSdk& f = Get();
        f.calls.push_back("QueryRecordFile");
        *count = 0;
        // A channel without a script is a successful query that found nothing; the count was set
        // to 0 just before.
        if (channel < 0 || static_cast<size_t>(channel) >= f.recordFiles.size()) return int32_t{1};
        const auto& types = f.recordFiles[static_cast<size_t>(channel)];
        auto* out = static_cast<uint8_t*>(buffer);
        std::memset(out, 0, size);
        // Records are 196 bytes long with the type at byte 192, so the second one's type lands at
        // 196 + 192 = 388. The bound writes whole records only: 400 bytes take two. Their other
        // bytes stay zero from the memset.
        for (size_t i = 0; i < types.size() && (i + 1) * 196 <= size; ++i) out[i * 196 + 192] = types[i];
        *count = static_cast<int32_t>(types.size());
        return int32_t{1};
      };
      a.SetChannelNames = [](int32_t, const void*, uint32_t) {
        Get().calls.push_back("SetChannelNames");
        return int32_t{1};
      };
      return a;
    }();
    return api;
  }
};

}  // namespace tavix::test
