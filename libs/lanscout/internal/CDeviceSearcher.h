#pragma once
// The LAN search: found devices in lists that run in step (tag, record, network block,
// origin; device number i + 1 is entry i), login and address change of a found device.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "libs/lanscout/internal/CBroadcastSocket.h"
#include "libs/lanscout/internal/CSearchReplyParser.h"
#include "libs/lanscout/LanScout.h"
#include "platform/Events.h"
#include "sdk/devproto/SearchPackets.h"

namespace tavix::lanscout {

class CDeviceSearcher : public CBroadcastSocket {
 public:
  static constexpr int64_t kLoginWaitMs = 10000;
  // Most devices one search lists; replies of further devices are dropped and counted.
  static constexpr int kMaxFoundDevices = 4096;

  CDeviceSearcher() = default;
  ~CDeviceSearcher() override;

  // Forgets the device tags (no device number is valid until the next search), then
  // closes the socket. Records and network blocks stay until the next search.
  void Close() override;

  void SetSearchCallback(NET_SearchCallback callback, int user);
  void SetModifyCallback(NET_ModifyCallback callback, int user);

  // Empties the lists and sends the binary query: 1, or -1 when it cannot be sent.
  int StartSearch();
  // The text query: bytes sent or -1.
  int SendTextQuery();
  // See NET_LoginDev. Logins are taken one at a time.
  int Login(const std::string& user, const std::string& password, int device);
  // See NET_ModifyDevIP.
  int ModifyIP(uint32_t address, uint32_t mask, uint32_t gateway, int device);

  // 1 when no record has this address and port, else 0. The caller holds mutex_.
  int IsNewDevice(uint32_t address, uint16_t port) const;

  // The list's cap, 1 .. kMaxFoundDevices: true, or false (the cap stays). A lower cap
  // holds from the next device on; devices listed already stay.
  bool SetMaxFoundDevices(int count);
  // Devices dropped since the last search began.
  int64_t droppedDevices() const;
  // Login and modify replies dropped since the last search began because they came from
  // another sender than the device's address and the search port.
  int64_t foreignReplies() const;

 protected:
  void OnReceive(const uint8_t* data, size_t size, const sockaddr_in& from) override;

 private:
  // Where a found device answers from: the address its search reply came from and the
  // search port (both network byte order).
  struct Origin {
    uint32_t address = 0;
    uint16_t port = 0;
    bool operator==(const Origin&) const = default;
  };
  // A device whose address change awaits its reply.
  struct PendingModify {
    std::vector<uint8_t> tag;
    Origin origin;
  };

  Origin SearchOrigin(const sockaddr_in& from) const;
  void OnSearchReply(const FoundDeviceRecord& record, const devproto::DeviceNetConfig& config, const Origin& from);
  void OnLoginReply(const Origin& from);
  void OnModifyReply(const Origin& from);
  // Counts a reply of a foreign sender (one log line per search). The caller holds mutex_.
  void DropForeignReply(const char* what, const Origin& from);
  // The tag of device number `device`, or false when the number is out of range. The
  // caller holds mutex_.
  bool DeviceTag(int device, std::vector<uint8_t>& tag) const;
  // Logs and resets the drop count of the search that ends. The caller holds mutex_.
  void EndDropBurst();

  mutable std::mutex mutex_;
  std::vector<std::vector<uint8_t>> tags_;          // guarded by mutex_
  std::vector<FoundDeviceRecord> records_;          // guarded by mutex_
  std::vector<devproto::DeviceNetConfig> configs_;  // guarded by mutex_
  std::vector<Origin> origins_;                     // guarded by mutex_
  NET_SearchCallback searchCallback_ = nullptr;     // guarded by mutex_
  int searchUser_ = 0;                              // guarded by mutex_
  NET_ModifyCallback modifyCallback_ = nullptr;     // guarded by mutex_
  int modifyUser_ = 0;                              // guarded by mutex_
  int maxFound_ = kMaxFoundDevices;                 // guarded by mutex_
  int64_t dropped_ = 0;                             // guarded by mutex_
  int64_t foreign_ = 0;                             // guarded by mutex_
  // The login waiting for its reply: the tag it was sent with and the outcome.
  bool loginPending_ = false;                       // guarded by mutex_
  std::vector<uint8_t> loginTag_;                   // guarded by mutex_
  Origin loginOrigin_;                              // guarded by mutex_
  int loginStatus_ = -1;                            // guarded by mutex_
  int loginReason_ = -1;                            // guarded by mutex_
  // The devices whose address change awaits its reply, oldest first.
  std::vector<PendingModify> modifies_;             // guarded by mutex_

  CSearchReplyParser parser_;  // receive thread only
  std::mutex loginMutex_;      // one login at a time; taken before mutex_
  platform::CEvent loginEvent_{false, false};
};

}  // namespace tavix::lanscout
