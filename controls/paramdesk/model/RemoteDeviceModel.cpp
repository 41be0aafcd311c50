/*
 * Edits the remote device record and its decode buffers one row at a time, through a form. FormOf
 * reads a row, Validate checks an edited form without storing it, and Store writes it back.
 * Besides the channels there is an "all" row held in all_, allBuffer_ and allRange_: StartAll
 * fills it, Store, Pick and SetModelClass can change it like a channel, and ApplyAll copies its
 * entry fields to the listed channels. EntryOf maps an index to its row, and the editing methods
 * do nothing when it returns null.
 */
#include "controls/paramdesk/model/RemoteDeviceModel.h"

#include <algorithm>
#include <cstring>

#include "ui/base/TextConvert.h"

namespace tavix::paramdesk::remote {

namespace {

// Stops at the first NUL or at the field's end, so a completely filled field needs no terminator.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Cleared, then the text cut at a character to `bytes` (at most the field less its NUL).
template <size_t N>
void PutText(char (&field)[N], const std::string& text, size_t bytes = N - 1) {
  // Clearing first leaves no remains of a longer old text behind the new one; the N - 1 limit
  // keeps at least one NUL.
  std::memset(field, 0, N);
  const std::string cut = Utf8TruncateBytes(text, std::min(bytes, N - 1));
  std::memcpy(field, cut.data(), cut.size());
}

}  // namespace

// A negative count gives 0 and a too large one the maximum, so the result can bound a loop over
// the entries.
int RemoteCount(const layout::RemoteDeviceRecord& record) {
  int32_t count = 0;
  std::memcpy(&count, &record.count, sizeof count);
  return std::clamp<int32_t>(count, 0, layout::kMaxRemoteChannels);
}

int ModelChoiceCount(const layout::RemoteDeviceRecord& record) {
  return std::min<int>(record.modelChoiceCount, layout::kMaxRemoteChannels);
}

int HighDefinitionCount(const layout::RemoteDeviceRecord& record) {
  int count = 0;
  for (int i = 0; i < ModelChoiceCount(record); ++i) count += record.entries[i].modelClass == 1;
  return count;
}

// Each entry of model class 1 takes three places off the room, so setting a class can shorten the
// list: two such entries leave kMaxListedChannels - 6. The room can fall below 0, hence the final
// clamp.
int ListedChannels(const layout::RemoteDeviceRecord& record) {
  const int room = layout::kMaxListedChannels - 3 * HighDefinitionCount(record);
  return std::clamp(std::min(RemoteCount(record), room), 0, layout::kMaxListedChannels);
}

bool RemoteDeviceModel::ModelChoosable(int index) const { return index >= 0 && index < ModelChoiceCount(record); }

layout::RemoteDeviceEntry* RemoteDeviceModel::EntryOf(int index) {
  // The "all" row is tested first because it has no place in record.entries; other indexes must
  // lie within the listed channels.
  if (IsAll(index)) return &all_;
  return index >= 0 && index < Listed() ? &record.entries[index] : nullptr;
}
const layout::RemoteDeviceEntry* RemoteDeviceModel::EntryOf(int index) const {
  // The cast shares the lookup; the result is const again, so callers of this overload cannot
  // write through it.
  return const_cast<RemoteDeviceModel*>(this)->EntryOf(index);
}

RemoteForm RemoteDeviceModel::FormOf(int index) const {
  RemoteForm form;
  const layout::RemoteDeviceEntry* e = EntryOf(index);
  if (e == nullptr) return form;
  form.address = FieldText(e->address);
  form.port = e->port;
  int32_t channel = 0;
  std::memcpy(&channel, &e->remoteChannel, sizeof channel);
  // Stored channels count from 0 and the form's from 1. Adding in 64 bits keeps the largest
  // int32_t from overflowing before the clamp.
  form.remoteChannel = static_cast<int>(std::clamp<int64_t>(int64_t{channel} + 1, 1, kRemoteChannelMax));
  form.user = FieldText(e->userName);
  form.password = FieldText(e->password);
  form.enable = e->enable == 1;
  form.manufacturer = e->manufacturer;
  form.deviceType = e->deviceType;
  // A row without a model choice shows 0 whatever its entry holds, and Store leaves that byte
  // alone.
  form.modelClass = ModelChoosable(index) ? e->modelClass : 0;
  form.bufferMs = IsAll(index) ? allBuffer_ : buffers.entries[index].bufferMs;
  return form;
}

BufferRange RemoteDeviceModel::RangeOf(int index) const {
  if (IsAll(index)) return allRange_;
  if (index < 0 || index >= layout::kMaxRemoteChannels) return {};
  const layout::DecodeBufferEntry& b = buffers.entries[index];
  // Puts the bounds in order, so a stored minimum of 500 and maximum of 100 give the range
  // 100..500.
  return {std::min(b.minimumMs, b.maximumMs), std::max(b.minimumMs, b.maximumMs)};
}

// Reports the first failure in the order port, remote channel, buffer, together with the bounds
// that were broken; the default result means none was found.
RemoteDeviceModel::Check RemoteDeviceModel::Validate(int index, const RemoteForm& form) const {
  if (form.port < kPortMin || form.port > kPortMax) return {Result::PortOutOfRange, kPortMin, kPortMax};
  if (form.remoteChannel < 1 || form.remoteChannel > kRemoteChannelMax)
    return {Result::RemoteChannelOutOfRange, 1, kRemoteChannelMax};
  const BufferRange range = RangeOf(index);
  if (form.bufferMs < range.low || form.bufferMs > range.high)
    return {Result::BufferOutOfRange, range.low, range.high};
  return {};
}

// Port and channel are clamped here as well, but bufferMs is stored as given, so its range is held
// only if the caller runs Validate first.
void RemoteDeviceModel::Store(int index, const RemoteForm& form) {
  layout::RemoteDeviceEntry* e = EntryOf(index);
  if (e == nullptr) return;
  PutText(e->address, form.address, kAddressBytes);
  // Clamped before narrowing: 70000 becomes 65535, where the cast alone would wrap it to 4464.
  e->port = static_cast<uint16_t>(std::clamp(form.port, 0, 65535));
  // Undoes the shift in FormOf: channel 5 in the form is stored as 4.
  const int32_t channel = std::clamp(form.remoteChannel, 1, kRemoteChannelMax) - 1;
  std::memcpy(&e->remoteChannel, &channel, sizeof channel);
  e->enable = form.enable ? 1 : 0;
  if (ModelChoosable(index)) e->modelClass = static_cast<uint8_t>(form.modelClass == 1 ? 1 : 0);
  e->manufacturer = static_cast<uint8_t>(std::clamp(form.manufacturer, 0, 255));
  e->deviceType = static_cast<uint8_t>(std::clamp(form.deviceType, 0, 255));
  PutText(e->userName, form.user, kAccountBytes);
  PutText(e->password, form.password, kAccountBytes);
  if (IsAll(index)) {
    allBuffer_ = form.bufferMs;
  } else {
    buffers.entries[index].bufferMs = form.bufferMs;
  }
}

// A listed channel lends its entry, buffer time and range to the "all" row. Any other index starts
// it blank, with the range of channel 0.
void RemoteDeviceModel::StartAll(int from) {
  if (from >= 0 && from < Listed()) {
    all_ = record.entries[from];
    allBuffer_ = buffers.entries[from].bufferMs;
    allRange_ = RangeOf(from);
  } else {
    all_ = layout::RemoteDeviceEntry{};
    allBuffer_ = 0;
    allRange_ = RangeOf(0);
  }
}

// Changes ipText and the port only; the rest of the row stays as it was.
void RemoteDeviceModel::Pick(int index, const FoundCamera& camera) {
  layout::RemoteDeviceEntry* e = EntryOf(index);
  if (e == nullptr) return;
  PutText(e->ipText, camera.addressText);
  e->port = camera.port;
}

void RemoteDeviceModel::ApplyAll() {
  const bool allModel = ModelChoosable(AllIndex());
  // Taken once, so that writing modelClass in the loop cannot move the loop's end.
  const int listed = Listed();
  for (int i = 0; i < listed; ++i) {
    layout::RemoteDeviceEntry& e = record.entries[i];
    std::memcpy(e.ipText, all_.ipText, sizeof e.ipText);
    e.port = all_.port;
    e.enable = all_.enable;
    std::memcpy(e.userName, all_.userName, sizeof e.userName);
    std::memcpy(e.password, all_.password, sizeof e.password);
    std::memcpy(&e.remoteChannel, &all_.remoteChannel, sizeof e.remoteChannel);
    std::memcpy(e.address, all_.address, sizeof e.address);
    e.manufacturer = all_.manufacturer;
    e.deviceType = all_.deviceType;
    // The class is copied only where both the "all" row and the channel have a model choice; other
    // channels keep theirs.
    if (allModel && ModelChoosable(i)) e.modelClass = all_.modelClass;
  }
}

// Any class other than 1 is stored as 0; a row without a model choice is left unchanged.
void RemoteDeviceModel::SetModelClass(int index, int modelClass) {
  layout::RemoteDeviceEntry* e = EntryOf(index);
  if (e != nullptr && ModelChoosable(index)) e->modelClass = static_cast<uint8_t>(modelClass == 1 ? 1 : 0);
}

}  // namespace tavix::paramdesk::remote
