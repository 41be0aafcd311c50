/*
 * Keeps a table of decoders by id, logs them in to the network SDK and runs operations on them. An
 * operation copies the record under mapLock_, makes the slow resolver or SDK call without the
 * lock, then looks the id up again before writing back, since the record may be gone by then.
 * Operations refuse a decoder that is not logged in, so Login comes first. The talk bridge opens
 * two SDK talks and passes audio between them; its callbacks find their manager through a registry
 * whose lock is taken before mapLock_, never after it.
 */
#include "core/decoders/CNvdManager.h"

#include <algorithm>
#include <cstring>

#include "platform/AppMessages.h"
#include "platform/Log.h"
#include "platform/SecretBox.h"
#include "ui/base/TextConvert.h"

namespace tavix {

namespace {

// The offset decoders of manufacture type 1 expect on every byte of the user name.
constexpr uint8_t kManufactureUserOffset = 0x21;

constexpr int kDecoderInfoWaitMs = 3000;
constexpr int kTalkFormatsWaitMs = 1000;
constexpr int kDecoderConfigWaitMs = 2000;
constexpr int kTourItemWaitMs = 1000;
constexpr int kTalkFormatsCommand = 9;
constexpr int kDecoderConfigCommand = 64;
constexpr int kTvOutputCommand = 65;
constexpr int kDecodeTourCommand = 69;

// The talk bridges' registrations: the SDK's user value names a manager and a decoder. A
// callback holds the registry's lock while it runs, so a manager is never gone under it.
struct TalkRegistry {
  std::mutex lock;
  std::map<intptr_t, std::pair<CNvdManager*, int>> entries;
  // Tokens start at 1 and only go up, so a late callback with a forgotten token finds nothing
  // instead of another decoder's entry.
  intptr_t next = 1;
  static TalkRegistry& Get() {
    static TalkRegistry registry;
    return registry;
  }
};

intptr_t RegisterTalk(CNvdManager* manager, int id) {
  TalkRegistry& r = TalkRegistry::Get();
  std::lock_guard guard(r.lock);
  // A decoder that talks again gets its old token back, so repeated talks do not make the registry
  // grow.
  for (const auto& [token, entry] : r.entries) {
    if (entry.first == manager && entry.second == id) return token;
  }
  const intptr_t token = r.next++;
  r.entries[token] = {manager, id};
  return token;
}

// Waits for a running callback through the lock. Once it returns, no callback can reach the
// manager any more, which is why the destructor calls it.
void ForgetTalks(CNvdManager* manager) {
  TalkRegistry& r = TalkRegistry::Get();
  std::lock_guard guard(r.lock);
  std::erase_if(r.entries, [manager](const auto& e) { return e.second.first == manager; });
}

// Zero handles are what OnTalkData takes as no bridge, so stored data stops being passed on once
// this state is in the table.
void ClearTalkState(NvdDeviceInfo& d) {
  d.talking = 0;
  d.decoderTalkHandle = 0;
  d.peerTalkHandle = 0;
  std::memset(d.talkFormatSelected, 0, sizeof d.talkFormatSelected);
}

// Resets what was read from the decoder. The configuration goes only when asked for, which
// LogoutCopy does for a quiet logout.
void ClearReported(NvdDeviceInfo& d, bool withConfig) {
  for (auto& e : d.decodeChannels) e = NvdDecodeChannelEntry{};
  for (auto& o : d.outputStates) o = NvdOutputState{};
  for (auto& items : d.tourItems) {
    for (auto& item : items) item = NvdTourItem{};
  }
  for (auto& t : d.tours) t = NvdTourRecord{};
  if (withConfig) d.decoderConfig = NvdDecoderConfig{};
}

bool ValidChannel(int channel) { return channel >= 0 && channel < kNvdDecodeChannels; }
bool ValidOutput(int output) { return output >= 0 && output < kMaxNvdDisplays; }

// Copies a text into a 16-byte entry field; false when it does not fit.
bool PutEntryField(char (&field)[NvdDecodeChannelEntry::kFieldSize], const std::string& text) {
  // A text may fill the whole field, which then has no terminating zero, so readers must go by the
  // field size.
  if (text.size() > sizeof field) return false;
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), text.size());
  return true;
}

}  // namespace

// At most eight bytes are taken, so the ninth stays zero. For type 1 a shorter name has all eight
// bytes shifted, its zero padding included: "ab" becomes 0x82, 0x83 and six times 0x21. A name of
// eight bytes has just its first byte shifted.
std::array<char, 9> NvdLoginUserName(const char (&user)[9], int manufactureType) {
  std::array<char, 9> out{};
  const size_t length = strnlen(user, 8);
  std::memcpy(out.data(), user, length);
  if (manufactureType != 1) return out;
  if (length < 8) {
    for (size_t i = 0; i < 8; ++i) {
      out[i] = static_cast<char>(static_cast<uint8_t>(out[i]) + kManufactureUserOffset);
    }
  } else {
    out[0] = static_cast<char>(static_cast<uint8_t>(out[0]) + kManufactureUserOffset);
  }
  return out;
}

CNvdManager::CNvdManager() : resolver_(&SystemNvdHostResolver()) {}

CNvdManager::CNvdManager(const NvdSdkApi& sdk, INvdHostResolver& resolver) : sdk_(sdk), resolver_(&resolver) {}

CNvdManager::~CNvdManager() { ForgetTalks(this); }

void CNvdManager::SetSdk(const NvdSdkApi& sdk) { sdk_ = sdk; }
void CNvdManager::SetResolver(INvdHostResolver& resolver) { resolver_ = &resolver; }
void CNvdManager::SetHooks(NvdManagerHooks hooks) { hooks_ = std::move(hooks); }

void CNvdManager::SetProgramFolder(const std::string& folder) {
  // The folder is guarded by fileLock_, not by mapLock_ like the decoder table.
  std::lock_guard guard(fileLock_);
  programFolder_ = folder;
  // An empty folder stays empty; adding the slash would turn it into the root folder.
  if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
}

void CNvdManager::SetMaxDecoders(int count) {
  std::lock_guard guard(mapLock_);
  maximum_ = count;
}

void CNvdManager::SetManufactureType(int value) {
  std::lock_guard guard(mapLock_);
  manufactureType_ = value;
}

int CNvdManager::LastDecoderId() {
  std::lock_guard guard(mapLock_);
  lastId_ = std::max(lastId_, kFirstId);
  return lastId_;
}

int CNvdManager::IsFull() {
  std::lock_guard guard(mapLock_);
  // The maximum is raised to 0 before the cast, because a negative one would become a huge
  // unsigned number and the table would never be full.
  return decoders_.size() >= static_cast<size_t>(std::max(maximum_, 0)) ? 1 : 0;
}

void CNvdManager::Clear() {
  std::lock_guard guard(mapLock_);
  // No SDK call is made here, so the logins of the dropped records are not ended by this.
  decoders_.clear();
  count_ = 0;
  lastId_ = kFirstId;
}

NvdDeviceInfo CNvdManager::GetDevice(int id) {
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(id);
  // An unknown id gives a default record, which callers recognise by its id of 0.
  return it == decoders_.end() ? NvdDeviceInfo{} : it->second;
}

NvdDeviceInfo CNvdManager::FindByLoginHandle(int handle) {
  std::lock_guard guard(mapLock_);
  for (const auto& [id, d] : decoders_) {
    // Logging out sets a record's handle to 0, so 0 does not identify a decoder here.
    if (d.loginHandle == handle) return d;
  }
  return {};
}

int CNvdManager::GetDevices(std::vector<NvdDeviceInfo>& out) {
  std::lock_guard guard(mapLock_);
  for (const auto& [id, d] : decoders_) out.push_back(d);
  return 0;
}

int CNvdManager::GetLoggedDevices(std::vector<NvdDeviceInfo>& out) {
  std::lock_guard guard(mapLock_);
  for (const auto& [id, d] : decoders_) {
    if (d.loggedIn == 1) out.push_back(d);
  }
  // The list is not emptied first, so the result tells whether any decoder is logged in only when
  // the caller passes an empty list.
  return out.empty() ? -1 : 0;
}

int CNvdManager::AddDevice(const NvdDeviceInfo& decoder) {
  std::lock_guard guard(mapLock_);
  // An id below the first valid one or already in the table is refused, so adding never overwrites
  // a decoder.
  if (decoder.id < kFirstId || decoders_.count(decoder.id) != 0) return -1;
  if (decoders_.size() >= static_cast<size_t>(std::max(maximum_, 0))) return -1;
  decoders_[decoder.id] = decoder;
  // Deleting does not lower this mark, so an id chosen above it does not repeat that of a deleted
  // decoder.
  lastId_ = std::max(lastId_, decoder.id);
  ++count_;
  return 0;
}

int CNvdManager::UpdateDevice(int id, NvdDeviceInfo decoder) {
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(id);
  if (it == decoders_.end()) return -1;
  // The record's own id is overwritten, so the key and the id inside the record cannot differ.
  decoder.id = id;
  it->second = decoder;
  return 0;
}

int CNvdManager::DeleteDevice(int id) {
  std::lock_guard guard(mapLock_);
  if (decoders_.erase(id) == 0) return -1;
  if (count_ > 0) --count_;
  // Otherwise TalkDecoderId would go on naming a decoder that is gone.
  if (talkDecoderId_ == id) talkDecoderId_ = 0;
  return 0;
}

int CNvdManager::SetDisplayTitle(int id, int output, const std::string& title) {
  {
    std::lock_guard guard(mapLock_);
    const auto it = decoders_.find(id);
    if (it == decoders_.end()) return kNothingTitled;
    NvdDeviceInfo& d = it->second;
    // The output must be one the decoder reports and also lie within the title array, whichever
    // limit is lower. A decoder with 4 displays takes outputs 0 to 3.
    if (output < 0 || output >= std::min(d.DisplayCount, kMaxNvdDisplays)) return kNothingTitled;
    // Cut by characters, then by bytes to one less than the field. As the field is cleared before
    // the copy, a zero byte always follows the text.
    const std::string cut = Utf8TruncateBytes(Utf8TruncateChars(title, 256), kNvdTitleSize - 1);
    std::memset(d.displayTitles[output], 0, kNvdTitleSize);
    std::memcpy(d.displayTitles[output], cut.data(), cut.size());
  }
  // The inner block has ended by now, so Save runs without mapLock_ held.
  return Save();
}

void CNvdManager::NotifyRemoved(int id) {
  if (hooks_.decoderRemoved) hooks_.decoderRemoved(id);
}

// Replaces the whole record, including fields changed by others since the copy was taken. A
// decoder deleted meanwhile is not brought back. Methods that change a single entry write just
// that entry instead.
void CNvdManager::Store(const NvdDeviceInfo& copy) {
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(copy.id);
  if (it != decoders_.end()) it->second = copy;
}

void CNvdManager::Post(uint32_t message, intptr_t wParam, intptr_t lParam) {
  if (hooks_.post) {
    hooks_.post(message, wParam, lParam);
  } else {
    platform::PostToMainWindow(message, wParam, lParam);
  }
}

// Fills the copy even when it answers false. The copy is a snapshot: the decoder may be logged out
// or deleted while the caller still uses it.
bool CNvdManager::Usable(int id, NvdDeviceInfo& copy) {
  copy = GetDevice(id);
  return copy.id != 0 && copy.loggedIn == 1;
}

// Gives 0 on success or when already logged in, -1 for an unknown decoder or a refused login, and
// -2 when no address resolves or accepts a connection.
int CNvdManager::Login(int id) {
  NvdDeviceInfo copy = GetDevice(id);
  if (copy.id == 0) return -1;
  if (copy.loggedIn == 1) return 0;
  int manufactureType = 0;
  {
    // Copied out here because resolving and connecting below can take long and must not hold up
    // the users of the table.
    std::lock_guard guard(mapLock_);
    manufactureType = manufactureType_;
  }
  // The stored address may fill its field without a terminating zero, so its length is bounded by
  // the field.
  const std::string host(copy.ip, strnlen(copy.ip, sizeof copy.ip));
  const std::vector<std::string> addresses = resolver_->Resolve(host);
  if (addresses.empty()) {
    TAVIX_LOG_WARN("decoder " + std::to_string(id) + ": its address does not resolve");
    Store(copy);
    return -2;
  }
  std::string loginAddress;
  std::string local;
  for (const std::string& address : addresses) {
    // The addresses are tried in order and the first that accepts a connection is used for the
    // login. The call also reports the local address of that connection.
    if (resolver_->Connect(address, copy.port, local)) {
      loginAddress = address;
      break;
    }
  }
  // Done before the check for failure, so an attempt that reaches no address replaces the stored
  // local address too.
  std::memset(copy.localIp, 0, sizeof copy.localIp);
  std::memcpy(copy.localIp, local.data(), std::min(local.size(), sizeof copy.localIp - 1));
  if (loginAddress.empty()) {
    TAVIX_LOG_WARN("decoder " + std::to_string(id) + ": no address accepts a connection");
    Store(copy);
    return -2;
  }
  const std::array<char, 9> user = NvdLoginUserName(copy.user, manufactureType);
  char password[9] = {};
  std::memcpy(password, copy.password, strnlen(copy.password, 8));
  NetSdkDeviceInfo device{};
  int32_t error = 0;
  const int32_t handle = sdk_.Login(loginAddress.c_str(), copy.port, user.data(), password, &device, &error);
  // Wiped straight after its only use, before the result is looked at, so that both outcomes pass
  // through it.
  platform::WipeBytes(password, sizeof password);
  if (handle <= 0) {
    TAVIX_LOG_WARN("decoder " + std::to_string(id) + ": login refused (error " + std::to_string(error) + ")");
    return -1;
  }
  copy.loggedIn = 1;
  copy.loginHandle = handle;
  // When the decoder does not answer, counts of 4 and 16 are assumed and the login still succeeds.
  // This must come before DisplayCount is taken from the same information.
  if (sdk_.QueryDecoderInfo(handle, &copy.decoderInfo, kDecoderInfoWaitMs) == 0) {
    copy.decoderInfo.SetCounts(4, 16);
  }
  copy.DisplayCount = copy.decoderInfo.OutputCount();
  NvdTalkFormats formats{};
  uint32_t length = 0;
  // Read into a local block, so a failed query leaves the formats the record already had.
  if (sdk_.GetDevConfig(handle, kTalkFormatsCommand, &formats, sizeof formats, &length, kTalkFormatsWaitMs) == 1) {
    copy.talkFormats = formats;
  }
  length = 0;
  // A block of any other length is treated like a failed read and replaced by the default, so a
  // partly filled configuration is never kept.
  if (sdk_.GetChannelConfig(handle, kDecoderConfigCommand, -1, &copy.decoderConfig, sizeof copy.decoderConfig, &length,
                            kDecoderConfigWaitMs) == 0 ||
      length != sizeof copy.decoderConfig) {
    copy.decoderConfig = NvdDecoderConfig{};
  }
  sdk_.Ordinal85(handle);
  // The logged-in state becomes visible only here, together with the counts, formats and
  // configuration that belong to it.
  Store(copy);
  return 0;
}

int CNvdManager::LoginNotify(int id) {
  const int result = Login(id);
  // A decoder that was already logged in also gives 0, so the hook and the message are repeated
  // for it. The hook runs before the message is posted.
  if (result == 0) {
    if (hooks_.decoderLoggedIn) hooks_.decoderLoggedIn(id);
    Post(platform::WM_DECODER_LOGIN_STATE, id, 1);
  }
  return result;
}

// Clears the talk state in the caller's copy alone. The caller has to store that copy, or the
// table would keep handles that are already stopped.
int CNvdManager::StopBridge(NvdDeviceInfo& copy) {
  sdk_.StopTalk(copy.decoderTalkHandle);
  sdk_.StopTalk(copy.peerTalkHandle);
  ClearTalkState(copy);
  std::lock_guard guard(mapLock_);
  if (talkDecoderId_ == copy.id) talkDecoderId_ = 0;
  return 0;
}

// Quiet and Notify update the table, and Quiet also drops the configuration but posts no message.
// Record works on a record handed in by the caller: it leaves the decoder's table entry alone and
// posts the message.
int CNvdManager::LogoutCopy(NvdDeviceInfo copy, LogoutKind kind) {
  if (copy.id == 0 || copy.loggedIn != 1) return -1;
  int result = -1;
  if (copy.talking == 1) {
    // The talks are opened on this login's handle, so they are stopped while it is still valid.
    sdk_.StopAudioCapture();
    StopBridge(copy);
    if (kind != LogoutKind::Record) Store(copy);
    result = 0;
  }
  // When the SDK refuses the logout the record stays logged in. The result is then 0 if a talk was
  // stopped above, else -1.
  if (sdk_.Logout(copy.loginHandle) != 1) return result;
  copy.loggedIn = 0;
  copy.loginHandle = 0;
  if (kind != LogoutKind::Record) {
    ClearReported(copy, kind == LogoutKind::Quiet);
    Store(copy);
  }
  if (kind != LogoutKind::Quiet) Post(platform::WM_DECODER_LOGIN_STATE, copy.id, 0);
  return 0;
}

int CNvdManager::LogoutQuiet(int id) { return LogoutCopy(GetDevice(id), LogoutKind::Quiet); }
int CNvdManager::LogoutNotify(int id) { return LogoutCopy(GetDevice(id), LogoutKind::Notify); }
int CNvdManager::Logout(const NvdDeviceInfo& decoder) { return LogoutCopy(decoder, LogoutKind::Record); }

// ---- decoder operations

int CNvdManager::RefreshDecodeChannel(int id, int channel, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidChannel(channel) || !Usable(id, copy)) return -1;
  // The SDK gets the stored entry, not an empty one, and whatever it holds after the call is
  // written back.
  NvdDecodeChannelEntry entry = copy.decodeChannels[channel];
  if (sdk_.QueryDecodeChannel(copy.loginHandle, channel, &entry, waitMs) == 0) return -1;
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(id);
  // If the decoder was deleted during the call the entry is dropped, yet the result is still 0.
  if (it != decoders_.end()) it->second.decodeChannels[channel] = entry;
  return 0;
}

int CNvdManager::ReadDecodeChannel(int id, int channel, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidChannel(channel) || !Usable(id, copy)) return -1;
  NvdDecodeChannelEntry entry = copy.decodeChannels[channel];
  if (sdk_.Ordinal147(copy.loginHandle, channel, &entry, waitMs) == 0) return -1;
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(id);
  if (it != decoders_.end()) it->second.decodeChannels[channel] = entry;
  return 0;
}

int CNvdManager::ReadOutputState(int id, int output, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidOutput(output) || !Usable(id, copy)) return -1;
  NvdOutputState state = copy.outputStates[output];
  if (sdk_.Ordinal136(copy.loginHandle, output, &state, waitMs) == 0) return -1;
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(id);
  if (it != decoders_.end()) it->second.outputStates[output] = state;
  return 0;
}

int CNvdManager::SetOutputDisplay(int id, int output, int mode, int panes, const uint8_t* channels, int count,
                                  int reserved) {
  NvdDeviceInfo copy;
  if (!Usable(id, copy)) return -1;
  return sdk_.Ordinal138(copy.loginHandle, output, mode, panes, channels, count, reserved) != 0 ? 0 : -1;
}

int CNvdManager::ReadTour(int id, int output, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidOutput(output) || !Usable(id, copy)) return -1;
  NvdTourRecord tour{};
  if (sdk_.GetDecoderTour(copy.loginHandle, output, &tour, waitMs) == 0) return -1;
  copy.tours[output] = tour;
  int result = 0;
  // The count comes from the decoder, so it is clamped to keep the loop within the slot array.
  const int entries = std::clamp(tour.entryCount, 0, kNvdTourEntries);
  for (int i = 0; i < entries; ++i) {
    const int slot = tour.slot[i];
    // A slot number beyond the table has no place to be stored; it is passed over without making
    // the read fail.
    if (slot >= kNvdTourSlots) continue;
    if (sdk_.GetDecoderTourItem(copy.loginHandle, output, slot, &copy.tourItems[output][slot], kTourItemWaitMs) == 0) {
      result = -1;
    }
  }
  // One failed item discards the whole read, so the table never holds a new tour beside items that
  // were not read. Slots the tour does not name keep the values they had in the copy.
  if (result != 0) return -1;
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(id);
  if (it != decoders_.end()) {
    it->second.tours[output] = copy.tours[output];
    std::copy(std::begin(copy.tourItems[output]), std::end(copy.tourItems[output]), std::begin(it->second.tourItems[output]));
  }
  return 0;
}

int CNvdManager::WriteTour(int id, int output, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidOutput(output) || !Usable(id, copy)) return -1;
  // Sends the tour held in the record, so a change has to be put into the table before this call.
  return sdk_.SetDecoderTour(copy.loginHandle, output, &copy.tours[output], waitMs) != 0 ? 0 : -1;
}

int CNvdManager::AddTourItem(int id, int output, int split, const uint8_t* channels, int count, int waitMs) {
  NvdDeviceInfo copy;
  if (!Usable(id, copy)) return -1;
  // Hands back the SDK's own result, unlike its neighbours, which reduce it to 0 or -1.
  return sdk_.AddDecoderTourItem(copy.loginHandle, output, split, channels, count, waitMs);
}

int CNvdManager::DeleteTourItem(int id, int output, int slot, int waitMs) {
  NvdDeviceInfo copy;
  if (!Usable(id, copy)) return -1;
  return sdk_.Ordinal141(copy.loginHandle, output, slot, waitMs) != 0 ? 0 : -1;
}

int CNvdManager::ReadTvBlock(int id, int output, NvdTvOutputBlock& block, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidOutput(output) || !Usable(id, copy)) return -1;
  // Read into a local block first, so the caller's block is unchanged after a failure.
  NvdTvOutputBlock read{};
  uint32_t length = 0;
  // The SDK answers 1 when it read the block and 0 when it did not; a short block is no read.
  if (sdk_.GetChannelConfig(copy.loginHandle, kTvOutputCommand, output, &read, sizeof read, &length, waitMs) <= 0 ||
      length == 0) {
    return -1;
  }
  block = read;
  return 0;
}

int CNvdManager::WriteTvBlock(int id, int output, const NvdTvOutputBlock& block, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidOutput(output) || !Usable(id, copy)) return -1;
  return sdk_.SetChannelConfig(copy.loginHandle, kTvOutputCommand, output, &block, sizeof block, waitMs) <= 0 ? -1
                                                                                                               : 0;
}

int CNvdManager::GetConfig(int id, int decodeChannel, DecodeChannelBlock& block, int waitMs) {
  NvdDeviceInfo copy;
  if (!Usable(id, copy)) return -1;
  // Here the SDK writes straight into the caller's block, so its contents count only when the
  // result is 0.
  uint32_t length = 0;
  // The SDK answers 1 when it read the block and 0 (never -1) when it did not.
  return sdk_.GetChannelConfig(copy.loginHandle, kDecodeTourCommand, decodeChannel, &block, sizeof block, &length,
                               waitMs) <= 0
             ? -1
             : 0;
}

int CNvdManager::SetConfig(int id, int decodeChannel, const DecodeChannelBlock& block, int waitMs) {
  NvdDeviceInfo copy;
  if (!Usable(id, copy)) return -1;
  // A capacity of 0 or less sets no limit beyond the block's own maximum. With a capacity of 8, a
  // block of 9 entries is refused before anything is sent.
  const int capacity = copy.TourCapacity();
  if (block.entryCount < 0 || block.entryCount > DecodeChannelBlock::kMaxEntries ||
      (capacity > 0 && block.entryCount > capacity)) {
    return -1;
  }
  return sdk_.SetChannelConfig(copy.loginHandle, kDecodeTourCommand, decodeChannel, &block, sizeof block, waitMs) <= 0
             ? -1
             : 0;
}

// Stores the entry with its in-use flag and hands it to the decoder; on a refusal the
// record gets back the entry it had.
int CNvdManager::ApplyEntry(int id, int channel, const NvdDecodeChannelEntry& entry, int32_t inUse, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidChannel(channel) || !Usable(id, copy)) return -1;
  NvdDecodeChannelEntry sent = entry;
  // The table is written only after the SDK has accepted the entry, so a refusal leaves the record
  // as it was. What is stored is the entry as the call left it.
  if (sdk_.QueryDecodeChannel(copy.loginHandle, channel, &sent, waitMs) == 0) return -1;
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(id);
  if (it == decoders_.end()) return -1;
  it->second.decodeChannels[channel] = sent;
  it->second.decodeChannelInUse[channel] = inUse;
  return 0;
}

int CNvdManager::AssignDecodeChannel(int id, int decodeChannel, const NvdSource& source, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidChannel(decodeChannel) || !Usable(id, copy)) return -1;
  // Only the first address is used, and no connection is tried as in Login.
  const std::vector<std::string> addresses = resolver_->Resolve(source.address);
  if (addresses.empty()) return kSourceUnresolved;
  NvdDecodeChannelEntry entry{};
  if (!PutEntryField(entry.address, addresses.front()) || !PutEntryField(entry.user, source.user) ||
      !PutEntryField(entry.password, source.password)) {
    return kSourceTooLong;
  }
  entry.port = source.port;
  entry.enable = 1;
  entry.channel = source.channel;
  entry.streamType = source.streamType;
  const int result = ApplyEntry(id, decodeChannel, entry, 1, waitMs);
  platform::WipeBytes(entry.password, sizeof entry.password);
  return result;
}

int CNvdManager::ClearDecodeChannel(int id, int decodeChannel, int waitMs) {
  // Clearing is the same operation as assigning, with a default entry and the in-use flag at 0.
  return ApplyEntry(id, decodeChannel, NvdDecodeChannelEntry{}, 0, waitMs);
}

int CNvdManager::ControlDecodeTour(int id, int decodeChannel, int action, int waitMs) {
  NvdDeviceInfo copy;
  if (!ValidChannel(decodeChannel) || !Usable(id, copy)) return -1;
  // Kept before clearing, because ClearDecodeChannel overwrites both values in the table.
  const NvdDecodeChannelEntry old = copy.decodeChannels[decodeChannel];
  const int32_t oldInUse = copy.decodeChannelInUse[decodeChannel];
  // The single source stops first; the tour takes the channel.
  const bool cleared = ClearDecodeChannel(id, decodeChannel, 0) == 0;
  // For this call only -1 means refused; a result of 0 counts as success, unlike in the calls
  // above.
  if (sdk_.ControlDecoderTour(copy.loginHandle, decodeChannel, action, waitMs) != -1) return 0;
  // Refused: the channel gets its source back, on the decoder too when it had stopped it.
  if (cleared && old.enable != 0) {
    // Still -1 after the source is restored, since the tour itself was refused.
    if (ApplyEntry(id, decodeChannel, old, oldInUse, 0) == 0) return -1;
  }
  // Reached when there was nothing to restore on the decoder or it did not take the source back.
  // The record gets its old values either way.
  std::lock_guard guard(mapLock_);
  const auto it = decoders_.find(id);
  if (it != decoders_.end()) {
    it->second.decodeChannels[decodeChannel] = old;
    it->second.decodeChannelInUse[decodeChannel] = oldInUse;
  }
  return -1;
}

// ---- talk bridge

int CNvdManager::TalkDecoderId() {
  std::lock_guard guard(mapLock_);
  return talkDecoderId_;
}

// Operation 2 starts a bridge and 3 stops it; other values give -1. At most one decoder is
// recorded as talking, so a start first ends the bridge that is running.
int CNvdManager::TalkControl(int id, int operation, int peerLoginHandle, int formatIndex) {
  if (operation == 2) {
    if (formatIndex < 0 || formatIndex >= kNvdTalkFormats) return -1;
    // Taken before the running bridge is stopped. If this same decoder is already talking, its
    // bridge is stopped below and the call then ends with -1, because this snapshot still says it
    // talks.
    const NvdDeviceInfo start = GetDevice(id);
    const int running = TalkDecoderId();
    if (running != 0) {
      NvdDeviceInfo other = GetDevice(running);
      if (other.id != 0 && other.loggedIn == 1 && other.talking == 1) {
        StopBridge(other);
        Store(other);
      }
      // Also clears the id when the recorded decoder is gone or logged out, where StopBridge does
      // not run.
      std::lock_guard guard(mapLock_);
      talkDecoderId_ = 0;
    }
    if (start.id == 0 || start.loggedIn != 1 || start.talking == 1) return -1;
    NvdDeviceInfo copy = GetDevice(id);
    if (copy.id == 0 || copy.loggedIn != 1) return -1;
    const NvdAudioFormat format = copy.talkFormats.formats[formatIndex];
    sdk_.SetTalkOption(copy.loginHandle, 2, &format);
    if (sdk_.SetTalkOption(copy.loginHandle, 1, nullptr) != 1) return 0;
    std::memset(copy.talkFormatSelected, 0, sizeof copy.talkFormatSelected);
    // Both ends get the same format because OnTalkData passes the audio on without converting it.
    sdk_.SetTalkOption(peerLoginHandle, 2, &format);
    sdk_.SetTalkOption(peerLoginHandle, 1, nullptr);
    // Registered before the talks start, since a callback may come as soon as the first one is
    // open.
    const intptr_t token = RegisterTalk(this, id);
    const int32_t decoderTalk = sdk_.StartTalk(copy.loginHandle, &CNvdManager::OnDecoderTalkData, token);
    if (decoderTalk == 0) return -1;
    const int32_t peerTalk = sdk_.StartTalk(peerLoginHandle, &CNvdManager::OnPeerTalkData, token);
    // A bridge needs both ends, so the decoder's talk is closed again when the peer's cannot be
    // opened.
    if (peerTalk == 0) {
      sdk_.StopTalk(decoderTalk);
      return -1;
    }
    copy.talking = 1;
    copy.decoderTalkHandle = decoderTalk;
    copy.peerTalkHandle = peerTalk;
    copy.talkFormatSelected[formatIndex] = 1;
    // Both handles enter the table together. Audio that arrives earlier is dropped, because
    // OnTalkData still finds no handle for the other end.
    std::lock_guard guard(mapLock_);
    const auto it = decoders_.find(id);
    if (it != decoders_.end()) it->second = copy;
    talkDecoderId_ = id;
    return 0;
  }
  if (operation == 3) {
    NvdDeviceInfo copy = GetDevice(id);
    if (copy.id == 0 || copy.loggedIn != 1 || copy.talking != 1) return -1;
    StopBridge(copy);
    Store(copy);
    return 0;
  }
  return -1;
}

void CNvdManager::OnTalkData(int id, bool fromDecoder, int32_t talk, const uint8_t* data, uint32_t length,
                             uint8_t kind) {
  int32_t decoderTalk = 0;
  int32_t peerTalk = 0;
  {
    // Only the handles are read under the lock; sending happens after it is released, so a slow
    // send does not block the table.
    std::lock_guard guard(mapLock_);
    const auto it = decoders_.find(id);
    if (it == decoders_.end()) return;
    decoderTalk = it->second.decoderTalkHandle;
    peerTalk = it->second.peerTalkHandle;
  }
  const int32_t other = fromDecoder ? peerTalk : decoderTalk;
  if (other == 0) return;
  // Kind 0 goes back to the talk it came from, other kinds cross over. With decoder talk 7 and
  // peer talk 9, data of kind 1 from 7 is sent to 9, while kind 0 from 7 returns to 7.
  sdk_.SendTalkData(kind == 0 ? talk : other, data, length);
}

void CNvdManager::OnDecoderTalkData(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind, intptr_t user) {
  TalkRegistry& r = TalkRegistry::Get();
  // Held until the data is sent, so the manager's destructor waits in ForgetTalks and the pointer
  // stays valid here.
  std::lock_guard guard(r.lock);
  const auto it = r.entries.find(user);
  if (it == r.entries.end()) return;
  it->second.first->OnTalkData(it->second.second, true, talk, data, length, kind);
}

void CNvdManager::OnPeerTalkData(int32_t talk, const uint8_t* data, uint32_t length, uint8_t kind, intptr_t user) {
  TalkRegistry& r = TalkRegistry::Get();
  std::lock_guard guard(r.lock);
  const auto it = r.entries.find(user);
  if (it == r.entries.end()) return;
  // Differs from the decoder's callback only in the direction flag, which makes the decoder's talk
  // the other end.
  it->second.first->OnTalkData(it->second.second, false, talk, data, length, kind);
}

}  // namespace tavix
