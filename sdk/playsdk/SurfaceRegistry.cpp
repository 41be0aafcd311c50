/*
 * Maps window handles to surfaces, tells them when a picture waits, and keeps the shown size and
 * one pushed picture per window. One mutex guards the map and its entries, but FrameReady runs
 * outside it. Notify therefore lists its thread in the entry during the call, and Unregister waits
 * until other threads have left that list. The free functions at the end forward to the single
 * instance.
 */
#include "sdk/playsdk/internal/SurfaceRegistry.h"

#include <algorithm>

namespace tavix::playsdk {

SurfaceRegistry& SurfaceRegistry::Instance() {
  static SurfaceRegistry* registry = new SurfaceRegistry;  // outlives exit-time workers
  return *registry;
}

bool SurfaceRegistry::Register(intptr_t window, VideoSurface* surface) {
  if (window == 0 || surface == nullptr) return false;
  std::lock_guard lock(mutex_);
  auto entry = std::make_shared<Entry>();
  entry->surface = surface;
  // emplace leaves a taken handle with its first surface and gives false. The surface pointer is
  // kept without ownership.
  return surfaces_.emplace(window, std::move(entry)).second;
}

void SurfaceRegistry::Unregister(intptr_t window) {
  std::unique_lock lock(mutex_);
  auto it = surfaces_.find(window);
  if (it == surfaces_.end()) return;
  std::shared_ptr<Entry> entry = std::move(it->second);
  // Erased before the wait, so no new Notify finds the surface while running calls finish; the
  // local entry keeps their list alive.
  surfaces_.erase(it);
  // A surface that unregisters itself from its own FrameReady does not wait for itself.
  const auto self = std::this_thread::get_id();
  returned_.wait(lock, [&] {
    return std::all_of(entry->callers.begin(), entry->callers.end(), [&](std::thread::id id) { return id == self; });
  });
}

bool SurfaceRegistry::Notify(intptr_t window, int32_t port) {
  std::shared_ptr<Entry> entry;
  {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(window);
    if (it == surfaces_.end()) return false;
    entry = it->second;
    // Done under the same lock as the lookup; otherwise Unregister could see an empty list and
    // return just before the call below.
    entry->callers.push_back(std::this_thread::get_id());
  }
  // The mutex is free here because FrameReady may call back into the registry, for example to take
  // the pushed picture.
  entry->surface->FrameReady(port);
  std::lock_guard lock(mutex_);
  // Removes one id only: a thread that notifies again from inside FrameReady is listed once per
  // call.
  entry->callers.erase(std::find(entry->callers.begin(), entry->callers.end(), std::this_thread::get_id()));
  returned_.notify_all();
  return true;
}

bool SurfaceRegistry::SetShownSize(intptr_t window, int width, int height) {
  if (width < 0 || height < 0) return false;
  std::lock_guard lock(mutex_);
  auto it = surfaces_.find(window);
  if (it == surfaces_.end()) return false;
  it->second->shownWidth = width;
  it->second->shownHeight = height;
  return true;
}

void SurfaceRegistry::ShownSize(intptr_t window, int& width, int& height) {
  width = 0;
  height = 0;
  std::lock_guard lock(mutex_);
  auto it = surfaces_.find(window);
  if (it == surfaces_.end()) return;
  width = it->second->shownWidth;
  height = it->second->shownHeight;
}

bool SurfaceRegistry::GetShownSize(intptr_t window, int& width, int& height) {
  width = 0;
  height = 0;
  std::lock_guard lock(mutex_);
  auto it = surfaces_.find(window);
  if (it == surfaces_.end()) return false;
  width = it->second->shownWidth;
  height = it->second->shownHeight;
  return true;
}

bool SurfaceRegistry::Push(intptr_t window, std::shared_ptr<const VideoFrame> picture) {
  // At 4 bytes a pixel, a 640 x 480 picture needs a stride of at least 2560, and with that 1228800
  // bytes.
  if (!picture || picture->width <= 0 || picture->height <= 0 ||
      picture->stride < picture->width * 4 ||
      picture->pixels.size() < static_cast<size_t>(picture->stride) * static_cast<size_t>(picture->height)) {
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    auto it = surfaces_.find(window);
    if (it == surfaces_.end()) return false;
    // Stored before Notify, so the surface can already take it inside FrameReady.
    it->second->pushed = std::move(picture);
  }
  // The surface may have gone in between; then nobody takes the picture and it goes with
  // the entry.
  return Notify(window, kPushedPicturePort);
}

std::shared_ptr<const VideoFrame> SurfaceRegistry::TakePushed(intptr_t window) {
  std::lock_guard lock(mutex_);
  auto it = surfaces_.find(window);
  if (it == surfaces_.end()) return nullptr;
  // The move leaves null behind, so a pushed picture is handed out once.
  return std::move(it->second->pushed);
}

bool PushPicture(intptr_t window, std::shared_ptr<const VideoFrame> picture) {
  return SurfaceRegistry::Instance().Push(window, std::move(picture));
}

bool GetSurfaceSize(intptr_t window, int* width, int* height) {
  int w = 0;
  int h = 0;
  const bool known = SurfaceRegistry::Instance().GetShownSize(window, w, h);
  // Either pointer may be null when the caller wants one side only.
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  return known;
}

bool SetSurfaceSize(intptr_t window, int width, int height) {
  return SurfaceRegistry::Instance().SetShownSize(window, width, height);
}

bool RegisterSurface(intptr_t window, VideoSurface* surface) {
  return SurfaceRegistry::Instance().Register(window, surface);
}

void UnregisterSurface(intptr_t window) { SurfaceRegistry::Instance().Unregister(window); }

}  // namespace tavix::playsdk
