/*
 * Converts the packed vehicle and overlay records to plain form structs and back. FormOf and
 * ChannelFormOf decode a record through Load and FieldText; Apply, StoreChannel and PutBoardText
 * write one through Put and PutText. Validate has to pass before Apply runs, because Apply stores
 * speeds and speed delays without clamping them. Apply must be given the record that was read, not
 * a blank one, since it carries two alarm bits over from it.
 */
#include "controls/paramdesk/model/VehicleModel.h"

#include <algorithm>
#include <cstring>

#include "ui/base/TextConvert.h"

namespace tavix::paramdesk::vehicle {

namespace {

template <class T>
T Load(const T& field) {
  // The value is copied byte by byte into a local, so the code that uses it never depends on the
  // field's alignment inside a packed record.
  T value;
  std::memcpy(&value, &field, sizeof value);
  return value;
}
// Called as Put<int32_t>, this binds to an int32_t field and nothing else, so a field whose type
// changes stops compiling instead of being written at the wrong width.
template <class T>
void Put(T& field, T value) {
  std::memcpy(&field, &value, sizeof value);
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  // strnlen stops at N, so a field filled to its last byte without a NUL still yields N characters
  // and no more.
  return std::string(field, strnlen(field, N));
}
template <size_t N>
void PutText(char (&field)[N], const std::string& text, size_t bytes) {
  std::memset(field, 0, N);
  // The limit of N - 1 leaves at least one of the zeros set above as the terminator.
  const std::string cut = Utf8TruncateBytes(text, std::min(bytes, N - 1));
  std::memcpy(field, cut.data(), cut.size());
}

// Minutes are dropped and the hour is held to 0..23: 5400 seconds give 1, 86400 give 23, a
// negative value gives 0. Apply writes whole hours, so 5400 is stored back as 3600.
int HourOf(int32_t seconds) { return std::clamp<int32_t>(seconds / 3600, 0, 23); }

}  // namespace

int ChannelCount(const OverlaySlot& probe) { return std::min<int>(probe.channelCount, kMaxChannels); }

VehicleForm FormOf(const layout::VehicleRecord& r) {
  VehicleForm f;
  f.bootEnable = Load(r.bootEnable) != 0;
  f.bootHour = HourOf(Load(r.bootSeconds));
  f.shutdownEnable = Load(r.shutdownEnable) != 0;
  f.shutdownHour = HourOf(Load(r.shutdownSeconds));
  f.delayMinutes = std::clamp<int32_t>(Load(r.shutdownDelaySeconds) / 60, 0, kDelayMaxMinutes);
  // 2 alone means on; other values read as off, and Apply then writes them as 1.
  f.noDiskReboot = r.noDiskReboot == 2;
  f.overSpeedEnable = r.overSpeedEnable != 0;
  f.lowSpeedEnable = r.lowSpeedEnable != 0;
  f.overSpeed = Load(r.overSpeedKmh);
  f.lowSpeed = Load(r.lowSpeedKmh);
  f.overSpeedDelay = Load(r.overSpeedDelay);
  f.lowSpeedDelay = Load(r.lowSpeedDelay);
  const uint32_t bits = Load(r.alarmBits);
  // Bit i + 1 feeds alarms[i], so bits of 0x0A (bits 1 and 3) set alarms[0] and alarms[2].
  for (int i = 0; i < kAlarmBits; ++i) f.alarms[i] = (bits >> (i + 1)) & 1u;
  return f;
}

ChannelForm ChannelFormOf(const OverlaySlot& slot) {
  ChannelForm f;
  f.boardOnPreview = Load(slot.osd.board.onPreview) != 0;
  f.gpsOnPreview = Load(slot.osd.gps.onPreview) != 0;
  f.boardInStream = Load(slot.osd.board.inStream) != 0;
  f.gpsInStream = Load(slot.osd.gps.inStream) != 0;
  f.boardText = FieldText(slot.osd.board.text);
  f.gpsText = FieldText(slot.osd.gps.text);
  return f;
}

// The first failing check wins and brings its bounds along. The hours are not checked, because
// Apply clamps them.
Check Validate(const VehicleForm& f) {
  auto out = [](int v, int low, int high) { return v < low || v > high; };
  if (out(f.delayMinutes, 0, kDelayMaxMinutes)) return {Result::DelayOutOfRange, 0, kDelayMaxMinutes};
  if (out(f.overSpeed, 0, kSpeedMax)) return {Result::OverSpeedOutOfRange, 0, kSpeedMax};
  if (out(f.overSpeedDelay, 0, kSpeedDelayMax)) return {Result::OverDelayOutOfRange, 0, kSpeedDelayMax};
  if (out(f.lowSpeed, 0, kSpeedMax)) return {Result::LowSpeedOutOfRange, 0, kSpeedMax};
  if (out(f.lowSpeedDelay, 0, kSpeedDelayMax)) return {Result::LowDelayOutOfRange, 0, kSpeedDelayMax};
  return {};
}

void Apply(layout::VehicleRecord& r, const VehicleForm& f) {
  Put<int32_t>(r.bootEnable, f.bootEnable ? 1 : 0);
  Put<int32_t>(r.bootSeconds, std::clamp(f.bootHour, 0, 23) * 3600);
  Put<int32_t>(r.shutdownEnable, f.shutdownEnable ? 1 : 0);
  Put<int32_t>(r.shutdownSeconds, std::clamp(f.shutdownHour, 0, 23) * 3600);
  Put<int32_t>(r.shutdownDelaySeconds, std::clamp(f.delayMinutes, 0, kDelayMaxMinutes) * 60);
  r.noDiskReboot = f.noDiskReboot ? 2 : 1;
  r.overSpeedEnable = f.overSpeedEnable ? 1 : 0;
  r.lowSpeedEnable = f.lowSpeedEnable ? 1 : 0;
  Put<int32_t>(r.overSpeedKmh, f.overSpeed);
  Put<int32_t>(r.lowSpeedKmh, f.lowSpeed);
  Put<int32_t>(r.overSpeedDelay, f.overSpeedDelay);
  Put<int32_t>(r.lowSpeedDelay, f.lowSpeedDelay);
  // With old bits 0x4B and just alarms[0] set, the mask 0x41 leaves 0x41 and the loop adds 0x02,
  // giving 0x43.
  uint32_t bits = Load(r.alarmBits) & kKeptAlarmBits;
  for (int i = 0; i < kAlarmBits; ++i) bits |= f.alarms[i] ? (1u << (i + 1)) : 0u;
  Put(r.alarmBits, bits);
}

// The form's two preview flags are ignored, and its board text is not stored here; that goes
// through PutBoardText.
void StoreChannel(OverlaySlot& slot, const ChannelForm& f) {
  Put<int32_t>(slot.osd.board.onPreview, 1);
  Put<int32_t>(slot.osd.board.inStream, f.boardInStream ? 1 : 0);
  Put<int32_t>(slot.osd.gps.onPreview, 1);
  Put<int32_t>(slot.osd.gps.inStream, f.gpsInStream ? 1 : 0);
  PutText(slot.osd.gps.text, f.gpsText, kGpsTextBytes);
}

void PutBoardText(OverlaySlot& slot, const std::string& text) { PutText(slot.osd.board.text, text, kBoardTextBytes); }

int ClampOverSpeed(int value) { return std::clamp(value, 1, kSpeedMax); }

int ClampLowSpeed(int value, int overSpeed) {
  // The upper bound is one below the over speed: 80 against 60 gives 59. std::max keeps that bound
  // from going under 0, which std::clamp does not allow, so an over speed of 0 gives 0.
  return std::clamp(std::clamp(value, 0, kSpeedMax), 0, std::max(0, overSpeed - 1));
}

std::string LimitBoardText(const std::string& text) { return Utf8TruncateBytes(text, kBoardTextBytes); }

}  // namespace tavix::paramdesk::vehicle
