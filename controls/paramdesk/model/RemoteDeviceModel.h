#pragma once
// The remote device page without a window: the remote-channel record (configuration 64)
// and the decode buffer record (73), which channels the page lists, the form of one entry
// and its checks, the "All" form kept apart from the record, and a found camera picked
// into an entry. Counts from the record are held to its arrays.
#include <cstdint>
#include <string>

#include "controls/paramdesk/model/SearchReply.h"
#include "sdk/devproto/RemoteLayouts.h"

namespace tavix::paramdesk::remote {

namespace layout = devproto::layout::remote;

inline constexpr int kPortMin = 1025;
inline constexpr int kPortMax = 65535;
inline constexpr int kRemoteChannelMax = 32;
inline constexpr size_t kAccountBytes = 15;  // user name and password
inline constexpr size_t kAddressEditChars = 32;
inline constexpr size_t kAddressBytes = 63;

// Remote channels of the record: 0..32.
int RemoteCount(const layout::RemoteDeviceRecord& record);
// Leading channels whose model class may be chosen: byte 7940, at most 32.
int ModelChoiceCount(const layout::RemoteDeviceRecord& record);
// High-definition channels among those.
int HighDefinitionCount(const layout::RemoteDeviceRecord& record);
// Channels the page lists: the remote count, at most 16 less three for each
// high-definition channel, never below 0.
int ListedChannels(const layout::RemoteDeviceRecord& record);

// One entry as the form shows it.
struct RemoteForm {
  std::string address;
  int port = 0;
  int remoteChannel = 1;  // 1-based
  std::string user;
  std::string password;
  bool enable = false;
  int manufacturer = 0;
  int deviceType = 0;
  int modelClass = 0;
  int bufferMs = 0;
  bool operator==(const RemoteForm&) const = default;
};

struct BufferRange {
  int low = 0;
  int high = 0;
};

class RemoteDeviceModel {
 public:
  enum class Result { Ok, PortOutOfRange, RemoteChannelOutOfRange, BufferOutOfRange };
  struct Check {
    Result result = Result::Ok;
    int low = 0;
    int high = 0;  // the range the refused value had to keep
  };

  layout::RemoteDeviceRecord record{};
  layout::DecodeBufferRecord buffers{};

  int Listed() const { return ListedChannels(record); }
  // The "All" entry's index in the channel list: one past the listed channels.
  int AllIndex() const { return Listed(); }
  bool IsAll(int index) const { return index == AllIndex(); }
  // Whether the entry's model class may be chosen (for "All": the index past the list).
  bool ModelChoosable(int index) const;

  // The form of a listed channel or of "All"; an index outside both gives an empty form.
  RemoteForm FormOf(int index) const;
  BufferRange RangeOf(int index) const;
  // The form's checks: port, remote channel, decode buffer time in the entry's range.
  Check Validate(int index, const RemoteForm& form) const;
  // Stores a form into a listed channel's entries, or into the "All" form. The model class
  // goes in only where it may be chosen.
  void Store(int index, const RemoteForm& form);
  // "All" chosen: its form starts as a copy of the entry shown before.
  void StartAll(int from);
  // A picked camera: its address into the entry's IP text (cleared first) and its port.
  void Pick(int index, const FoundCamera& camera);
  // The "All" form over every listed channel's entry: address texts, port, enable, user,
  // password, remote channel, manufacturer, device type and, where it may be chosen, the
  // model class. Decode buffer times and the bytes the page does not name stay.
  void ApplyAll();
  // The model class of an entry changed from the list (the listed count may change).
  void SetModelClass(int index, int modelClass);

  const layout::RemoteDeviceEntry& AllEntry() const { return all_; }

 private:
  layout::RemoteDeviceEntry* EntryOf(int index);
  const layout::RemoteDeviceEntry* EntryOf(int index) const;

  layout::RemoteDeviceEntry all_{};
  int32_t allBuffer_ = 0;
  BufferRange allRange_{};
};


}  // namespace tavix::paramdesk::remote
