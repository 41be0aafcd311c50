/*
 * Starts the decode card once, then turns each request into card library calls. Init runs the
 * library's start under a process-wide lock, so that the static progress callback can find its
 * manager, and then reads the boards into a table of display channels that GetDisplayChannel
 * copies from. OpenChannel gives the handle that the other channel methods take, and CloseChannel
 * undoes its steps. The table has its own mutex, and the handle of the previewed channel is
 * atomic.
 */
#include "core/decoders/CCardLinkDecodeCardMgr.h"

#include <algorithm>
#include <vector>

namespace tavix {

namespace {

constexpr JqRegionRecord kOneRegion[] = {{0, 0, 704, 576, {0, 0}}};
constexpr JqRegionRecord kFourRegions[] = {
    {0, 0, 352, 288, {0, 0}}, {352, 0, 352, 288, {0, 0}}, {0, 288, 352, 288, {0, 0}}, {352, 288, 352, 288, {0, 0}}};
// 704 does not divide by three, so the last column is wider: 234 + 234 + 236 = 704. Equal columns
// of 234 would leave two pixels uncovered on the right.
constexpr JqRegionRecord kNineRegions[] = {
    {0, 0, 234, 192, {0, 0}},   {234, 0, 234, 192, {0, 0}},   {468, 0, 236, 192, {0, 0}},
    {0, 192, 234, 192, {0, 0}}, {234, 192, 234, 192, {0, 0}}, {468, 192, 236, 192, {0, 0}},
    {0, 384, 234, 192, {0, 0}}, {234, 384, 234, 192, {0, 0}}, {468, 384, 236, 192, {0, 0}}};

constexpr std::array<JqRegionRecord, 16> SixteenRegions() {
  std::array<JqRegionRecord, 16> rows{};
  // Rows run left to right, then down. For r = 6 the column is 2 and the row 1, which gives the
  // rectangle at 352, 144.
  for (int r = 0; r < 16; ++r) rows[static_cast<size_t>(r)] = {176 * (r % 4), 144 * (r / 4), 176, 144, {0, 0}};
  return rows;
}
constexpr std::array<JqRegionRecord, 16> kSixteenRegions = SixteenRegions();

// The library reports progress through a callback whose user value cannot carry a
// pointer: the manager starting the card is found here while it starts it.
std::mutex g_startMutex;                           // one start at a time
std::atomic<CCardLinkDecodeCardMgr*> g_starting{nullptr};  // set while it holds g_startMutex

constexpr int kPreviewColourKey = 0x1B1B1B;  // passed on, not used by the library
constexpr int kStreamBufferSize = 102400;

}  // namespace

const JqRegionRecord* CCardLinkDecodeCardMgr::RegionLayout(int count) {
  switch (count) {
    case 1: return kOneRegion;
    case 4: return kFourRegions;
    case 9: return kNineRegions;
    case 16: return kSixteenRegions.data();
    default: return nullptr;
  }
}

// Keeps a reference, so the function table must outlive the manager, whose destructor still calls
// through it.
CCardLinkDecodeCardMgr::CCardLinkDecodeCardMgr(const CardLinkApi& api) : api_(api) {}

// The library's threads must end before the process does: a card this manager started is
// released when the manager goes (with the core, before exit).
CCardLinkDecodeCardMgr::~CCardLinkDecodeCardMgr() {
  if (started_) api_.releaseDevice();
}

void CCardLinkDecodeCardMgr::OnProgress(int dspIndex, int dspCount, int) {
  // Null whenever no start is running, so a progress call outside Init does nothing.
  CCardLinkDecodeCardMgr* self = g_starting;  // called on the starting thread, inside Init
  if (self != nullptr && self->progress_ != nullptr) self->progress_(dspIndex, dspCount, self->progressUser_);
}

int CCardLinkDecodeCardMgr::Init(DecodeCardProgress progress, intptr_t user) {
  if (initialised_) return 0;
  initialised_ = true;  // a failed attempt is not repeated
  // Without a processor the start is not attempted, so started_ stays false and the destructor
  // releases nothing.
  if (api_.getDspCount() <= 0) return 0;
  int channels = 0;
  {
    std::lock_guard start(g_startMutex);
    progress_ = progress;
    progressUser_ = user;
    g_starting = this;
    api_.setProgressCallback(&CCardLinkDecodeCardMgr::OnProgress, 0);
    const int result = api_.initDevice(&channels);
    started_ = true;  // also after a failure: the library may hold part of it
    // Cleared before the lock is given up, so the next manager to start never finds this one here.
    g_starting = nullptr;
    // After a failed start both channel counts stay 0 and the table stays empty.
    if (result != 0) return 0;
  }
  if (channels < 0) channels = 0;
  displayChannelCount_ = std::max(api_.getDisplayChannelCount(), 0);
  ReadBoards();
  return channels;
}

void CCardLinkDecodeCardMgr::ReadBoards() {
  const int boards = api_.getBoardCount();
  int total = 0;
  for (int b = 0; b < boards; ++b) {
    JqBoardDetail detail{};
    // A board that cannot be read, or that reports negative counts, is skipped; the others still
    // get their entries.
    if (api_.getBoardDetail(b, &detail) != 0) continue;
    const int decode = detail.playChannels;
    const int displays = detail.displayChannels;
    if (decode < 0 || displays < 0) continue;
    total += decode;
    // Equal counts pair each display with one decode channel; otherwise each display gets four
    // regions. With 6 decode channels from number 8 and 2 displays, display 0 takes 8 to 11, and
    // display 1 takes 12 and 13 with -1 in its last two regions.
    const bool oneEach = decode == displays;
    for (int j = 0; j < displays; ++j) {
      DisplayChannelInfo info;
      info.index = detail.firstDisplayChannel + j;
      info.regionCount = oneEach ? 1 : 4;
      for (int k = 0; k < info.regionCount; ++k) {
        const int local = oneEach ? j : 4 * j + k;
        // A region past the board's own decode channels has none.
        info.decodeChannel[static_cast<size_t>(k)] = local < decode ? detail.firstDecodeChannel + local : -1;
      }
      info.marginLeft = 56;
      info.marginRight = 800;
      info.marginTop = 18;
      info.marginBottom = detail.boardInfo[0] == 1 ? 576 : 584;
      std::lock_guard lock(tableMutex_);
      table_[info.index] = info;
    }
  }
  decodeChannelTotal_ = total;
}

int CCardLinkDecodeCardMgr::GetDisplayChannel(int index, DisplayChannelInfo& out) {
  std::lock_guard lock(tableMutex_);
  auto it = table_.find(index);
  if (it == table_.end()) return -1;
  out = it->second;
  return 0;
}

int CCardLinkDecodeCardMgr::OpenChannel(int decodeChannel) {
  int handle = 0;
  // A handle of 0 or less counts as a failure even when the library reports success, because 0
  // means no channel in audioPreview_.
  if (api_.channelOpen(decodeChannel, &handle) != 0 || handle <= 0) return -1;
  // The channel is already open here, so it must be closed again or its handle would be lost to
  // the caller.
  if (api_.openStream(handle, 0, kStreamBufferSize) != 0) {
    api_.channelClose(handle);
    return -1;
  }
  api_.play(handle);
  api_.playSound(handle);
  return handle;
}

void CCardLinkDecodeCardMgr::CloseChannel(int handle) {
  int expected = handle;
  // Turns the preview off only if this channel still has it. The compare and exchange is one step,
  // so a preview that another thread has just moved to a different channel is left alone.
  if (handle != 0 && audioPreview_.compare_exchange_strong(expected, 0)) api_.setAudioPreview(handle, 0);
  // The reverse of the order in OpenChannel: sound, playing, stream, channel.
  api_.stopSound(handle);
  api_.stop(handle);
  api_.closeStream(handle);
  api_.channelClose(handle);
}

void CCardLinkDecodeCardMgr::ResetStream(int handle) { api_.resetStream(handle); }

int CCardLinkDecodeCardMgr::InitPreview(int handle, int displayChannel, int regionCount, int regionIndex,
                                        intptr_t window) {
  const JqRegionRecord* layout = RegionLayout(regionCount);
  if (layout == nullptr || regionIndex < 0 || regionIndex > regionCount - 1) return -1;
  const JqRegionRecord& rect = layout[regionIndex];
  // The TV region is routed even when the PC preview cannot be shown.
  int first = api_.initDirectDraw3(window, handle, kPreviewColourKey);
  const JqDisplayPara para{1, 0, rect.x, rect.y, rect.width, rect.height, 0};
  const int placed = api_.setDisplayPara2(handle, &para);
  // Keeps the earliest failure while the later steps still run. If the window fails and the
  // routing works, the window's error is returned.
  if (first == 0) first = placed;
  // The decoder number is the handle less one, so handle 1 is routed as decoder 0.
  const int routed = api_.setDecoderVideoExtOutput(handle - 1, 0, 1, displayChannel, regionIndex, 0);
  if (first == 0) first = routed;
  return first;
}

int CCardLinkDecodeCardMgr::SetDisplayRegion(int displayChannel, int count) {
  const JqRegionRecord* layout = RegionLayout(count);
  if (layout == nullptr) return -1;
  return api_.setDisplayRegion(displayChannel, count, layout, 0);
}

int CCardLinkDecodeCardMgr::SetStreamOpenMode(int handle, int mode) { return api_.setStreamOpenMode(handle, mode); }

void CCardLinkDecodeCardMgr::StartAudioPreview(int handle) {
  api_.setAudioPreview(handle, 1);
  audioPreview_ = handle;
}

// Reading and clearing in one step keeps two threads from both switching off the same handle.
void CCardLinkDecodeCardMgr::StopAudioPreview() { api_.setAudioPreview(audioPreview_.exchange(0), 0); }

int CCardLinkDecodeCardMgr::InputData(int handle, const uint8_t* data, int32_t length) {
  return api_.inputData(handle, data, length);
}

int CCardLinkDecodeCardMgr::Snapshot(int handle, const std::string& path) {
  int width = 0;
  int height = 0;
  if (api_.getPictureSize(handle, &width, &height) != 0) return 0;
  // A YV12 picture takes one and a half bytes per pixel. 704 x 576 needs 608256 bytes and fits
  // into 1048576; 1024 x 768 needs 1179648 and is refused. The 64-bit product keeps large sizes
  // from overflowing the test.
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height * 3 / 2 > kSnapshotBufferSize) return 0;
  std::vector<uint8_t> buffer(kSnapshotBufferSize);
  if (api_.getYV12Image(handle, buffer.data(), kSnapshotBufferSize) != 0) return 0;
  if (api_.convertToBmpFile(buffer.data(), kSnapshotBufferSize, width, height, path.c_str(), 0) != 0) return 0;
  return 1;
}

// The program's output modes (1 VGA, 2 TV) are the card library's the other way round
// (1 TV, 2 VGA).
int CCardLinkDecodeCardMgr::SetVideoMode(int displayChannel, int mode) {
  if (mode != kOutputVga && mode != kOutputTv) return JQ_ERR_ARGUMENT;
  return api_.setVideoMode(displayChannel, mode == kOutputVga ? 2 : 1);
}

int CCardLinkDecodeCardMgr::SetBrightness(int displayChannel, int value) {
  return api_.setDisplayVideoBrightness(displayChannel, value);
}

int CCardLinkDecodeCardMgr::SetTVMargin(int displayChannel, int left, int top, int right, int bottom) {
  return api_.setTVMargin(displayChannel, left, top, right, bottom);
}

std::unique_ptr<CDecodeCardMgr> MakeDecodeCardMgr() {
  return std::make_unique<CCardLinkDecodeCardMgr>(RealCardLinkApi());
}

}  // namespace tavix
