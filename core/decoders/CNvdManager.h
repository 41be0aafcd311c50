#pragma once
// The network decoder manager: the decoders of one operator's list ("decoderware.xml"),
// keyed by a decoder id handed out at every load, their logins through the network SDK,
// and every decoder operation (TV outputs, decode channels, tours, decode tours and the
// talk bridge between a decoder and another device).
//
// Threads: any. The map has its own lock, never held across an SDK, socket or hook call:
// an operation copies the record, calls the SDK on the copy and stores the fields it set.
// The calls are virtual so that windows can be tested against doubles.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/decoders/DecoderRecords.h"
#include "core/decoders/NvdHostResolver.h"
#include "core/decoders/NvdSdkApi.h"

namespace tavix {

// What the manager tells the rest of the program; empty members are skipped.
struct NvdManagerHooks {
  // After a successful LoginNotify: the alarm-linked video output applies its rule again.
  std::function<void(int id)> decoderLoggedIn;
  // A decoder left the running list: the alarm-linked video output drops a rule naming it.
  std::function<void(int id)> decoderRemoved;
  // Posts a message to the main window (the decoder login state); PostToMainWindow when
  // empty.
  std::function<void(uint32_t message, intptr_t wParam, intptr_t lParam)> post;
};

// A camera given to a decode channel as its source.
struct NvdSource {
  std::string address;  // dotted IPv4 or a host name (resolved before it is written)
  uint16_t port = 0;
  std::string user;
  std::string password;
  int32_t channel = 0;
  int32_t streamType = 0;
};

class CNvdManager {
 public:
  static constexpr int kFirstId = 1000;  // ids handed out start above it
  static constexpr int kNothingTitled = 1;  // SetDisplayTitle: no such decoder or output
  // Results of the decode-channel source calls beyond 0 and -1.
  static constexpr int kSourceUnresolved = -3;  // the address gives no IPv4 address
  static constexpr int kSourceTooLong = -4;     // address, user or password longer than 16 bytes
  // Results of Save beyond 0 and -1 (write failed).
  static constexpr int kNoPath = -2;
  static constexpr int kUnreadFile = -3;  // the file did not load; nothing is written over it

  // The real SDK and the system's resolver.
  CNvdManager();
  CNvdManager(const NvdSdkApi& sdk, INvdHostResolver& resolver);
  virtual ~CNvdManager();
  CNvdManager(const CNvdManager&) = delete;
  CNvdManager& operator=(const CNvdManager&) = delete;

  // ---- configuration (before use)
  void SetSdk(const NvdSdkApi& sdk);
  void SetResolver(INvdHostResolver& resolver);
  void SetHooks(NvdManagerHooks hooks);
  // The program folder: it holds the key that seals the stored passwords, and a stored
  // path that starts with ".\" or "./" lies in it.
  void SetProgramFolder(const std::string& folder);
  virtual void SetMaxDecoders(int count);
  virtual void SetManufactureType(int value);

  // ---- life and file
  int LastDecoderId();
  int IsFull();
  virtual void Clear();
  // Remembers the path and reads it: 0, or -1 when the file exists but does not parse or
  // cannot be read (the list is then empty and the file is never written over).
  virtual int Load(const std::string& path);
  virtual int ReadFile(const std::string& path);
  // To the path, or the remembered one when empty: 0; kNoPath; kUnreadFile; -1 when the
  // file could not be written (it is left as it was).
  virtual int Save(const std::string& path = std::string());
  // The path Load remembered.
  std::string FilePath();

  // ---- records
  virtual NvdDeviceInfo GetDevice(int id);
  virtual NvdDeviceInfo FindByLoginHandle(int handle);
  virtual int GetDevices(std::vector<NvdDeviceInfo>& out);
  // 0 when the list holds a logged-in decoder afterwards, else -1.
  virtual int GetLoggedDevices(std::vector<NvdDeviceInfo>& out);
  // Refuses an id not above kFirstId, a taken id and a full list.
  virtual int AddDevice(const NvdDeviceInfo& decoder);
  virtual int UpdateDevice(int id, NvdDeviceInfo decoder);
  virtual int DeleteDevice(int id);
  // Titles a TV output (below DisplayCount and 4; cut to 256 characters) and saves the
  // file: 0; 1 for an unknown decoder or output (nothing changed or saved); else Save's
  // (negative) result.
  virtual int SetDisplayTitle(int id, int output, const std::string& title);
  int SetDisplayName(int id, int output, const std::string& title) { return SetDisplayTitle(id, output, title); }
  // The decoder left the running list (deleted, or readdressed): runs the removal hook.
  virtual void NotifyRemoved(int id);

  // ---- login and logout
  // 0 (also when already logged in); -1 unknown id or login refused; -2 the address does
  // not resolve or accepts no connection.
  virtual int Login(int id);
  // Login, then on success the login hook and WM_DECODER_LOGIN_STATE (id, 1).
  virtual int LoginNotify(int id);
  int LoginAndNotify(int id) { return LoginNotify(id); }
  // Logs out and clears what the decoder reported, its configuration too; posts nothing.
  virtual int LogoutQuiet(int id);
  // Logs out, keeps the decoder's configuration block; posts (id, 0).
  virtual int LogoutNotify(int id);
  // Logs out the login a record describes (the map is not touched); posts (id, 0).
  virtual int Logout(const NvdDeviceInfo& decoder);

  // ---- decoder operations: -1 for a decoder not logged in, before any call
  virtual int RefreshDecodeChannel(int id, int channel, int waitMs);
  virtual int ReadDecodeChannel(int id, int channel, int waitMs);
  virtual int ReadOutputState(int id, int output, int waitMs);
  virtual int SetOutputDisplay(int id, int output, int mode, int panes, const uint8_t* channels, int count,
                               int reserved);
  virtual int ReadTour(int id, int output, int waitMs);
  virtual int WriteTour(int id, int output, int waitMs);
  // The SDK's result (the new slot, negative on failure).
  virtual int AddTourItem(int id, int output, int split, const uint8_t* channels, int count, int waitMs);
  virtual int DeleteTourItem(int id, int output, int slot, int waitMs);
  // A TV output's adjustment block (configuration 65): 0, or -1 when not read.
  virtual int ReadTvBlock(int id, int output, NvdTvOutputBlock& block, int waitMs);
  // Writes the block back as given: 0, or -1 when the decoder refuses it.
  virtual int WriteTvBlock(int id, int output, const NvdTvOutputBlock& block, int waitMs);
  virtual int GetConfig(int id, int decodeChannel, DecodeChannelBlock& block, int waitMs);
  // Refuses a block with more entries than the decoder's stated decode-tour capacity.
  virtual int SetConfig(int id, int decodeChannel, const DecodeChannelBlock& block, int waitMs);
  // Stops the channel's single source, then controls its decode tour (0 stop, 1 start,
  // 2 pause, 3 resume). When the decoder refuses, the old source is given back.
  virtual int ControlDecodeTour(int id, int decodeChannel, int action, int waitMs);
  // Writes the source into the decode channel and applies it: 0; kSourceUnresolved or
  // kSourceTooLong (nothing written); -1 when the decoder refuses (the old entry stays).
  virtual int AssignDecodeChannel(int id, int decodeChannel, const NvdSource& source, int waitMs);
  // Empties the decode channel and applies it; -1 when refused (the old entry stays).
  virtual int ClearDecodeChannel(int id, int decodeChannel, int waitMs);
  // Operation 2 starts the bridge to the peer login with talk format formatIndex, 3 stops
  // it.
  virtual int TalkControl(int id, int operation, int peerLoginHandle, int formatIndex);
  // The id of the decoder whose talk bridge runs; 0 when none.
  int TalkDecoderId();

  // The SDK's talk callbacks (user: the bridge's registration).
  static void OnDecoderTalkData(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind, intptr_t user);
  static void OnPeerTalkData(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind, intptr_t user);

 private:
  enum class LogoutKind { Quiet, Notify, Record };
  int LogoutCopy(NvdDeviceInfo copy, LogoutKind kind);
  // A copy of a usable (known and logged-in) decoder; false otherwise.
  bool Usable(int id, NvdDeviceInfo& copy);
  void Store(const NvdDeviceInfo& copy);
  void Post(uint32_t message, intptr_t wParam, intptr_t lParam);
  int StopBridge(NvdDeviceInfo& copy);
  void OnTalkData(int id, bool fromDecoder, int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind);
  int ApplyEntry(int id, int channel, const NvdDecodeChannelEntry& entry, int32_t inUse, int waitMs);
  std::string ResolvePath(const std::string& path);
  int WriteFileLocked(const std::string& path);

  NvdSdkApi sdk_;
  INvdHostResolver* resolver_;
  NvdManagerHooks hooks_;
  std::string programFolder_;

  std::mutex mapLock_;  // guards the map, the ids, the count and the talk decoder id
  std::map<int32_t, NvdDeviceInfo> decoders_;
  int32_t lastId_ = kFirstId;
  uint32_t count_ = 0;
  int32_t talkDecoderId_ = 0;
  int32_t maximum_ = 0;
  int32_t manufactureType_ = 0;

  std::mutex fileLock_;  // guards the path and the unread mark; one read or write at a time
  std::string filePath_;
  std::string unreadPath_;  // a file that did not load: never written over
};

}  // namespace tavix
