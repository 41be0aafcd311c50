/*
 * Hands out the numbered ports of the play library and passes calls for a port on to it through
 * the sdk_ table. An open claims a flag in inUse_, sets the stream mode, opens the stream and
 * starts playing; when opening or playing fails, the port goes back. A close runs the other way
 * and clears the flag last. The flags, the sound port and the change counter are atomics, so no
 * lock is held during a library call. A caller keeps to the port it was given, since a range check
 * does not tell whose port it is.
 */
#include "core/CPlayPortPool.h"

#include "ui/base/TextConvert.h"

namespace tavix {

namespace {

constexpr int32_t kReservedPortA = 99;
constexpr int32_t kReservedPortB = 100;
constexpr int32_t kQueryPlayTime = 1;
constexpr int32_t kQueryVideoInfo = 3;
constexpr int32_t kQueryWords = 6;
constexpr int32_t kFlushAll = 3;

}  // namespace

const PlaySdkApi& RealPlaySdkApi() {
  static const PlaySdkApi api;
  return api;
}

// Relaxed stores are enough here, because no other thread can know the pool before its constructor
// ends. The two reserved flags start at 1, so the search in TakePort passes over them.
CPlayPortPool::CPlayPortPool() {
  for (auto& flag : inUse_) flag.store(0, std::memory_order_relaxed);
  inUse_[kReservedPortA].store(1, std::memory_order_relaxed);
  inUse_[kReservedPortB].store(1, std::memory_order_relaxed);
}

bool CPlayPortPool::IsPortInUse(int32_t port) const {
  return InRange(port) && inUse_[static_cast<size_t>(port)].load(std::memory_order_acquire) != 0;
}

// The compare-exchange tests and claims a flag in one step, so two threads that open at once
// cannot get the same port. A search from 484 has 16 candidates, 484 to 499; a search from 0
// reaches those too once the lower ones are taken.
int32_t CPlayPortPool::TakePort(int32_t first) {
  for (int32_t port = first; port < kPortCount; ++port) {
    int32_t expected = 0;
    if (inUse_[static_cast<size_t>(port)].compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) return port;
  }
  return -1;
}

void CPlayPortPool::FreePort(int32_t port) {
  // The range check in ClosePort lets 99 and 100 through, so their flags are protected here.
  if (port == kReservedPortA || port == kReservedPortB) return;  // never handed out
  // The release store pairs with the acquire in TakePort: the next owner of the port sees
  // everything done before it was freed.
  inUse_[static_cast<size_t>(port)].store(0, std::memory_order_release);
}

// Switches region 0 off (enable 0) with an empty rectangle, so that a zoom does not outlast the
// picture it was set for.
void CPlayPortPool::ClearRegionZero(int32_t port) {
  const PlaySdkRect none{1, 1, 1, 1};
  sdk_->SetDisplayRegion(port, 0, &none, 0, 0);
}

int32_t CPlayPortPool::OpenStreamPort(intptr_t window, int32_t mode) {
  const bool fileMode = mode == 1;
  const int32_t port = TakePort(fileMode ? kFileModeFirstPort : 0);
  if (port < 0) return -1;
  int32_t opened = 0;
  if (fileMode) {
    sdk_->SetStreamMode(port, 1);
    opened = sdk_->OpenStream(port, nullptr, 0, kFileBufferSize);
  } else {
    sdk_->SetStreamMode(port, 0);
    opened = sdk_->OpenStream(port, nullptr, 0, kStreamBufferSize);
    // The draw callback goes in after the stream is open and before Play, so it is in place for
    // the first picture. Ports in file mode and ports without a window do not get it.
    if (opened != 0 && window != 0 && drawCallback_ != nullptr) {
      sdk_->SetDrawCallback(port, drawCallback_, drawUser_);
      if (drawFilter_ != nullptr) sdk_->SetDrawFilter(port, drawFilter_, drawUser_);
    }
  }
  if (opened == 0) {
    FreePort(port);
    return -1;
  }
  if (sdk_->Play(port, window) == 0) {
    // The stream is already open at this point, so it has to be closed before the port number is
    // given back.
    sdk_->CloseStream(port);
    FreePort(port);
    return -1;
  }
  changes_.fetch_add(1, std::memory_order_relaxed);
  return port;
}

int32_t CPlayPortPool::ClosePort(int32_t port) {
  if (!InRange(port)) return -1;
  int32_t sound = port;
  // Gives up the sound port if it is this one and leaves another port's sound alone. The expected
  // value sits in a local because a failed exchange overwrites it.
  soundPort_.compare_exchange_strong(sound, -1, std::memory_order_acq_rel);
  sdk_->StopSound(port);
  ClearRegionZero(port);
  sdk_->Stop(port);
  if (sdk_->CloseStream(port) != 0) changes_.fetch_add(1, std::memory_order_relaxed);
  // Freed last: from here on another thread may open the same number, and a late Stop or
  // CloseStream would hit its stream.
  FreePort(port);
  return 0;
}

int32_t CPlayPortPool::CloseAll() {
  int32_t closed = 0;
  for (int32_t port = 0; port < kPortCount; ++port) {
    // The flags of the reserved ports are permanently 1, so without this test they would be closed
    // and counted as well.
    if (port == kReservedPortA || port == kReservedPortB || !IsPortInUse(port)) continue;
    ClosePort(port);
    ++closed;
  }
  return closed;
}

int32_t CPlayPortPool::InputData(int32_t port, const uint8_t* data, int32_t length) {
  if (!InRange(port)) return -1;
  // Bad data gives 0, the same answer as a refusal by the library. Test for -1 first, since it is
  // nonzero too.
  if (data == nullptr || length < 0) return 0;
  return sdk_->InputData(port, data, static_cast<uint32_t>(length));
}

int32_t CPlayPortPool::SetDisplayRegion(int32_t port, int32_t region, const PlaySdkRect& rect,
                                        const PlaySdkRect& reference, intptr_t window, int32_t enable) {
  if (!InRange(port)) return -1;
  int32_t pictureWidth = 0;
  int32_t pictureHeight = 0;
  if (sdk_->GetPictureSize(port, &pictureWidth, &pictureHeight) == 0) return -1;
  PlaySdkRect scaled = rect;
  // Scales by picture size over reference size; the origin of the reference does not shift the
  // result. With a picture 1920 wide and a reference 960 wide, left 240 becomes 240 * 1920 / 960 =
  // 480. The products are 64-bit so that large coordinates do not overflow. With another enable
  // value the rectangle passes unscaled.
  if (enable == 1) {
    const int64_t width = int64_t{reference.right} - reference.left;
    const int64_t height = int64_t{reference.bottom} - reference.top;
    if (width == 0 || height == 0) return -1;
    scaled.left = static_cast<int32_t>(int64_t{rect.left} * pictureWidth / width);
    scaled.right = static_cast<int32_t>(int64_t{rect.right} * pictureWidth / width);
    scaled.top = static_cast<int32_t>(int64_t{rect.top} * pictureHeight / height);
    scaled.bottom = static_cast<int32_t>(int64_t{rect.bottom} * pictureHeight / height);
  }
  return sdk_->SetDisplayRegion(port, region, &scaled, window, enable) != 0 ? 0 : -1;
}

int32_t CPlayPortPool::Flush(int32_t port) {
  if (!InRange(port)) return -1;
  ClearRegionZero(port);
  sdk_->FlushSource(port);
  sdk_->FlushBuffers(port, kFlushAll);
  return 0;
}

int32_t CPlayPortPool::PlaySound(int32_t port) {
  if (!InRange(port)) return -1;
  // The old sound port is taken out and silenced before the new one starts, so the pool does not
  // leave two ports sounding.
  const int32_t previous = soundPort_.exchange(-1, std::memory_order_acq_rel);
  if (previous >= 0) sdk_->StopSound(previous);
  sdk_->PlaySound(port);
  soundPort_.store(port, std::memory_order_release);
  return 0;
}

int32_t CPlayPortPool::StopSound(int32_t port) {
  if (port == -1) {
    sdk_->StopSound(soundPort_.exchange(-1, std::memory_order_acq_rel));
  } else if (port == SoundPort()) {
    sdk_->StopSound(port);
  }
  return 0;
}

// The 0 returned here and by the plain setters and speed calls below says that the port was in
// range; the library's own answer is not passed on.
int32_t CPlayPortPool::SetPictureQuality(int32_t port, int32_t high) {
  if (!InRange(port)) return -1;
  sdk_->SetPictureQuality(port, high);
  return 0;
}

int32_t CPlayPortPool::SetFluency(int32_t port, int32_t level) {
  if (!InRange(port)) return -1;
  sdk_->SetFluency(port, level);
  return 0;
}

int32_t CPlayPortPool::SetColour(int32_t port, int32_t brightness, int32_t contrast, int32_t saturation, int32_t hue) {
  if (!InRange(port)) return -1;
  sdk_->SetColour(port, 0, brightness, contrast, saturation, hue);
  return 0;
}

int32_t CPlayPortPool::GetColour(int32_t port, int32_t* brightness, int32_t* contrast, int32_t* saturation,
                                 int32_t* hue) {
  if (!InRange(port)) return -1;
  // The library gets four real addresses even when the caller passes null for values it does not
  // want.
  int32_t values[4] = {0, 0, 0, 0};
  sdk_->GetColour(port, 0, &values[0], &values[1], &values[2], &values[3]);
  if (brightness) *brightness = values[0];
  if (contrast) *contrast = values[1];
  if (saturation) *saturation = values[2];
  if (hue) *hue = values[3];
  return 0;
}

int32_t CPlayPortPool::Slow(int32_t port) {
  if (!InRange(port)) return -1;
  sdk_->Slow(port);
  return 0;
}

int32_t CPlayPortPool::Fast(int32_t port) {
  if (!InRange(port)) return -1;
  sdk_->Fast(port);
  return 0;
}

int32_t CPlayPortPool::Pause(int32_t port, int32_t pause) {
  if (!InRange(port)) return -1;
  sdk_->Pause(port, pause);
  return 0;
}

int32_t CPlayPortPool::Snapshot(int32_t port, const std::string& path, int32_t format) {
  if (!InRange(port)) return 0;
  const CWideToAnsi ansi(path);
  return format == 0 ? sdk_->Snapshot(port, ansi) : sdk_->SnapshotAs(port, ansi, 1);
}

int32_t CPlayPortPool::StartFileWrite(int32_t port, const std::string& path) {
  if (!InRange(port)) return -1;
  // Recording into a file also needs a port that is taken, not just one in range.
  if (!IsPortInUse(port)) return -1;
  sdk_->StartFileWrite(port, CWideToAnsi(path), 1);
  return 0;
}

int32_t CPlayPortPool::StopFileWrite(int32_t port) {
  if (!InRange(port)) return -1;
  sdk_->StopFileWrite(port);
  return 0;
}

int32_t CPlayPortPool::GetFrameRate(int32_t port) {
  if (!InRange(port)) return -1;
  int32_t answer[kQueryWords] = {};
  if (sdk_->QueryInfo(port, kQueryVideoInfo, answer, static_cast<int32_t>(sizeof(answer)), nullptr) == 0) return -1;
  // The answer is six 32-bit words, 24 bytes; the frame rate is the third. GetPlayTime below reads
  // the last three words of its own query and leaves the outputs alone on failure.
  return answer[2];
}

int32_t CPlayPortPool::GetPlayTime(int32_t port, int32_t* hour, int32_t* minute, int32_t* second) {
  if (!InRange(port)) return -1;
  int32_t answer[kQueryWords] = {};
  if (sdk_->QueryInfo(port, kQueryPlayTime, answer, static_cast<int32_t>(sizeof(answer)), nullptr) == 0) return -1;
  if (hour) *hour = answer[3];
  if (minute) *minute = answer[4];
  if (second) *second = answer[5];
  return 0;
}

int32_t CPlayPortPool::IsPlayEnded(int32_t port) {
  // An invalid port counts as ended, so a caller waiting for the end does not wait forever.
  if (!InRange(port)) return 1;
  const uint32_t pending = sdk_->GetPendingData(port);
  const uint32_t buffered = sdk_->GetBufferedCount(port, kFlushAll);
  return pending == 0 && buffered == 0 ? 1 : 0;
}

int32_t CPlayPortPool::Ordinal38(int32_t port) {
  if (!InRange(port)) return -1;
  sdk_->Ordinal38(port);
  return 0;
}

}  // namespace tavix
