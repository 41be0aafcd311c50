/*
 * Ties together the host's picture of a DSP. A CQbxBoard owns the services of its DSP, and
 * CDecodeService among them owns the play, raw-play and display channels. Regions and sources
 * refer to one another without ownership: a DisplayRegion holds an IVideoSource pointer, and the
 * source's OutputPort points back to the region, so both ends have to be set and cleared together.
 * A source either handles a call itself or answers kRelayAnswer, upon which the display channel
 * sends the request through its CRemoteVideo. Process holds what the boards share, including the
 * mutex for regions and their sources.
 */
#pragma once
// Inner objects of the board layer: the process-wide state, the per-DSP board object and
// the services of the DSP program (decode with its play, raw-play and display channels,
// audio switch, video output, misc).
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "libs/qbx/Epd.h"
#include "libs/qbx/Qbx.h"
#include "libs/qbx/QbxTest.h"
#include "libs/qbx/RpcDriver.h"
#include "sdk/trimedia/TmMan.h"

namespace tavix::qbx {

// First word of the RPC messages: kDecd goes with region commands, kSras with relay requests in
// both directions.
constexpr uint32_t kDecd = Fourcc("DECD");
constexpr uint32_t kSras = Fourcc("SRAS");
// Travels in the same int as error codes, so callers must compare with it before they take a
// nonzero result for a failure.
constexpr uint32_t kRelayAnswer = 256;  // a raw-play source: use the relay

// Right and bottom lie just outside the area: left 10 and right 362 give a width of 352. Reversed
// edges give a negative width or height and count as Empty, as does the default rectangle.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  int Area() const { return Width() * Height(); }
  bool Empty() const { return Width() <= 0 || Height() <= 0; }
};

class CDisplayChannel;
struct DisplayRegion;

// A source a display region can show.
class IVideoSource {
 public:
  virtual ~IVideoSource() = default;
  // Result 0 means connected, kRelayAnswer means the display channel must send the connect and
  // start requests itself, and other values are failures. The display channel presets both output
  // numbers to 0 and keeps them after success.
  virtual int Connect(int port, int displayDsp, int display, int region, const Rect& rect, uint32_t* connection,
                      uint32_t* rawEndpoint) = 0;
  virtual int Disconnect(int port) = 0;
  virtual int Start(int port) = 0;
  virtual int Stop(int port) = 0;
  virtual int SetRects(int port, const Rect& rect) = 0;
  virtual int Reconnect(int port, int displayDsp, int display, int region, const Rect& rect, uint32_t connection,
                        uint32_t rawEndpoint) = 0;
};

// The source's end of a link. Attach fills it as its last step and Detach clears it first; a null
// region means the output is not shown. The pointers are borrowed and point into a display
// channel's regions array.
struct OutputPort {
  CDisplayChannel* display = nullptr;
  DisplayRegion* region = nullptr;
  uint32_t rawEndpointNumber = 0;
};

class CPlayChannel : public IVideoSource {
 public:
  CPlayChannel(int dsp, int index);
  ~CPlayChannel() override;
  int Create();  // endpoints and staging; STRM

  int Cmd(uint32_t op, uint32_t value = 0, void* payload = nullptr, uint32_t length = 0, bool noWait = false);
  int Connect(int port, int displayDsp, int display, int region, const Rect& rect, uint32_t* connection,
              uint32_t* rawEndpoint) override;
  int Disconnect(int port) override;
  int Start(int port) override;
  int Stop(int port) override;
  int SetRects(int port, const Rect& rect) override;
  int Reconnect(int port, int displayDsp, int display, int region, const Rect& rect, uint32_t connection,
                uint32_t rawEndpoint) override;

  // Stream input.
  int Send(const uint8_t* data, uint32_t length, const int* waitMs);
  int QueryFree();
  void MarkStopped();
  void Reapply();

  // PC picture.
  void SetRequested(int width, int height);
  void RequestedSize(int* width, int* height);
  int SwitchPicture(const DmaPiece* share, int width, int height);  // null share: off
  int Receive(VideoPacket* packet);
  int Release(VideoPacket* packet);
  static void OnSlot(void* user);

  // Channel clock.
  void Tick();

  int dsp;
  int index;
  std::atomic<int> runState{0};
  uint32_t startArgument = 0;
  std::atomic<int> speedMode{4};
  std::atomic<int> direction{0};
  std::atomic<bool> modeChosen{false}, streamMode{false};
  std::atomic<bool> audioChosen{false}, audioOff{false};
  std::atomic<int> fileState{0};
  std::mutex timeMutex;
  int32_t time[3] = {-1, -1, -1};
  std::atomic<uint64_t> ticks{0};
  std::mutex callbackMutex;
  QbxChannelCallback callback = nullptr;
  void* callbackUser = nullptr;
  // Room for four outputs, so that one play channel can feed several regions, where a raw-play
  // channel has a single port.
  OutputPort ports[4];

 private:
  std::unique_ptr<EpdSendEndpoint> stream_;
  DmaPiece staging_;
  int half_ = 0;
  uint32_t fill_ = 0;

  std::unique_ptr<EpdReceiveEndpoint> preview_;
  std::mutex pcMutex_;
  DmaPiece share_;
  bool pcOn_ = false;
  int sentWidth_ = 0, sentHeight_ = 0;
  int requestedWidth_ = 0, requestedHeight_ = 0;
  uint32_t lastBytes_ = 0;
  int lastWidth_ = 0, lastHeight_ = 0;
  uint64_t handedOut_ = 0;
  bool resizePending_ = false;
  // Pictures copied out of the share while the DSP waits for the slot's answer: the
  // newest, the one a caller holds, and one to write into.
  std::array<std::vector<uint8_t>, 3> buffers_;
  std::array<int, 3> bufferWidth_{}, bufferHeight_{};
  std::array<uint64_t, 3> bufferSequence_{};
  // Indexes into buffers_, with -1 for none. Three buffers are enough because at most two are
  // taken: with newest_ 0 and held_ 1, buffer 2 is free to write into.
  int newest_ = -1;
  int held_ = -1;
  uint64_t sequence_ = 0;
  uint64_t lastGiven_ = 0;
};

// Connects nothing itself. Its fixed answer makes the display channel send the matching relay
// request, for instance CNTV and STAV on Attach or DREG on a move. The type also matters:
// CDisplayChannel::Reconnect finds raw sources by dynamic_cast to it.
class CRawPlayChannel : public IVideoSource {
 public:
  CRawPlayChannel(int dspIndex, int channelIndex) : dsp(dspIndex), index(channelIndex) {}
  int Connect(int, int, int, int, const Rect&, uint32_t*, uint32_t*) override { return kRelayAnswer; }
  int Disconnect(int) override { return kRelayAnswer; }
  int Start(int) override { return kRelayAnswer; }
  int Stop(int) override { return kRelayAnswer; }
  int SetRects(int, const Rect&) override { return kRelayAnswer; }
  int Reconnect(int, int, int, int, const Rect&, uint32_t, uint32_t) override { return kRelayAnswer; }
  int dsp;
  int index;
  // SendRaw and RawFree reach the region through this port; while its region is null they return
  // 11 and 0.
  OutputPort port;
};

// Attach sets connected before it asks the source and fills source after success, so connected
// with a null source means an Attach under way. The rectangle belongs to the region, not to the
// link, and outlives Detach and a DSP stop.
struct DisplayRegion {
  uint32_t marker = 0x3456925F;
  int index = 0;
  Rect rect;
  // Zero means the DSP knows no connection; pausing and resuming then send no relay request.
  uint32_t connection = 0;
  // Counts from 1: a number from 1 to 16 selects raw_[number - 1], and other values leave
  // rawEndpoint null.
  uint32_t rawEndpointNumber = 0;
  bool connected = false;
  IVideoSource* source = nullptr;
  int sourcePort = 0;
  bool resized = false;
  // Borrowed from the display channel's raw_ array; SetHidden opens and closes it as the region
  // appears and disappears.
  EpdSendEndpoint* rawEndpoint = nullptr;
  // Starts at 1 because a new region has no source. The region is visible when the whole mask is
  // 0.
  uint32_t hidden = 1;  // bit 0 no source, bit 1 empty rectangle, bit 2 paused
  uint32_t imageOffset = 0;
  EpdPacket packet;
  // Goes out with the next raw picture and is cleared once the endpoint accepts it, so after a
  // failed Put the bit is sent with a later picture.
  uint32_t flags = 0;
};

class CRemoteVideo {
 public:
  explicit CRemoteVideo(int dsp);
  ~CRemoteVideo();
  // A 64-byte request to the display DSP; the request error or the answer's word 6.
  int Request(uint32_t* payload);
  // Static because the RPC layer takes a plain function; the constructor registers the object
  // itself as user.
  static void Handler(void* user, uint32_t* words, uint8_t* payload, uint32_t payloadBytes);
  int dsp;
};

// Create has to run before sources are attached, since the relay, the image memory and the raw
// endpoints come from it. Its own error codes are 6 for a bad region, size or budget, 7 for a
// failed copy or scaling, 10 for a region already taken and 11 for a raw channel without region or
// endpoint; RPC and source codes pass through as well.
class CDisplayChannel {
 public:
  CDisplayChannel(int dsp, int displayIndex, int regions);
  ~CDisplayChannel();
  int Create();

  int RegionCmd(uint32_t op, int region, uint32_t* payload48);
  int Attach(IVideoSource* source, int port, OutputPort* out, int region);
  int Detach(OutputPort* port);
  int SetPosition(int region, Rect rect);
  int SetColour(int region, uint32_t rgb);
  int SetImage(int region, const void* picture, int width, int height);
  int ClearImage(int region);
  int SendRaw(CRawPlayChannel* channel, const VideoPacket* packet, const int* waitMs);
  int RawFree(CRawPlayChannel* channel);
  void MarkStopped();
  void Reconnect();
  void ReconnectSource(IVideoSource* source, int sourceDsp);

  int dsp;
  int displayIndex;
  int regionCount;
  // Pixels still free for this display's regions. 0x6F600 is 456192, which at 3/2 bytes a pixel
  // makes 684288, exactly the size of the image memory, so regions within the budget fit into it.
  std::atomic<int> budget{0x6F600};
  std::atomic<uint32_t> lastRawSize{0};
  // A fixed array, so the region pointers held by output ports stay valid as long as the channel
  // lives.
  DisplayRegion regions[16];
  DmaPiece image;

 private:
  void SetHidden(DisplayRegion& r, uint32_t bit, bool on);
  void PauseAll();
  void ResumeAll();
  void RecomputeOffsets();
  bool SourceIsRaw(IVideoSource* source) const;

  std::unique_ptr<CRemoteVideo> relay_;
  std::unique_ptr<EpdSendEndpoint> raw_[16];
  bool paused_ = false;
};

// Regions and ports borrow pointers to the objects in these vectors. Members are destroyed in
// reverse order, so displays goes before raw and play, to whose channels its regions may point;
// keep that declaration order.
class CDecodeService {
 public:
  CDecodeService(int dsp, int play, int raw, int regions);
  ~CDecodeService();
  int Create();
  void MarkStopped();
  void Reapply();
  static void Reports(void* user, uint32_t* words, uint8_t* payload, uint32_t payloadBytes);

  int dsp;
  std::vector<std::unique_ptr<CPlayChannel>> play;
  std::vector<std::unique_ptr<CRawPlayChannel>> raw;
  std::vector<std::unique_ptr<CDisplayChannel>> displays;
  std::atomic<int> audible{0};
  std::atomic<bool> audibleChosen{false};
};

class CAudioSwitch {
 public:
  explicit CAudioSwitch(int dspIndex) : dsp(dspIndex) {}
  int Switch(int position, int mode);
  void Reapply();
  int dsp;
  std::atomic<bool> set{false};
  std::atomic<int> position{0}, mode{0};
};

class CVideoOutput {
 public:
  explicit CVideoOutput(int dspIndex) : dsp(dspIndex) {}
  int Brightness(int value);
  int Margin(int left, int top, int right, int bottom);
  int OutMode(int mode);
  int GetOutMode();
  int Standard(int ntsc);
  void Reapply();
  int dsp;
  std::mutex mutex;
  // The values below start at zero, so these flags, not the values, tell whether a setting was
  // ever given.
  bool brightnessSet = false, marginSet = false, modeSet = false;
  int brightness = 0;
  int margin[4] = {};
  int mode = 0;
};

class CMiscService {
 public:
  explicit CMiscService(int dspIndex) : dsp(dspIndex) {}
  int Version(uint32_t* major, uint32_t* minor);
  int Reset();
  int dsp;
};

class CQbxBoard {
 public:
  CQbxBoard(int dsp, int play, int raw, int regions, int outputs);
  ~CQbxBoard();
  int Open();  // the open sequence; 0 or the failed step's code
  int LoadAndStart(const char* path);
  void StopDsp();
  void StartRestartThread();
  void JoinRestarts();
  static void Dispatcher(void* user, uint32_t* words, uint8_t* payload, uint32_t payloadBytes);

  int m_dspNumber;
  tmmanHandle m_hDSPHandle = 0;
  char m_fname[256] = {};
  TmHostEvent* startedEvent = nullptr;
  TmHostEvent* serverEvent = nullptr;
  std::atomic<bool> restarting{false};
  tmmanHandle server = 0;
  std::unique_ptr<CDecodeService> decode;
  std::unique_ptr<CAudioSwitch> audio;
  std::unique_ptr<CMiscService> misc;
  std::unique_ptr<CVideoOutput> video;
  int playChannels;
  int rawChannels;
  int regionCount;
  int outputsPerDc;
  std::atomic<int> standard{0};
  int type = 255;
  bool opened = false;

 private:
  void RegisterSetup(int kind, uint8_t* registers, size_t size);
  std::mutex threadsMutex_;
  // A std::thread destroyed while still joinable ends the process, so these must be joined before
  // the board goes away.
  std::vector<std::thread> restarts_;
  std::atomic<bool> closing_{false};
  std::atomic<int> restartsRunning_{0};
};

// The process-wide state.
struct Process {
  std::mutex startMutex;
  bool loadDone = false;
  std::atomic<int> dspCount{-1};
  // The atomic covers the pointer alone; it does not keep a board alive for a thread that has just
  // read it.
  std::atomic<CQbxBoard*> boards[kMaxDsps] = {};
  std::atomic<uint32_t> started[kMaxDsps] = {};
  std::mutex versionMutex;
  char version[256] = "qbx.dll version:3.20";
  uint32_t dspMajor = 0, dspMinor = 0;
  std::atomic<bool> dspVersionKnown{false};
  std::mutex restartMutex;
  bool runtimeInit = false;
  std::thread clocks[4];
  std::mutex clockPass[4];
  std::atomic<bool> busy[4] = {};
  std::atomic<bool> clocksRun{false};
  std::thread updater;
  std::atomic<bool> updaterRun{false};
  std::mutex pcScreenMutex;
  uint64_t layoutGeneration = 0;
  uint64_t layoutDone = 0;
  // Recursive, so a thread that holds it can call MarkStopped or Reconnect, which lock it again.
  // Attach, Detach and SetPosition do not lock it themselves and leave that to their caller.
  std::recursive_mutex regionMutex;  // display regions and their sources
  std::atomic<QbxBoxHandler> box{nullptr};
};
Process& P();

int DspCount();
CQbxBoard* BoardOf(int dspIndex);
int DspType(int dspIndex, int* type);
void ShowBox(const char* text, const char* title);
void RunClockPass(int timer);
int UpdatePcScreen();
int LoadWork();  // the first QbxOpen: PC-screen buffer, log, clocks, updater
void UnloadWork();

// The software scaler: planar 4:2:0 source to planar 4:2:0 target.
bool ScalePicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height, int lumaStride,
                  int chromaStride, uint8_t* out, int targetWidth, int targetHeight);
void ScalePlaneLuma(const uint8_t* src, int sw, int sh, int sstride, uint8_t* dst, int dw, int dh);
void ScalePlaneChroma(const uint8_t* src, int sw, int sh, int sstride, uint8_t* dst, int dw, int dh);

}  // namespace tavix::qbx
