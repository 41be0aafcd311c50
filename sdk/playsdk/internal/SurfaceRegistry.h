#pragma once
// The process-wide table of video surfaces by window handle.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk/playsdk/VideoSurface.h"

namespace tavix::playsdk {

class SurfaceRegistry {
 public:
  static SurfaceRegistry& Instance();

  bool Register(intptr_t window, VideoSurface* surface);
  // Waits for FrameReady calls in progress on other threads; none starts afterwards.
  void Unregister(intptr_t window);
  // Calls FrameReady on the window's surface, if one is registered, without holding the
  // table lock (a surface may call back into the play library from it).
  bool Notify(intptr_t window, int32_t port);
  bool SetShownSize(intptr_t window, int width, int height);
  // The size the window's surface shows pictures at; 0 x 0 when not set or not registered.
  void ShownSize(intptr_t window, int& width, int& height);
  // False when the window has no surface.
  bool GetShownSize(intptr_t window, int& width, int& height);
  // Keeps the picture as the window's waiting pushed picture and notifies its surface.
  bool Push(intptr_t window, std::shared_ptr<const VideoFrame> picture);
  std::shared_ptr<const VideoFrame> TakePushed(intptr_t window);

 private:
  struct Entry {
    VideoSurface* surface = nullptr;         // not owned
    std::vector<std::thread::id> callers;    // threads inside FrameReady
    int shownWidth = 0;
    int shownHeight = 0;
    std::shared_ptr<const VideoFrame> pushed;  // waiting picture of a port-less source
  };

  std::mutex mutex_;                  // guards surfaces_ and every Entry
  std::condition_variable returned_;  // a FrameReady call returned
  std::map<intptr_t, std::shared_ptr<Entry>> surfaces_;
};

}  // namespace tavix::playsdk
