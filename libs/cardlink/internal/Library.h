#pragma once
// Process-wide state of the decode-card library and the lock helpers of the exports.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "libs/cardlink/internal/Channels.h"

namespace tavix::cardlink {

// One preview window (a play-library surface handle) and the picture shown in it.
struct CDisplay {
  intptr_t window = 0;
  int refs = 0;
  bool open = false;
};

struct Library {
  std::recursive_mutex processLock;  // A
  std::mutex dataLock;               // B
  std::atomic<int> refused{0};
  bool initialised = false;
  std::vector<std::unique_ptr<DecodeChannel>> decode;
  std::vector<std::unique_ptr<CardDisplayChannel>> display;
  std::vector<std::unique_ptr<PreviewSlot>> slots;  // kept for the process
  JQ_ProgressCallback progress = nullptr;
  int progressUser = 0;
  std::atomic<int> audioOutDsp{0};
  std::map<intptr_t, std::shared_ptr<CDisplay>> displays;  // preview windows, under A
  std::atomic<JQ_MessagePoster> poster{nullptr};
};

Library& Lib();
// Loads the library's process state on first use: takes the process lock file and sets
// the refused flag when another process holds it.
bool Refused();
PreviewSlot* SlotFor(size_t index);  // under A

DecodeChannel* ChannelByHandle(int handle);
DecodeChannel* ChannelByIndex(int index);
CardDisplayChannel* DisplayByIndex(int index);

// Timer of the raw pacer.
bool StartPacer();
void StopPacer();
void PacerTick();

// The preview's windows: their client area, and the frames presented to them.
struct ClientArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool visible = false;
};
bool WindowClientArea(intptr_t window, ClientArea* area);
// Asks the DSP for PC pictures of the size the slot's rectangle has in its window. Not
// under the slot's lock.
void ApplyScreenSize(PreviewSlot& slot);
// Draws `slot`'s surface into its rectangle of the window.
void PresentSurface(PreviewSlot& slot);
// Surface faults of the tests.
bool SurfaceFormatRefused(SurfaceFormat format);
bool SurfaceCreateEnds();
bool SurfaceLostNow();
bool DisplayModeChangedNow();
void DebugLine(const char* text);

template <class F>
int NoLock(F f) {
  if (Refused()) return JQ_ERR_REFUSED;
  return f();
}
template <class F>
int LockA(F f) {
  if (Refused()) return JQ_ERR_REFUSED;
  std::lock_guard<std::recursive_mutex> a(Lib().processLock);
  return f();
}
template <class F>
int LockB(F f) {
  if (Refused()) return JQ_ERR_REFUSED;
  std::lock_guard<std::mutex> b(Lib().dataLock);
  return f();
}
template <class F>
int LockAB(F f) {
  if (Refused()) return JQ_ERR_REFUSED;
  std::lock_guard<std::recursive_mutex> a(Lib().processLock);
  std::lock_guard<std::mutex> b(Lib().dataLock);
  return f();
}

}  // namespace tavix::cardlink
