#pragma once
// The host side of the configuration pages: every configuration command number a page
// control reads or saves, mapped to its network SDK call (operation, SDK number, channel,
// wait, record size, JSON name, length checks). Qt-free and pure over bytes: the caller's
// buffer is the only memory touched. Get and Save run one at a time (one lock per table),
// on any thread; the account messages of a save go through the notice hook, which the
// control runs on its UI thread while the caller waits (the table's lock is not held then).
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "controls/optionhost/model/HostSdkApi.h"

namespace tavix::optionhost {

// Command 501's record: the GPS callback to register and its user value.
struct GpsCallbackRecord {
  NetSdkGpsCallback callback = nullptr;
  intptr_t user = 0;
};
// Command 502's record: how long and how often the device reports its position, in
// seconds (the channel argument turns the reports on, 1, or off, 0).
struct GpsReportRecord {
  int32_t keepSeconds = 0;
  int32_t intervalSeconds = 0;
};

class CHostConfigTable {
 public:
  // Shows an account message (caption, text) and returns when it was closed.
  using Notice = std::function<void(const std::string& caption, const std::string& text)>;
  // The translation of one of the host's texts.
  using Translate = std::function<std::string(const std::string& key)>;

  // Waits: T, T3 and the long form of both.
  static constexpr int32_t kWait = 1000;
  static constexpr int32_t kWait3 = 3000;
  static constexpr int32_t kLongWait = 60000;
  // The JSON text of one call.
  static constexpr uint32_t kJsonCapacity = 24576;
  // Per-channel records hold this many channels.
  static constexpr int32_t kChannels = 32;

  explicit CHostConfigTable(const HostSdkApi& sdk);

  // Whether the device asks its clients to wait long (device state 258 holds 1).
  static bool QueryLongTimeouts(const HostSdkApi& sdk, int32_t login);

  // The login the table serves (0: none, every call answers 0), whether the device asked
  // for long waits, and the parameter text's "OemTag" value.
  void SetSession(int32_t login, bool longTimeouts, const std::string& oemTag);
  int32_t Login() const;
  void SetNotice(Notice notice);
  void SetTranslate(Translate translate);

  // The page controls' get and save callbacks: non-zero for success.
  int32_t Get(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1, intptr_t extra2);
  int32_t Save(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1, intptr_t extra2);
  // JSON texts read and written directly by name.
  int32_t JsonGet(const char* name, int32_t channel, char* text, int32_t size, int32_t* error, int32_t waitMs);
  int32_t JsonSet(const char* name, int32_t channel, const char* text, int32_t size, int32_t* error,
                  int32_t* restart, int32_t waitMs);

 private:
  struct Session {
    int32_t login = 0;
    int32_t wait = kWait;    // T
    int32_t wait3 = kWait3;  // T3
    bool longTimeouts = false;
    bool brivaro = false;
  };
  // An account message to show once the lock is given back: its text key and the key of
  // a text appended directly (or null).
  struct Message {
    const char* text = nullptr;
    const char* more = nullptr;
  };

  int32_t GetLocked(const Session& s, int32_t command, int32_t channel, uint8_t* buffer, int32_t size,
                    intptr_t extra1);
  int32_t SaveLocked(const Session& s, int32_t command, int32_t channel, uint8_t* buffer, int32_t size,
                     Message* message);
  int32_t GetOther(const Session& s, int32_t command, int32_t channel, uint8_t* buffer, int32_t size,
                   intptr_t extra1);
  int32_t SaveOther(const Session& s, int32_t command, int32_t channel, uint8_t* buffer, int32_t size);
  int32_t ReadJson(const Session& s, const char* name, int32_t channel, uint8_t* record, uint32_t recordSize,
                   int32_t waitMs);
  int32_t WriteJson(const Session& s, const char* name, int32_t channel, const uint8_t* record,
                    uint32_t recordSize, int32_t waitMs);
  int32_t SavePerChannelJson(const Session& s, const char* name, uint32_t slice, uint8_t* buffer, int32_t size);
  int32_t ReadLog(const Session& s, bool keepTotal, uint8_t* buffer, int32_t size, intptr_t extra1);
  int32_t ReadAccounts(const Session& s, uint8_t* buffer, int32_t size);
  int32_t OperateAccounts(const Session& s, int32_t channel, uint8_t* buffer, int32_t size, Message* message);
  void Show(const Message& message);

  const HostSdkApi& sdk_;
  mutable std::mutex lock_;
  Session session_;
  Notice notice_;
  Translate translate_;
};

}  // namespace tavix::optionhost
