/*
 * Decodes a device's status bytes, keeps the latest values for each page handle and turns them
 * into the texts a page shows. OpenMailbox creates the entry that Deliver decodes into and Collect
 * copies out; outside the span from open to close a report is dropped. The mailbox functions share
 * one map under one lock, while the decoding and text functions keep no state.
 */
#include "controls/extrapages/model/GpsModel.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace tavix::extrapages::gps {

namespace {

int32_t Int(const uint8_t* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int32_t>(v);
}

double Float(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  // NaN and infinity become 0, so such a field cannot pass the fix test in Decode.
  return std::isfinite(value) ? value : 0.0;
}

struct Boxes {
  std::mutex mutex;
  std::map<int32_t, Values> values;  // guarded by mutex
};
Boxes& All() {
  static Boxes* boxes = new Boxes;  // outlives every page and delivery thread
  return *boxes;
}

}  // namespace

// The reads reach byte 119, so the caller must pass a full status; its length is not checked here.
Values Decode(const uint8_t* status, const Values& kept) {
  Values v = kept;
  char time[96];
  std::snprintf(time, sizeof time, "%d/%d/%d %d:%d:%d ", Int(status), Int(status + 4), Int(status + 8),
                Int(status + 12), Int(status + 16), Int(status + 20));
  v.time = time;
  const double longitude = Float(status + 80);
  const double latitude = Float(status + 88);
  if (std::fabs(std::trunc(longitude)) > 0.01 || std::fabs(std::trunc(latitude)) > 0.01) {
    v.longitude = longitude;
    v.latitude = latitude;
    v.speed = Float(status + 112);
  }
  return v;
}

// An encoded 210500000 with offset 180000000 is 30.5 degrees, which splits into 30, 30 and 0.
std::string DmsText(double encoded, double offset) {
  const double degrees = (encoded - offset) * 0.000001;
  const double whole = std::trunc(degrees);
  const double minutes = (degrees - whole) * 60;
  const double m = std::trunc(minutes);
  const double s = std::trunc((minutes - m) * 60);
  // Values far outside the range stay printable.
  const auto clip = [](double x) { return static_cast<long long>(std::fmax(-1e15, std::fmin(1e15, x))); };
  return std::to_string(clip(whole)) + "\xC2\xB0" + std::to_string(clip(m)) + "\xE2\x80\xB2" + std::to_string(clip(s)) +
         "\xE2\x80\xB3";
}

std::string SpeedText(double speed) {
  char text[64];
  // The bounds keep the text within 20 characters, so it fits the buffer for huge speeds too. A
  // speed of 1000 gives "1.58".
  std::snprintf(text, sizeof text, "%.02f", std::fmax(-1e15, std::fmin(1e15, speed * 1.582 * 0.001)));
  return text;
}

bool Showable(const Values& values) { return values.latitude > 0 && values.longitude > 0; }

void OpenMailbox(int32_t handle) {
  std::lock_guard<std::mutex> lock(All().mutex);
  // Opening a handle again resets its values to zeros, which Showable rejects until a fix arrives.
  All().values[handle] = Values{};
}

void CloseMailbox(int32_t handle) {
  std::lock_guard<std::mutex> lock(All().mutex);
  All().values.erase(handle);
}

bool Deliver(int32_t handle, const uint8_t* status) {
  if (!status) return false;
  std::lock_guard<std::mutex> lock(All().mutex);
  auto it = All().values.find(handle);
  if (it == All().values.end()) return false;
  // The mailbox's previous values go in as the kept ones, so the last position survives reports
  // without a fix.
  it->second = Decode(status, it->second);
  return true;
}

std::optional<Values> Collect(int32_t handle) {
  std::lock_guard<std::mutex> lock(All().mutex);
  auto it = All().values.find(handle);
  if (it == All().values.end()) return std::nullopt;
  return it->second;
}

}  // namespace tavix::extrapages::gps
