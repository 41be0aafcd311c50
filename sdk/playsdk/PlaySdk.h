#pragma once
// The play library: ports 0 to 499 that take the device stream (pushed block by block),
// decode its H.264 video (live ports on a few decode workers shared by every port, each
// port's frames in order on one worker at a time; file ports on a thread of their own)
// and hand the pictures to the video surface registered under the port's window handle. Results: nonzero = done, 0 = refused,
// unless an operation says otherwise. Every operation may be called from any thread.
#include <stdint.h>

#include "sdk/playsdk/PlaySdkExport.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { PLAYSDK_MAX_PORTS = 500 };

typedef struct PlaySdkRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} PlaySdkRect;

// What the draw callback draws on: the picture about to be shown, 32-bit BGRA, at the size
// its window shows it (SetSurfaceSize in VideoSurface.h; the decoded size by default).
typedef struct PlaySdkDrawContext {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t stride;
  int64_t timestampMs;
  uint32_t frameNumber;
} PlaySdkDrawContext;

// Runs on the decode worker for every decoded picture, after the snapshot copy.
typedef void (*PlaySdkDrawCallback)(int32_t port, PlaySdkDrawContext* dc, intptr_t user);
// Asked on the decode worker before each picture: nonzero when the draw callback will draw
// on it. With 0 the picture is neither copied for the callback nor given to it. Runs with
// the port's lock held: it must be quick and must not call the play library.
typedef int32_t (*PlaySdkDrawFilter)(int32_t port, intptr_t user);

// Mode 0 stream (live: pictures shown as they are decoded), 1 file (paced by time stamps
// when a window is given). Set before PlaySdk_OpenStream.
PLAYSDK_API int32_t PlaySdk_SetStreamMode(int32_t port, int32_t mode);
// Opens the port with a source buffer of `bufferSize` bytes; the header arguments are
// unused (the stream carries its own) and may be null/0.
PLAYSDK_API int32_t PlaySdk_OpenStream(int32_t port, const uint8_t* header, uint32_t headerSize, uint32_t bufferSize);
PLAYSDK_API int32_t PlaySdk_CloseStream(int32_t port);
// Accepts the block whole, or refuses it (0) while the port's buffer is full.
PLAYSDK_API int32_t PlaySdk_InputData(int32_t port, const uint8_t* data, uint32_t size);
PLAYSDK_API int32_t PlaySdk_SetDrawCallback(int32_t port, PlaySdkDrawCallback callback, intptr_t user);
// The port's draw filter (null: every picture goes to the draw callback, the default).
PLAYSDK_API int32_t PlaySdk_SetDrawFilter(int32_t port, PlaySdkDrawFilter filter, intptr_t user);
// Starts decoding; pictures go to the surface registered under `window` (0: none, the
// port then decodes as fast as data comes). No callback runs after PlaySdk_Stop returns.
PLAYSDK_API int32_t PlaySdk_Play(int32_t port, intptr_t window);
PLAYSDK_API int32_t PlaySdk_Stop(int32_t port);
PLAYSDK_API int32_t PlaySdk_Pause(int32_t port, int32_t pause);
// Speed steps from -4 (1/16) to +4 (16 times); each call moves one step.
PLAYSDK_API int32_t PlaySdk_Fast(int32_t port);
PLAYSDK_API int32_t PlaySdk_Slow(int32_t port);
// Drops the buffered source bytes; decoding resumes at the next key frame.
PLAYSDK_API int32_t PlaySdk_FlushSource(int32_t port);
// Drops decoded pictures not yet shown (kind 3: all) and resets the decoder.
PLAYSDK_API int32_t PlaySdk_FlushBuffers(int32_t port, int32_t kind);
// Bytes taken in and not yet decoded.
PLAYSDK_API uint32_t PlaySdk_GetPendingData(int32_t port);
// Pictures decoded and not yet taken by the surface (kind 3: all kinds).
PLAYSDK_API uint32_t PlaySdk_GetBufferedCount(int32_t port, int32_t kind);
// Pictures dropped from the full picture queue since the port was opened.
PLAYSDK_API uint32_t PlaySdk_GetDroppedCount(int32_t port);
// After the source jumped to `kb` KB of the file: drops what is buffered, restarts at the
// next key frame and counts stream offsets from there. Returns the KB offset of the last
// key frame at or before it that the port has seen (its frame index), or `kb` when none
// (a stream-mode port keeps no index).
PLAYSDK_API int32_t PlaySdk_SeekKB(int32_t port, uint32_t kb);
// Region 0 selects the part of the picture that the port's window shows (enable 1) or the
// whole (0); the window argument is not used for it. Regions 1 to 15 show the part of the
// picture inside `rect` in the window given (a surface of its own, which takes the
// pictures with TakeFrameFor); enable 0 ends the region. Picture coordinates.
PLAYSDK_API int32_t PlaySdk_SetDisplayRegion(int32_t port, int32_t region, const PlaySdkRect* rect, intptr_t window, int32_t enable);
PLAYSDK_API int32_t PlaySdk_GetPictureSize(int32_t port, int32_t* width, int32_t* height);
// Brightness, contrast, saturation, hue: 0 to 128, 64 neutral.
PLAYSDK_API int32_t PlaySdk_SetColour(int32_t port, int32_t region, int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue);
PLAYSDK_API int32_t PlaySdk_GetColour(int32_t port, int32_t region, int32_t* brightness, int32_t* contrast, int32_t* saturation, int32_t* hue);
// 0 low (fast scaling), 1 high.
PLAYSDK_API int32_t PlaySdk_SetPictureQuality(int32_t port, int32_t high);
// Pictures the queue holds before the oldest is dropped: level 1 to 6 (default 3).
PLAYSDK_API int32_t PlaySdk_SetFluency(int32_t port, int32_t level);
// Sound: the audio frames of the port whose sound is on are decoded (G.711 µ-law and
// A-law, PCM 16-bit) and played through the platform's sound output (AudioOutput.h) at
// the port's volume, in their turn among the pictures and only at the normal speed. One
// port at a time: PlaySound on a port turns the sound of the port that had it off. The
// switch and volume are kept while the port is open (sound off and full volume when opened).
PLAYSDK_API int32_t PlaySdk_PlaySound(int32_t port);
PLAYSDK_API int32_t PlaySdk_StopSound(int32_t port);
// 1 while the port's sound is on; 0 when off or the port is not open.
PLAYSDK_API int32_t PlaySdk_IsSoundOn(int32_t port);
// Volume 0 to 0xFFFF (values outside are clamped).
PLAYSDK_API int32_t PlaySdk_SetVolume(int32_t port, int32_t volume);
// The port's volume, or -1 when the port is not open.
PLAYSDK_API int32_t PlaySdk_GetVolume(int32_t port);
// The last decoded picture, without the draw callback's overlay: BMP.
PLAYSDK_API int32_t PlaySdk_Snapshot(int32_t port, const char* path);
// Format 0 BMP, 1 JPEG.
PLAYSDK_API int32_t PlaySdk_SnapshotAs(int32_t port, const char* path, int32_t format);
// Writes the port's video from the next key frame, and its sound as a second stream, into
// an AVI file (format 1; stream copy); the file is created now and complete after
// PlaySdk_StopFileWrite.
PLAYSDK_API int32_t PlaySdk_StartFileWrite(int32_t port, const char* path, int32_t format);
PLAYSDK_API int32_t PlaySdk_StopFileWrite(int32_t port);
// Kind 1: play time, six 32-bit words year, month, day, hour, minute, second (local time)
// of the last picture shown. Kind 3: width, height, frame rate, bit rate in kbit/s,
// pictures decoded, pictures dropped. `size` is the buffer's size in bytes (at least 24);
// `written` (may be null) receives the bytes written.
PLAYSDK_API int32_t PlaySdk_QueryInfo(int32_t port, int32_t kind, void* buffer, int32_t size, int32_t* written);
// Shows the last picture again.
PLAYSDK_API int32_t PlaySdk_Ordinal38(int32_t port);
// Overlay: with flag 1 every picture shown (not the snapshots) gets a 2-pixel frame in
// `colour` (0x00BBGGRR); flag 0 removes it. Set on an open port.
PLAYSDK_API int32_t PlaySdk_Ordinal39(int32_t port, int32_t flag, uint32_t colour);

#ifdef __cplusplus
}
#endif
