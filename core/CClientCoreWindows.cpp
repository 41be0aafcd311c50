// The video window tables: copies, swaps, per-window settings passed to the play ports or
// the decode card, queries, the alarm mark and the copied-video-info block.
#include <algorithm>
#include <array>

#include "core/CClientCore.h"
#include "platform/AppMessages.h"
#include "ui/base/CScopedLock.h"

namespace tavix {

namespace {

// The alarm icon: a red disc with a white exclamation mark, 20 x 20 BGRA, made once.
constexpr int kIconSize = 20;
// Distance in pixels from the left and top edges; in a large enough picture the icon covers
// columns and rows 5 to 24.
constexpr int kIconAt = 5;

// The static is filled by the lambda on the first call, which the language makes safe across
// threads; later calls only return the reference.
const std::array<uint32_t, kIconSize * kIconSize>& AlarmIcon() {
  static const std::array<uint32_t, kIconSize * kIconSize> icon = [] {
    std::array<uint32_t, kIconSize * kIconSize> pixels{};
    const int centre = kIconSize / 2;
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        // Doubled coordinates measure from pixel centres without fractions: x runs from -19 to 19
        // in odd steps, so the disc is symmetric. Pixel (0, 0) gives 361 + 361 = 722, above 400,
        // and stays transparent; pixel (9, 0) gives 1 + 361 = 362 and is red.
        const int dx = 2 * x + 1 - kIconSize;
        const int dy = 2 * y + 1 - kIconSize;
        uint32_t pixel = 0;  // transparent
        if (dx * dx + dy * dy <= kIconSize * kIconSize) {
          // Columns 9 and 10: rows 4 to 11 form the stroke, rows 14 and 15 the dot.
          const bool bar = x >= centre - 1 && x <= centre && ((y >= 4 && y <= 11) || (y >= 14 && y <= 15));
          pixel = bar ? 0xFFFFFFFFu : 0xFFE02020u;  // white, or red (ARGB; BGRA in memory)
        }
        pixels[static_cast<size_t>(y * kIconSize + x)] = pixel;
      }
    }
    return pixels;
  }();
  return icon;
}

void DrawAlarmIcon(PlaySdkDrawContext& dc) {
  // At least one icon pixel must fit, and a row must hold four bytes per pixel; otherwise the
  // writes below would leave the row or the buffer.
  if (dc.pixels == nullptr || dc.width <= kIconAt || dc.height <= kIconAt || dc.stride < dc.width * 4) return;
  const auto& icon = AlarmIcon();
  // Clips at the right and bottom edges: a picture 15 pixels wide gets only the icon's first 10
  // columns.
  const int width = std::min(kIconSize, dc.width - kIconAt);
  const int height = std::min(kIconSize, dc.height - kIconAt);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = dc.pixels + static_cast<size_t>(y + kIconAt) * static_cast<size_t>(dc.stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = icon[static_cast<size_t>(y * kIconSize + x)];
      // Transparent pixels are skipped, so the video shows around the disc.
      if ((pixel >> 24) == 0) continue;
      uint8_t* out = row + static_cast<size_t>(x + kIconAt) * 4;
      // Written byte by byte as blue, green, red, so the result does not depend on the machine's
      // byte order: the red 0xFFE02020 becomes 20 20 E0 FF.
      out[0] = static_cast<uint8_t>(pixel & 0xFF);
      out[1] = static_cast<uint8_t>((pixel >> 8) & 0xFF);
      out[2] = static_cast<uint8_t>((pixel >> 16) & 0xFF);
      out[3] = 0xFF;
    }
  }
}

// Stricter than HasStream alone: the picture must also have a kind other than empty.
bool Shows(const SubWndInfo& picture) { return picture.kind != kPictureEmpty && picture.HasStream(); }

}  // namespace

// Packs device and channel into one message value: device 5 with channel 3 gives 50003, with
// channel 1001 it gives 5001001. The id is widened first, so that on 64-bit builds the product is
// not limited to int.
intptr_t CClientCore::StreamKey(int deviceId, int channel) {
  const intptr_t id = deviceId;
  return channel < 1000 ? id * 10000 + channel : id * 1000000 + channel;
}

// Gives a snapshot copied under the lock; out is left unchanged when the index is refused.
int CClientCore::GetWindowInfo(int index, VideoWndInfo& out) {
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  out = mainWindows_[static_cast<size_t>(index)];
  return 0;
}

int CClientCore::GetAlarmWindowInfo(int index, VideoWndInfo& out) {
  if (index < 0 || index >= alarmWindowCount_) return -1;
  out = alarmWindows_[static_cast<size_t>(index)];
  return 0;
}

int CClientCore::GetEmapWindowInfo(int index, VideoWndInfo& out) {
  if (index != 0) return -1;
  out = emapWindow_[0];
  return 0;
}

// Table 0 is the main windows and 1 the playback windows; another value returns 0 without
// swapping. The result tells which index was out of range: -1 for a, -2 for b.
int CClientCore::SwapWindows(int a, int b, int table) {
  if (table == 0) {
    {
      CScopedLock lock(windowTableLock_);
      if (a < 0 || a >= windowCount_) return -1;
      if (b < 0 || b >= windowCount_) return -2;
      VideoWndInfo first = mainWindows_[static_cast<size_t>(a)];
      VideoWndInfo second = mainWindows_[static_cast<size_t>(b)];
      // Swapped here in the copies and again by the crossed assignment below, so the two cancel
      // out: if only a was flagged before, only a is flagged afterwards.
      std::swap(first.schemeFlag, second.schemeFlag);  // the scheme flag stays with the position
      mainWindows_[static_cast<size_t>(a)] = second;
      mainWindows_[static_cast<size_t>(b)] = first;
    }
    // Called once the new order is in the table and the lock taken above has been released.
    RepublishRoutes();
    return 0;
  }
  if (table == 1) {
    if (a < 0 || a >= kPlaybackWindowCount) return -1;
    if (b < 0 || b >= kPlaybackWindowCount) return -2;
    CScopedLock lock(windowTableLock_);
    return playback_.SwapWindows(a, b);
  }
  return 0;
}

// Checked against the table size rather than alarmWindowCount_, so entries beyond the windows in
// use can be swapped too.
int CClientCore::SwapAlarmWindows(int a, int b) {
  if (a < 0 || a >= kAlarmWindowTableSize || b < 0 || b >= kAlarmWindowTableSize) return -1;
  std::swap(alarmWindows_[static_cast<size_t>(a)], alarmWindows_[static_cast<size_t>(b)]);
  RepublishRoutes();
  return 0;
}

// A window counts as free when its first picture has no stream; the lowest such index wins, and -1
// means that none is free.
int CClientCore::FindFreeAlarmWindow() {
  for (int i = 0; i < alarmWindowCount_; ++i) {
    if (!alarmWindows_[static_cast<size_t>(i)].pictures[0].HasStream()) return i;
  }
  return -1;
}

int CClientCore::FindOtherAlarmWindow(const AlarmLinkAction& action) {
  for (int i = 0; i < alarmWindowCount_; ++i) {
    if (!alarmWindows_[static_cast<size_t>(i)].alarmAction.SameAlarm(action)) return i;
  }
  return -1;
}

// Same test as FindOtherAlarmWindow, but from the highest index down. With windows holding alarms
// A, B, A and an action for B, that one returns 0 and this one 2; for A both return 1.
int CClientCore::FindLastOtherAlarmWindow(const AlarmLinkAction& action) {
  for (int i = alarmWindowCount_ - 1; i >= 0; --i) {
    if (!alarmWindows_[static_cast<size_t>(i)].alarmAction.SameAlarm(action)) return i;
  }
  return -1;
}

int CClientCore::SetWindowStreamCount(int index, int count) {
  {
    CScopedLock lock(windowTableLock_);
    if (index < 0 || index >= windowCount_) return -1;
    VideoWndInfo& window = mainWindows_[static_cast<size_t>(index)];
    // Only windows on a decode card are changed; for others the call succeeds without effect.
    if (window.decodeCard == 0) return 0;
    // The inner clamp keeps the upper bound at 1 or more, because std::clamp is undefined when the
    // bounds cross. A request for 9 with a maximum of 4 gives 4, and a maximum of 0 gives 1.
    count = std::clamp(count, 1, std::clamp(window.maxPictureCount, 1, kPicturesPerWindow));
    // An unchanged count returns early, sparing the card call and the republishing of routes.
    if (count == window.pictureCount) return 0;
    decodeCards_.SetDisplayRegion(window.displayChannel, count);
    window.pictureCount = count;
  }
  RepublishRoutes();
  return 0;
}

// Index -1 with on equal to 0 silences both outputs; -1 with on set does nothing. A window with
// several pictures is refused with -1, and one without a stream silences everything and returns 1.
int CClientCore::SetWindowSound(int index, int on) {
  if (index == -1) {
    if (on != 0) return 0;
    decodeCards_.StopAudioPreview();
    playPorts_.StopSound(-1);
    return 0;
  }
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  const VideoWndInfo& window = mainWindows_[static_cast<size_t>(index)];
  if (window.pictureCount > 1) return -1;
  const SubWndInfo& picture = window.pictures[0];
  if (!picture.HasStream()) {
    decodeCards_.StopAudioPreview();
    playPorts_.StopSound(-1);
    return 1;
  }
  if (window.decodeCard != 0) {
    // Card and play ports are separate outputs, so the one not used by this window is stopped
    // first; otherwise both could be heard at once.
    playPorts_.StopSound(-1);
    if (on != 0) {
      decodeCards_.StartAudioPreview(picture.port);
    } else {
      decodeCards_.StopAudioPreview();
    }
    return 0;
  }
  decodeCards_.StopAudioPreview();
  if (on != 0) {
    playPorts_.PlaySound(picture.port);
  } else {
    playPorts_.StopSound(picture.port);
  }
  return 0;
}

// Alarm windows sound only through the play ports, so the card preview is stopped for every valid
// index. Unlike SetWindowSound, a window without a stream returns 0.
int CClientCore::SetAlarmWindowSound(int index, int on) {
  if (index == -1) {
    if (on == 0) {
      decodeCards_.StopAudioPreview();
      playPorts_.StopSound(-1);
    }
    return 0;
  }
  if (index < 0 || index >= alarmWindowCount_) return -1;
  const SubWndInfo& picture = alarmWindows_[static_cast<size_t>(index)].pictures[0];
  decodeCards_.StopAudioPreview();
  if (!picture.HasStream()) {
    playPorts_.StopSound(-1);
  } else if (on != 0) {
    playPorts_.PlaySound(picture.port);
  } else {
    playPorts_.StopSound(picture.port);
  }
  return 0;
}

// Returns -2 for a decode card window, as regions exist only on play ports here. A window that is
// divided or shows nothing returns 0 and passes nothing on.
int CClientCore::SetWindowDisplayRegion(int index, int region, const PlaySdkRect& rect, const PlaySdkRect& reference,
                                        intptr_t window, int enable) {
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  const VideoWndInfo& info = mainWindows_[static_cast<size_t>(index)];
  if (info.decodeCard != 0) return -2;
  if (info.pictureCount == 1 && Shows(info.pictures[0])) {
    playPorts_.SetDisplayRegion(info.pictures[0].port, region, rect, reference, window, enable);
  }
  return 0;
}

// Always addresses the first picture and needs only a stream; picture count and decode card are
// not looked at.
int CClientCore::SetAlarmWindowDisplayRegion(int index, int region, const PlaySdkRect& rect,
                                             const PlaySdkRect& reference, intptr_t window, int enable) {
  if (index < 0 || index >= alarmWindowCount_) return -1;
  const SubWndInfo& picture = alarmWindows_[static_cast<size_t>(index)].pictures[0];
  if (picture.HasStream()) playPorts_.SetDisplayRegion(picture.port, region, rect, reference, window, enable);
  return 0;
}

int CClientCore::SetEmapWindowDisplayRegion(int index, int region, const PlaySdkRect& rect,
                                            const PlaySdkRect& reference, intptr_t window, int enable) {
  if (index != 0) return -1;
  const VideoWndInfo& info = emapWindow_[0];
  if (info.decodeCard != 0) return -2;
  if (info.pictureCount == 1 && Shows(info.pictures[0])) {
    playPorts_.SetDisplayRegion(info.pictures[0].port, region, rect, reference, window, enable);
  }
  return 0;
}

int CClientCore::SetWindowPictureQuality(int index, int quality) {
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  VideoWndInfo& window = mainWindows_[static_cast<size_t>(index)];
  for (int p = 0; p < window.pictureCount && p < kPicturesPerWindow; ++p) {
    const SubWndInfo& picture = window.pictures[static_cast<size_t>(p)];
    if (!picture.HasStream()) continue;
    // On a decode card the quality is not passed on, yet the window still records it below. A
    // window without any stream records nothing.
    if (window.decodeCard == 0) playPorts_.SetPictureQuality(picture.port, quality);
    window.pictureQuality = quality;
  }
  return 0;
}

int CClientCore::SetWindowFluency(int index, int level) {
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  VideoWndInfo& window = mainWindows_[static_cast<size_t>(index)];
  for (int p = 0; p < window.pictureCount && p < kPicturesPerWindow; ++p) {
    const SubWndInfo& picture = window.pictures[static_cast<size_t>(p)];
    if (!picture.HasStream()) continue;
    // The port number belongs to the card or to the play ports depending on decodeCard, so the
    // branch must match the window.
    if (window.decodeCard != 0) {
      decodeCards_.SetStreamOpenMode(picture.port, level);
    } else {
      playPorts_.SetFluency(picture.port, level);
    }
    window.fluency = level;
  }
  return 0;
}

// Each output pointer may be null. Nothing is written unless the port query succeeds, so callers
// keep their old values on -1.
int CClientCore::GetWindowColour(int index, int* brightness, int* contrast, int* saturation, int* hue) {
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  const VideoWndInfo& window = mainWindows_[static_cast<size_t>(index)];
  if (window.decodeCard != 0 || !Shows(window.pictures[0])) return -1;
  int32_t b = 0, c = 0, third = 0, fourth = 0;
  // The pool's third value is the caller's fourth.
  if (playPorts_.GetColour(window.pictures[0].port, &b, &c, &third, &fourth) != 0) return -1;
  if (brightness) *brightness = b;
  if (contrast) *contrast = c;
  if (saturation) *saturation = fourth;
  if (hue) *hue = third;
  return 0;
}

int CClientCore::SetWindowColour(int index, int brightness, int contrast, int saturation, int hue) {
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  const VideoWndInfo& window = mainWindows_[static_cast<size_t>(index)];
  if (window.decodeCard != 0 || !Shows(window.pictures[0])) return -1;
  // Hue goes third and saturation fourth, mirroring GetWindowColour, so values read there can be
  // passed back unchanged. Any failure of the port becomes -1.
  return playPorts_.SetColour(window.pictures[0].port, brightness, contrast, hue, saturation) == 0 ? 0 : -1;
}

int CClientCore::GetWindowFrameRate(int index) {
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  const VideoWndInfo& window = mainWindows_[static_cast<size_t>(index)];
  if (window.pictureCount != 1 || window.decodeCard != 0 || !Shows(window.pictures[0])) return -1;
  return playPorts_.GetFrameRate(window.pictures[0].port);
}

// Reports the picture's kind only for an undivided window; any other picture count gives 0, and a
// bad index -1.
int CClientCore::GetWindowVideoState(int index) {
  CScopedLock lock(windowTableLock_);
  if (index < 0 || index >= windowCount_) return -1;
  const VideoWndInfo& window = mainWindows_[static_cast<size_t>(index)];
  return window.pictureCount == 1 ? window.pictures[0].kind : 0;
}

// Appends copies to out without clearing it. A device or channel of -1 matches any: device 7 with
// channel -1 collects all open pictures of device 7.
int CClientCore::FindWindowsShowing(std::vector<SubWndInfo>& out, int deviceId, int channel) {
  CScopedLock lock(windowTableLock_);
  for (int w = 0; w < windowCount_; ++w) {
    const VideoWndInfo& window = mainWindows_[static_cast<size_t>(w)];
    for (int p = 0; p < window.pictureCount && p < kPicturesPerWindow; ++p) {
      const SubWndInfo& picture = window.pictures[static_cast<size_t>(p)];
      if (!picture.HasStream()) continue;
      if (deviceId != -1 && picture.deviceId != deviceId) continue;
      if (channel != -1 && picture.channel != channel) continue;
      out.push_back(picture);
    }
  }
  return 0;
}

// Posts one message per picture that is not empty, so a channel shown in two windows is announced
// twice.
void CClientCore::AnnounceOpenStreams() {
  CScopedLock lock(windowTableLock_);
  for (int w = 0; w < windowCount_; ++w) {
    const VideoWndInfo& window = mainWindows_[static_cast<size_t>(w)];
    for (int p = 0; p < window.pictureCount && p < kPicturesPerWindow; ++p) {
      const SubWndInfo& picture = window.pictures[static_cast<size_t>(p)];
      if (picture.kind == kPictureEmpty) continue;
      platform::PostToMainWindow(platform::WM_STREAM_STATE, StreamKey(picture.deviceId, picture.channel), 1);
    }
  }
}

// The user value must be the address of the core, since it is cast straight back; a null core or
// context is ignored.
void CClientCore::OnDrawPicture(int32_t port, PlaySdkDrawContext* dc, intptr_t user) {
  auto* core = reinterpret_cast<CClientCore*>(user);
  if (core == nullptr || dc == nullptr) return;
  if (core->IsAlarmMarkedPort(port) == 1) DrawAlarmIcon(*dc);
}

// Makes the same check as OnDrawPicture without drawing. The two must stay in step, or the answer
// would no longer match what is drawn.
int32_t CClientCore::DrawsOnPort(int32_t port, intptr_t user) {
  auto* core = reinterpret_cast<CClientCore*>(user);
  return core != nullptr && core->IsAlarmMarkedPort(port) == 1 ? 1 : 0;
}

// Copies only the head entry and returns the caller's own pointer, so a null argument gives null
// back.
CopiedVideoEntry* CClientCore::GetCopiedVideoInfo(CopiedVideoEntry* out) {
  if (out != nullptr) *out = copiedVideo_.head;
  return out;
}

// Replaces the head alone; the per-window entries keep their values, whereas SetCopiedVideoInfo
// replaces the whole block.
int CClientCore::SetCopiedVideoHead(int32_t deviceId, int32_t channel) {
  copiedVideo_.head = {deviceId, channel};
  return 0;
}

int CClientCore::SetCopiedVideoInfo(const CopiedVideoInfo& info) {
  copiedVideo_ = info;
  return 0;
}

int CClientCore::CopiedVideoHasEntry(int kind) {
  auto usable = [kind](const CopiedVideoEntry& e) {
    switch (kind) {
      case 0: return e.deviceId >= 1 && e.channel >= 0 && e.channel <= 999;
      case 1: return e.deviceId >= 1 && e.channel >= 1001;
      // Also accepts channel 1000, which neither kind 0 (0 to 999) nor kind 1 (from 1001) takes.
      case -1: return e.deviceId >= 1 && e.channel >= 0;
      // An unknown kind accepts any entry, so the head already makes the result 1.
      default: return true;
    }
  };
  if (usable(copiedVideo_.head)) return 1;
  // Entries are searched only for the windows in use, and the table size keeps the index in range.
  for (int i = 0; i < windowCount_ && i < kMainWindowTableSize; ++i) {
    if (usable(copiedVideo_.entries[static_cast<size_t>(i)])) return 1;
  }
  return 0;
}

void CClientCore::ResetPlaybackSpeeds() { playback_.ResetSpeedSteps(); }

}  // namespace tavix
