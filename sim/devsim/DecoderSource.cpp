/*
 * Keeps the newest picture of one live H.264 stream ready to be scaled into a caller's RGB area.
 * The constructor starts a thread that logs in, starts the stream and registers a callback; from
 * then on the network library's calls feed the decoder, while readers poll the state or draw. One
 * lock covers the login and play handles, another the codec objects, latest picture and scaler.
 * State, picture count and last picture time are atomics, readable while a picture is being
 * decoded.
 */
#include "sim/devsim/DecoderSource.h"

#include <pthread.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "sdk/devproto/StreamFrame.h"
#include "sdk/netsdk/NetSdk.h"

namespace tavix::devsim {

namespace {

// The library is started once for the decoders of this process unless the host program
// started it already (a client in the same process keeps its own callbacks).
void EnsureLibrary() {
  // Sources connect on threads of their own; the lock makes the check and the start one step.
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  // Handle 0 is never a login: the answer only tells whether the library runs.
  if (NetSdk_Logout(0) == 0 && NetSdk_GetLastError() == NETSDK_ERR_NOT_INIT) {
    NetSdk_Init(nullptr, 0);
  }
}

constexpr int kRowPad = 64;

}  // namespace

std::string SourceTarget::Label() const {
  return address + ":" + std::to_string(port) + " CH" + std::to_string(channel + 1) + (stream ? " EXTRA" : " MAIN");
}

// The thread starts in the body because Connect uses members declared after thread_, such as the
// mutexes, which must exist first.
DecoderSource::DecoderSource(SourceTarget target) : target_(std::move(target)), lastMs_(platform::MonotonicMs()) {
  thread_ = std::thread([this] { Connect(); });
}

DecoderSource::~DecoderSource() {
  Stop();
  std::lock_guard<std::mutex> lock(decodeMutex_);
  sws_freeContext(scaler_);
  av_frame_free(&latest_);
  av_frame_free(&decoded_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
}

void DecoderSource::Stop() {
  // Set before the join, so that Connect, once its login returns, leaves without starting a
  // stream.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  int32_t login = 0;
  int32_t play = 0;
  {
    // Swapping in zeros makes a second call find nothing to close.
    std::lock_guard<std::mutex> lock(handleMutex_);
    std::swap(login, login_);
    std::swap(play, play_);
  }
  if (play > 0) {
    NetSdk_SetRealDataCallback(play, nullptr, 0);  // waits for a running call
    NetSdk_StopRealPlay(play);
  }
  if (login > 0) NetSdk_Logout(login);
}

void DecoderSource::Connect() {
  pthread_setname_np(pthread_self(), "nvd-connect");
  EnsureLibrary();
  int32_t error = 0;
  const int32_t login =
      NetSdk_Login(target_.address.c_str(), target_.port, target_.user.c_str(), target_.password.c_str(), nullptr, &error);
  if (login <= 0) {
    TAVIX_LOG_WARN("decoder: no signal from " + target_.Label() + ": login failed (" + std::to_string(error) + ")");
    state_ = State::NoSignal;
    return;
  }
  {
    // Stored before stop_ is checked, so Stop can log out even when Connect leaves early.
    std::lock_guard<std::mutex> lock(handleMutex_);
    login_ = login;
  }
  if (stop_) return;
  const int32_t play = NetSdk_StartRealPlay(login, target_.channel, 0, target_.stream ? 3 : 0);
  if (play <= 0) {
    TAVIX_LOG_WARN("decoder: no signal from " + target_.Label() + ": the stream did not start (" +
                   std::to_string(NetSdk_GetLastError()) + ")");
    state_ = State::NoSignal;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(handleMutex_);
    play_ = play;
  }
  NetSdk_SetRealDataCallback(play, &DecoderSource::OnData, reinterpret_cast<intptr_t>(this));
}

void DecoderSource::OnData(int32_t, int32_t dataType, const uint8_t* data, uint32_t length, intptr_t user) {
  if (dataType != NETSDK_DATA_VIDEO) return;
  reinterpret_cast<DecoderSource*>(user)->Decode(data, length);
}

void DecoderSource::Decode(const uint8_t* data, uint32_t length) {
  auto header = devproto::DecodeFrameHeader(data, length);
  if (!header || header->codec != static_cast<uint8_t>(devproto::FrameCodec::H264) ||
      header->payloadLength != length - devproto::kFrameHeaderSize) {
    return;
  }
  std::lock_guard<std::mutex> lock(decodeMutex_);
  // Opened at the first valid frame; a failed open leaves codec_ null, so the next frame tries
  // again.
  if (!codec_) {
    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!h264) return;
    codec_ = avcodec_alloc_context3(h264);
    codec_->thread_count = 1;
    if (avcodec_open2(codec_, h264, nullptr) < 0) {
      avcodec_free_context(&codec_);
      return;
    }
    packet_ = av_packet_alloc();
    decoded_ = av_frame_alloc();
    latest_ = av_frame_alloc();
  }
  packet_->data = const_cast<uint8_t*>(data + devproto::kFrameHeaderSize);
  packet_->size = static_cast<int>(header->payloadLength);
  if (avcodec_send_packet(codec_, packet_) < 0) return;
  // One packet may yield no picture or several. Moving the reference avoids a copy and leaves
  // decoded_ empty for the next round.
  while (avcodec_receive_frame(codec_, decoded_) == 0) {
    av_frame_unref(latest_);
    av_frame_move_ref(latest_, decoded_);
    ++frames_;
    lastMs_ = platform::MonotonicMs();
    state_ = State::Decoding;
  }
}

// Silence is worked out at each read and not stored, so the next picture ends it. With the last
// picture at 10,000 and a silence time of 5,000, 15,000 still gives the stored state and 15,001
// gives NoSignal.
DecoderSource::State DecoderSource::state(int64_t nowMs, int silenceMs) const {
  const State s = state_.load();
  if (s != State::NoSignal && nowMs - lastMs_.load() > silenceMs) return State::NoSignal;
  return s;
}

bool DecoderSource::Draw(uint8_t* rgb, int stride, int width, int height) {
  std::lock_guard<std::mutex> lock(decodeMutex_);
  if (!latest_ || !latest_->data[0] || width <= 0 || height <= 0) return false;
  // The context is reused until the picture's size or format or the area's size changes.
  scaler_ = sws_getCachedContext(scaler_, latest_->width, latest_->height, static_cast<AVPixelFormat>(latest_->format),
                                 width, height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!scaler_) return false;
  // Scaled into rows padded for the scaler, then copied into the area.
  const int row = (width * 3 + kRowPad - 1) / kRowPad * kRowPad;
  scratch_.assign(static_cast<size_t>(row) * (height + 1), 0);
  uint8_t* planes[4] = {scratch_.data(), nullptr, nullptr, nullptr};
  int strides[4] = {row, 0, 0, 0};
  sws_scale(scaler_, latest_->data, latest_->linesize, 0, latest_->height, planes, strides);
  for (int y = 0; y < height; ++y) {
    // Only the area's own bytes are written: 352 pixels copy 1,056 bytes of a 2,112-byte row,
    // leaving neighbouring panes untouched.
    std::memcpy(rgb + static_cast<ptrdiff_t>(y) * stride, scratch_.data() + static_cast<size_t>(y) * row,
                static_cast<size_t>(width) * 3);
  }
  return true;
}

}  // namespace tavix::devsim
