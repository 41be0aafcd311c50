// The exported play operations: a table of 500 ports, each holding an open session.
#include "sdk/playsdk/PlaySdk.h"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "sdk/playsdk/internal/PictureFiles.h"
#include "sdk/playsdk/internal/PlaySession.h"
#include "sdk/playsdk/internal/SurfaceRegistry.h"

using tavix::playsdk::ColourSettings;
using tavix::playsdk::PlaySession;

namespace {

// A null session means the port is closed. The mode stays in the slot when the port closes, so it
// applies to the next open of that port too.
struct PortSlot {
  int32_t mode = 0;
  std::shared_ptr<PlaySession> session;
};

// The mutex covers soundPort as well. Lock order is this mutex first, then a session's own:
// PlaySound and StopSound call SetSound while holding it.
struct PortTable {
  std::mutex mutex;  // guards slots; never held while a session runs a callback
  std::array<PortSlot, PLAYSDK_MAX_PORTS> slots;
  int32_t soundPort = -1;  // the one port whose sound is on, or -1
};

PortTable& Table() {
  static PortTable* table = new PortTable;  // outlives exit-time workers
  return *table;
}

bool InRange(int32_t port) { return port >= 0 && port < PLAYSDK_MAX_PORTS; }

// Hands out a shared copy, so the session stays alive for the caller even if CloseStream empties
// the slot right after the lock is released. A port out of range and a closed one both give null.
std::shared_ptr<PlaySession> Session(int32_t port) {
  if (!InRange(port)) return nullptr;
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  return table.slots[static_cast<size_t>(port)].session;
}

}  // namespace

namespace tavix::playsdk {

std::shared_ptr<const VideoFrame> TakeFrame(int32_t port) {
  auto session = Session(port);
  return session ? session->TakeFrame() : nullptr;
}

// The pushed-picture port is tested before the table lookup: its pictures come from the registry
// and need no open session.
std::shared_ptr<const VideoFrame> TakeFrameFor(int32_t port, intptr_t window) {
  if (port == kPushedPicturePort) return SurfaceRegistry::Instance().TakePushed(window);
  auto session = Session(port);
  return session ? session->TakeFrameFor(window) : nullptr;
}

}  // namespace tavix::playsdk

extern "C" {

// The value is stored unchecked; PlaySession takes 1 as file mode and any other number as live.
int32_t PlaySdk_SetStreamMode(int32_t port, int32_t mode) {
  if (!InRange(port)) return 0;
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto& slot = table.slots[static_cast<size_t>(port)];
  if (slot.session) return 0;  // the mode is fixed while the port is open
  slot.mode = mode;
  return 1;
}

// An open port is refused rather than replaced, and the session is made under the table's lock, so
// of two callers opening the same port one gets 0. Decoding waits for PlaySdk_Play.
int32_t PlaySdk_OpenStream(int32_t port, const uint8_t*, uint32_t, uint32_t bufferSize) {
  if (!InRange(port) || bufferSize == 0) return 0;
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto& slot = table.slots[static_cast<size_t>(port)];
  if (slot.session) return 0;
  slot.session = std::make_shared<PlaySession>(port, slot.mode, bufferSize);
  return 1;
}

// The session is moved out under the lock, so a second close finds null and returns 0, while the
// slow part, stopping, runs after the lock is released.
int32_t PlaySdk_CloseStream(int32_t port) {
  if (!InRange(port)) return 0;
  std::shared_ptr<PlaySession> session;
  {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    session = std::move(table.slots[static_cast<size_t>(port)].session);
    if (table.soundPort == port) table.soundPort = -1;
  }
  if (!session) return 0;
  // Stop waits for a running callback, and that callback may call back into the library and need
  // the table's lock. Holding the lock here would deadlock the two.
  session->Stop();
  // Closed explicitly, because another caller may still hold the session and put off its
  // destructor.
  session->StopFileWrite();
  return 1;
}

// 0 covers a closed port, null or empty data and a full buffer alike, so a caller that retries on
// 0 must know that the port is open.
int32_t PlaySdk_InputData(int32_t port, const uint8_t* data, uint32_t size) {
  auto session = Session(port);
  return session && session->InputData(data, size) ? 1 : 0;
}

int32_t PlaySdk_SetDrawCallback(int32_t port, PlaySdkDrawCallback callback, intptr_t user) {
  auto session = Session(port);
  if (!session) return 0;
  session->SetDrawCallback(callback, user);
  return 1;
}

int32_t PlaySdk_SetDrawFilter(int32_t port, PlaySdkDrawFilter filter, intptr_t user) {
  auto session = Session(port);
  if (!session) return 0;
  session->SetDrawFilter(filter, user);
  return 1;
}

int32_t PlaySdk_Play(int32_t port, intptr_t window) {
  auto session = Session(port);
  return session && session->Play(window) ? 1 : 0;
}

int32_t PlaySdk_Stop(int32_t port) {
  auto session = Session(port);
  if (!session) return 0;
  session->Stop();
  return 1;
}

int32_t PlaySdk_Pause(int32_t port, int32_t pause) {
  auto session = Session(port);
  if (!session) return 0;
  session->Pause(pause != 0);
  return 1;
}

// Returns 1 at the top step too, where the pacer's clamp leaves the speed unchanged. PlaySdk_Slow
// does the same at the bottom.
int32_t PlaySdk_Fast(int32_t port) {
  auto session = Session(port);
  if (!session) return 0;
  session->ChangeSpeed(1);
  return 1;
}

int32_t PlaySdk_Slow(int32_t port) {
  auto session = Session(port);
  if (!session) return 0;
  session->ChangeSpeed(-1);
  return 1;
}

int32_t PlaySdk_FlushSource(int32_t port) {
  auto session = Session(port);
  if (!session) return 0;
  session->FlushSource();
  return 1;
}

// The kind argument is ignored: any value drops all pictures not yet shown.
int32_t PlaySdk_FlushBuffers(int32_t port, int32_t) {
  auto session = Session(port);
  if (!session) return 0;
  session->FlushBuffers();
  return 1;
}

uint32_t PlaySdk_GetPendingData(int32_t port) {
  auto session = Session(port);
  return session ? session->PendingBytes() : 0;
}

uint32_t PlaySdk_GetBufferedCount(int32_t port, int32_t) {
  auto session = Session(port);
  return session ? session->QueuedPictures() : 0;
}

uint32_t PlaySdk_GetDroppedCount(int32_t port) {
  auto session = Session(port);
  return session ? session->DroppedPictures() : 0;
}

// A closed port gives -1 because 0 is a valid offset.
int32_t PlaySdk_SeekKB(int32_t port, uint32_t kb) {
  auto session = Session(port);
  return session ? session->SeekKB(kb) : -1;
}

// The region is switched on by exactly 1; any other value ends it. The rectangle may then be null,
// as an empty one is passed in its place.
int32_t PlaySdk_SetDisplayRegion(int32_t port, int32_t region, const PlaySdkRect* rect, intptr_t window,
                                 int32_t enable) {
  auto session = Session(port);
  if (!session) return 0;
  if (enable == 1 && rect == nullptr) return 0;
  const PlaySdkRect none{0, 0, 0, 0};
  return session->SetDisplayRegion(region, enable == 1 ? *rect : none, window, enable == 1) ? 1 : 0;
}

int32_t PlaySdk_GetPictureSize(int32_t port, int32_t* width, int32_t* height) {
  auto session = Session(port);
  if (!session || width == nullptr || height == nullptr) return 0;
  return session->PictureSize(*width, *height) ? 1 : 0;
}

// One value outside 0 to 128 refuses the whole call, so the port never gets a partly changed set.
int32_t PlaySdk_SetColour(int32_t port, int32_t region, int32_t brightness, int32_t contrast, int32_t saturation,
                          int32_t hue) {
  auto session = Session(port);
  if (!session || region != 0) return 0;
  auto valid = [](int32_t v) { return v >= 0 && v <= 128; };
  if (!valid(brightness) || !valid(contrast) || !valid(saturation) || !valid(hue)) return 0;
  session->SetColour(ColourSettings{brightness, contrast, saturation, hue});
  return 1;
}

// All the pointers are tested before the first write, so a refused call leaves the outputs
// untouched.
int32_t PlaySdk_GetColour(int32_t port, int32_t region, int32_t* brightness, int32_t* contrast, int32_t* saturation,
                          int32_t* hue) {
  auto session = Session(port);
  if (!session || region != 0 || !brightness || !contrast || !saturation || !hue) return 0;
  const ColourSettings c = session->Colour();
  *brightness = c.brightness;
  *contrast = c.contrast;
  *saturation = c.saturation;
  *hue = c.hue;
  return 1;
}

int32_t PlaySdk_SetPictureQuality(int32_t port, int32_t high) {
  auto session = Session(port);
  if (!session) return 0;
  session->SetQuality(high != 0);
  return 1;
}

int32_t PlaySdk_SetFluency(int32_t port, int32_t level) {
  auto session = Session(port);
  if (!session) return 0;
  session->SetFluency(level);
  return 1;
}

// Silences the port that had the sound, then turns this one on. A closed port is refused before
// soundPort changes, so a failed call leaves the other port playing.
int32_t PlaySdk_PlaySound(int32_t port) {
  if (!InRange(port)) return 0;
  std::shared_ptr<PlaySession> session;
  std::shared_ptr<PlaySession> previous;
  {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    session = table.slots[static_cast<size_t>(port)].session;
    if (!session) return 0;
    if (table.soundPort >= 0 && table.soundPort != port) {
      previous = table.slots[static_cast<size_t>(table.soundPort)].session;
    }
    table.soundPort = port;
    // Under the table's lock, so that two callers leave one port with sound.
    if (previous) previous->SetSound(false);
    session->SetSound(true);
  }
  return 1;
}

// soundPort is cleared if this port holds it, so stopping a silent port does not take the sound
// from another.
int32_t PlaySdk_StopSound(int32_t port) {
  if (!InRange(port)) return 0;
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  auto& session = table.slots[static_cast<size_t>(port)].session;
  if (!session) return 0;
  if (table.soundPort == port) table.soundPort = -1;
  session->SetSound(false);
  return 1;
}

int32_t PlaySdk_IsSoundOn(int32_t port) {
  auto session = Session(port);
  return session && session->SoundOn() ? 1 : 0;
}

int32_t PlaySdk_SetVolume(int32_t port, int32_t volume) {
  auto session = Session(port);
  if (!session) return 0;
  session->SetVolume(volume);
  return 1;
}

int32_t PlaySdk_GetVolume(int32_t port) {
  auto session = Session(port);
  return session ? session->Volume() : -1;
}

int32_t PlaySdk_Snapshot(int32_t port, const char* path) { return PlaySdk_SnapshotAs(port, path, 0); }

// The shared picture is fetched first and then encoded and written without any lock held, so a
// slow disk does not hold up decoding. Before the first decoded picture the result is 0.
int32_t PlaySdk_SnapshotAs(int32_t port, const char* path, int32_t format) {
  auto session = Session(port);
  if (!session || path == nullptr || *path == '\0') return 0;
  auto picture = session->LastPicture();
  if (!picture) return 0;
  if (format == 1) return tavix::playsdk::WriteJpeg(*picture, path) ? 1 : 0;
  if (format == 0) return tavix::playsdk::WriteBmp(*picture, path) ? 1 : 0;
  return 0;
}

int32_t PlaySdk_StartFileWrite(int32_t port, const char* path, int32_t format) {
  auto session = Session(port);
  if (!session || path == nullptr || *path == '\0' || format != 1) return 0;
  return session->StartFileWrite(path) ? 1 : 0;
}

int32_t PlaySdk_StopFileWrite(int32_t port) {
  auto session = Session(port);
  return session && session->StopFileWrite() ? 1 : 0;
}

// The byte count is zeroed first, so a refused call reports 0. The least size, 24, is six words of
// 4 bytes.
int32_t PlaySdk_QueryInfo(int32_t port, int32_t kind, void* buffer, int32_t size, int32_t* written) {
  if (written != nullptr) *written = 0;
  auto session = Session(port);
  if (!session || buffer == nullptr || size < 24) return 0;
  int32_t words[6] = {0, 0, 0, 0, 0, 0};
  if (!session->QueryInfo(kind, words)) return 0;
  // Copied as bytes, since the caller's buffer need not be aligned for 32-bit words.
  std::memcpy(buffer, words, sizeof words);
  if (written != nullptr) *written = static_cast<int32_t>(sizeof words);
  return 1;
}

// Refused while the port is stopped or before a first picture has been shown.
int32_t PlaySdk_Ordinal38(int32_t port) {
  auto session = Session(port);
  return session && session->Repaint() ? 1 : 0;
}

int32_t PlaySdk_Ordinal39(int32_t port, int32_t flag, uint32_t colour) {
  auto session = Session(port);
  if (!session) return 0;
  session->SetOverlay(flag, colour);
  return 1;
}

}  // extern "C"
