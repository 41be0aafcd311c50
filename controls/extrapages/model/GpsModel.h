#pragma once
// The GPS page's rules without a window: the values a device's 136-byte status carries,
// which statuses count as a fix, and the texts the page shows (degrees, minutes and
// seconds with their signs, the speed, the fix time). Also the page's mailboxes: the
// report callback runs on the host's delivery thread and finds its page's values by the
// page's handle under one lock, so a report for a page that is gone finds nothing.
#include <cstdint>
#include <optional>
#include <string>

namespace tavix::extrapages::gps {

inline constexpr int32_t kRegisterCommand = 501;
inline constexpr int32_t kSubscribeCommand = 502;
inline constexpr size_t kStatusSize = 136;
inline constexpr int32_t kDefaultKeepTime = 2147483647;
inline constexpr int32_t kDefaultInterval = 1;
inline constexpr double kLongitudeOffset = 180000000.0;
inline constexpr double kLatitudeOffset = 90000000.0;

struct Values {
  std::string time;  // "%d/%d/%d %d:%d:%d " of the fix
  double latitude = 0, longitude = 0, speed = 0;
};

// The status's values: the time always, the position and speed only with a fix (the
// whole-number part of the encoded longitude or latitude not 0); else those of `kept`.
Values Decode(const uint8_t* status, const Values& kept);
// An encoded value as degrees, minutes and seconds: "30°30′0″" (UTF-8 signs).
std::string DmsText(double encoded, double offset);
// "%.02f" of speed × 1.582 × 0.001.
std::string SpeedText(double speed);
// Both kept values above 0: the page shows the position.
bool Showable(const Values& values);

// The mailboxes of the live pages, by handle. Any thread.
void OpenMailbox(int32_t handle);
void CloseMailbox(int32_t handle);
// Decodes the status into the mailbox of the handle; false (nothing kept) for a handle
// that has none.
bool Deliver(int32_t handle, const uint8_t* status);
std::optional<Values> Collect(int32_t handle);

}  // namespace tavix::extrapages::gps
