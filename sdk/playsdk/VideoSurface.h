#pragma once
// Where a port's pictures go: a surface registered under an integer window handle. The
// play library never touches widgets; a widget implements VideoSurface.
#include <cstdint>
#include <memory>
#include <vector>

#include "sdk/playsdk/PlaySdk.h"

namespace tavix::playsdk {

// One decoded picture, 32-bit BGRA, rows of `stride` bytes.
struct VideoFrame {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> pixels;
  int64_t timestampMs = 0;
  uint32_t frameNumber = 0;
  // Part of the picture to show (display region 0); the whole picture when not enabled.
  bool regionEnabled = false;
  PlaySdkRect region{0, 0, 0, 0};
};

class VideoSurface {
 public:
  virtual ~VideoSurface() = default;
  // A picture is waiting in the port's queue. Runs on the decode worker: schedule a
  // repaint and return; take the picture with TakeFrame on the drawing thread, or here.
  virtual void FrameReady(int32_t port) = 0;
};

// Registers `surface` under `window` (nonzero); false when the handle is taken.
PLAYSDK_API bool RegisterSurface(intptr_t window, VideoSurface* surface);
// The size in pixels at which the surface shows pictures; its owner calls this when the
// surface is shown or resized. Ports showing in `window` then make each picture at half or
// a quarter of the decoded size when that still covers the shown size (the surface scales
// the rest), and the draw callback draws on that picture; snapshots and the picture size
// stay the decoded ones. 0 x 0, the default: the decoded size. Ports with a display region
// make whole pictures. False when no surface is registered under `window` or a side is
// negative.
PLAYSDK_API bool SetSurfaceSize(intptr_t window, int width, int height);
// After this returns, the surface gets no more calls.
PLAYSDK_API void UnregisterSurface(intptr_t window);
// The oldest queued picture of the port, or null when none.
PLAYSDK_API std::shared_ptr<const VideoFrame> TakeFrame(int32_t port);
// The oldest picture the port queued for `window`: its own window's pictures, or the
// cropped pictures of a display region shown in that window. Null when none.
PLAYSDK_API std::shared_ptr<const VideoFrame> TakeFrameFor(int32_t port, intptr_t window);

// Pictures from a source that is not a port (the decode card's PC preview). The surface is
// told with FrameReady(kPushedPicturePort) and takes the picture with
// TakeFrameFor(kPushedPicturePort, window), as it does a port's. One pushed picture waits
// per surface; a newer one replaces it. False when no surface is registered under
// `window` or the picture is empty or smaller than its width, height and stride say.
inline constexpr int32_t kPushedPicturePort = -1;
PLAYSDK_API bool PushPicture(intptr_t window, std::shared_ptr<const VideoFrame> picture);
// The size given by SetSurfaceSize (0 x 0 when never given); false, and 0 x 0, when no
// surface is registered under `window`.
PLAYSDK_API bool GetSurfaceSize(intptr_t window, int* width, int* height);

}  // namespace tavix::playsdk
