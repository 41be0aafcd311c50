/*
 * Draws a test picture into a YUV 4:2:0 buffer, encodes it with libx264 and wraps the packet as a
 * device stream frame. Create checks the options and opens the encoder; each Encode then draws,
 * sends, receives and wraps, in that order, on one reused picture. The background is kept between
 * calls and redrawn when the view changes, while the bar and the texts are painted on top each
 * time. The frame number and the key request carry over from call to call without a lock.
 */
#include "sim/devsim/SyntheticVideo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include "sdk/devproto/StreamFrame.h"
#include "sim/devsim/Glyphs.h"

namespace tavix::devsim {

namespace {

void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

}  // namespace

struct SyntheticVideo::Impl {
  SyntheticVideoOptions options;
  AVCodecContext* codec = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  uint32_t frameNumber = 0;
  // Starts true, so the first picture is requested as a key frame.
  bool keyRequested = true;

  // The libav free functions accept null pointers, so an Impl dropped halfway through Create
  // releases just what it had allocated.
  ~Impl() {
    av_packet_free(&packet);
    av_frame_free(&picture);
    avcodec_free_context(&codec);
  }

  // Paints 5 by 7 glyphs into the luma plane alone, each glyph dot as a block of scale by scale
  // pixels. Writes are clipped to the picture, so a text may run past an edge.
  void DrawText(int x0, int y0, int scale, const std::string& text) {
    uint8_t* y = picture->data[0];
    const int stride = picture->linesize[0];
    const int w = options.width, h = options.height;
    // Five glyph columns and a blank one: at scale 2 a character takes 12 pixels.
    const int cell = 6 * scale;
    // A dark box behind the text keeps it readable over the pattern.
    const int boxW = static_cast<int>(text.size()) * cell + 2 * scale;
    // Seven glyph rows and a margin of one scale unit above and below.
    const int boxH = 9 * scale;
    for (int yy = std::max(0, y0 - scale); yy < std::min(h, y0 - scale + boxH); ++yy) {
      for (int xx = std::max(0, x0 - scale); xx < std::min(w, x0 - scale + boxW); ++xx) y[yy * stride + xx] = 16;
    }
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t* rows = GlyphRows(text[i]);
      const int gx = x0 + static_cast<int>(i) * cell;
      for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) {
          // Bit 4 of a row is its leftmost column, bit 0 its rightmost.
          if ((rows[r] & (0x10 >> c)) == 0) continue;
          for (int dy = 0; dy < scale; ++dy) {
            const int py = y0 + r * scale + dy;
            if (py < 0 || py >= h) continue;
            for (int dx = 0; dx < scale; ++dx) {
              const int px = gx + c * scale + dx;
              if (px >= 0 && px < w) y[py * stride + px] = 235;
            }
          }
        }
      }
    }
  }

  // The scene behind the bar and the texts depends on the view alone: drawn when the view
  // changes, copied from here for the frames in between.
  struct Scene {
    bool drawn = false;
    PtzView view;
    std::vector<uint8_t> planes[3];
  } scene;
  std::vector<int64_t> columns;

  void DrawScene(const PtzView& view) {
    const int w = options.width, h = options.height;
    // The lower bound also keeps the divisions by zoom below from a zero divisor.
    const int zoom = std::clamp(view.zoom, 10, 1000);
    // The scene is laid out for the main-stream size, so both streams show the same view.
    const int sceneScale = 704 * 100 / w;  // scene units per output pixel, in percent
    uint8_t* yp = picture->data[0];
    uint8_t* up = picture->data[1];
    uint8_t* vp = picture->data[2];
    // The scene column of each pixel column, worked out once rather than per pixel.
    columns.resize(static_cast<size_t>(w));
    // At zoom 100 and pan 0, pixel 100 of a 704-wide picture (sceneScale 100) and pixel 50 of a
    // 352-wide one (sceneScale 200) both land on scene column 100. A zoom of 200 halves the step,
    // so the pattern looks twice as large.
    for (int x = 0; x < w; ++x) columns[x] = static_cast<int64_t>(x) * sceneScale / zoom + view.pan;
    for (int y = 0; y < h; ++y) {
      const int64_t sy = static_cast<int64_t>(y) * sceneScale / zoom + view.tilt;
      uint8_t* row = yp + y * picture->linesize[0];
      for (int x = 0; x < w; ++x) {
        const int64_t sx = columns[x];
        // Squares are 64 scene units wide. The shift rounds downwards, unlike a division, so the
        // pattern runs on evenly through negative pan and tilt.
        const bool check = (((sx >> 6) + (sy >> 6)) & 1) != 0;
        // Light squares span 170 to 201 and dark ones 60 to 123, so the two never meet and both
        // fit a byte.
        row[x] = static_cast<uint8_t>(check ? 170 + ((sx + sy) & 31) : 60 + (sx & 63));
      }
    }
    for (int y = 0; y < h / 2; ++y) {
      const int64_t sy = static_cast<int64_t>(2 * y) * sceneScale / zoom + view.tilt;
      // Without the channel term the value lies between 96 and 159. Each channel shifts the tint
      // by 7, and sums above 255 wrap in the cast.
      const auto v = static_cast<uint8_t>(128 + ((sy >> 3) & 63) - 32 + options.channel * 7);
      uint8_t* urow = up + y * picture->linesize[1];
      for (int x = 0; x < w / 2; ++x) urow[x] = static_cast<uint8_t>(128 + ((columns[2 * x] >> 3) & 63) - 32);
      std::memset(vp + y * picture->linesize[2], v, static_cast<size_t>(w / 2));
    }
  }

  // Copies the picture's planes into the scene (toScene) or the scene into the picture.
  void CopyScene(bool toScene) {
    for (int p = 0; p < 3; ++p) {
      const size_t rowBytes = static_cast<size_t>(p == 0 ? options.width : options.width / 2);
      const int rows = p == 0 ? options.height : options.height / 2;
      std::vector<uint8_t>& plane = scene.planes[p];
      plane.resize(rowBytes * static_cast<size_t>(rows));
      // The kept planes are packed, while the picture's lines may have padding after them, so rows
      // are copied one by one.
      for (int y = 0; y < rows; ++y) {
        uint8_t* line = picture->data[p] + y * picture->linesize[p];
        uint8_t* kept = plane.data() + static_cast<size_t>(y) * rowBytes;
        if (toScene) {
          std::memcpy(kept, line, rowBytes);
        } else {
          std::memcpy(line, kept, rowBytes);
        }
      }
    }
  }

  void Draw(int64_t timeMs, const PtzView& view) {
    const int w = options.width, h = options.height;
    const int64_t tick = timeMs / 40;
    uint8_t* yp = picture->data[0];
    // With an unchanged view the copy also wipes the bar and the texts of the frame before.
    if (scene.drawn && scene.view == view) {
      CopyScene(false);
    } else {
      DrawScene(view);
      // The scene has to be saved before the bar and the texts go on, or they would stay in the
      // background of later frames.
      CopyScene(true);
      scene.drawn = true;
      scene.view = view;
    }
    // A bar that moves with the clock, so consecutive frames differ.
    const int barX = static_cast<int>(tick % std::max(1, w - 16));
    for (int y = h / 2; y < std::min(h, h / 2 + h / 8); ++y) {
      for (int x = barX; x < std::min(w, barX + 16); ++x) yp[y * picture->linesize[0] + x] = 250;
    }
    // Texts grow with the picture: scale 1 up to a width of 703, scale 2 from 704.
    const int scale = std::max(1, w / 352);
    char line[96];
    std::snprintf(line, sizeof line, "CH%02d %s", options.channel + 1, options.streamType == 0 ? "MAIN" : "SUB");
    DrawText(8 * scale, 8 * scale, scale, options.deviceName.substr(0, 40));
    DrawText(8 * scale, 20 * scale, scale, line);
    const time_t secs = static_cast<time_t>(timeMs / 1000);
    struct tm local {};
    // The reentrant form fills our own struct, so instances on other threads don't overwrite each
    // other's time.
    localtime_r(&secs, &local);
    std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(timeMs % 1000));
    DrawText(8 * scale, h - 16 * scale, scale, line);
  }
};

std::unique_ptr<SyntheticVideo> SyntheticVideo::Create(const SyntheticVideoOptions& in, std::string* error) {
  // Defaults go into this copy, which becomes the instance's options, so width() and height()
  // report the real size and not 0.
  SyntheticVideoOptions o = in;
  if (o.width == 0) o.width = o.streamType == 0 ? 704 : 352;
  if (o.height == 0) o.height = o.streamType == 0 ? 576 : 288;
  // Sizes must be even because the chroma planes have half the width and half the height.
  if (o.width < 16 || o.height < 16 || o.width > 4096 || o.height > 4096 || o.width % 2 != 0 || o.height % 2 != 0) {
    SetError(error, "picture size out of range");
    return nullptr;
  }
  // The limits on channel and fps also let Encode cast both to the header's byte fields without
  // loss.
  if (o.fps < 1 || o.fps > 60 || o.gop < 1 || o.gop > 600 || o.channel < 0 || o.channel > 255 || o.streamType > 2 ||
      o.bitRateKbps < 0) {
    SetError(error, "frame rate, GOP, channel or stream type out of range");
    return nullptr;
  }
  static std::once_flag quiet;
  // The encoder's per-stream statistics are no news for a simulator: keep its warnings only.
  std::call_once(quiet, [] {
    // The log level belongs to the whole process, so a quieter level set elsewhere is left alone.
    if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);
  });
  const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
  if (encoder == nullptr) {
    SetError(error, "the libx264 encoder is not available");
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->options = o;
  impl->codec = avcodec_alloc_context3(encoder);
  impl->picture = av_frame_alloc();
  impl->packet = av_packet_alloc();
  if (impl->codec == nullptr || impl->picture == nullptr || impl->packet == nullptr) {
    SetError(error, "out of memory");
    return nullptr;
  }
  AVCodecContext* c = impl->codec;
  c->width = o.width;
  c->height = o.height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // One pts unit is one frame, which fits Encode using the frame number as pts.
  c->time_base = AVRational{1, o.fps};
  c->framerate = AVRational{o.fps, 1};
  c->gop_size = o.gop;
  // No B-frames, a single thread and the zerolatency tune let each picture come back as a packet
  // at once. Encode relies on this, as it asks for one packet right after sending.
  c->max_b_frames = 0;
  c->thread_count = 1;
  // Without a given rate, 1 kbit/s for each 256 pixels: 704x576 gets 1584 kbit/s and 352x288 gets
  // 396. The cast comes before the multiplication so that a high rate doesn't overflow an int.
  c->bit_rate = static_cast<int64_t>(o.bitRateKbps > 0 ? o.bitRateKbps : (o.width * o.height) / 256) * 1000;
  av_opt_set(c->priv_data, "preset", "ultrafast", 0);
  av_opt_set(c->priv_data, "tune", "zerolatency", 0);
  av_opt_set(c->priv_data, "forced-idr", "1", 0);
  // Parameter sets before every IDR picture; no scene-cut key frames between GOPs.
  av_opt_set(c->priv_data, "x264-params", "repeat-headers=1:scenecut=0:keyint-min=1", 0);
  // The options above count only if set before the encoder opens.
  if (avcodec_open2(c, encoder, nullptr) < 0) {
    SetError(error, "the H.264 encoder did not open");
    return nullptr;
  }
  // av_frame_get_buffer works out the planes from these three fields, so they must be set first.
  impl->picture->format = c->pix_fmt;
  impl->picture->width = c->width;
  impl->picture->height = c->height;
  if (av_frame_get_buffer(impl->picture, 0) < 0) {
    SetError(error, "out of memory for the picture");
    return nullptr;
  }
  return std::unique_ptr<SyntheticVideo>(new SyntheticVideo(std::move(impl)));
}

SyntheticVideo::SyntheticVideo(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
SyntheticVideo::~SyntheticVideo() = default;

// Several requests before the next Encode give a single key frame.
void SyntheticVideo::RequestKeyFrame() { impl_->keyRequested = true; }
int SyntheticVideo::width() const { return impl_->options.width; }
int SyntheticVideo::height() const { return impl_->options.height; }
int SyntheticVideo::fps() const { return impl_->options.fps; }
int SyntheticVideo::gop() const { return impl_->options.gop; }
const SyntheticVideoOptions& SyntheticVideo::options() const { return impl_->options; }

bool SyntheticVideo::Encode(int64_t deviceTimeMs, const PtzView& view, SyntheticFrame* frame, std::string* error) {
  if (frame == nullptr) {
    SetError(error, "no frame to fill");
    return false;
  }
  Impl& s = *impl_;
  // The encoder may still hold a reference to the last picture. In that case this call gives the
  // frame a buffer of its own, so drawing doesn't change what the encoder reads.
  if (av_frame_make_writable(s.picture) < 0) {
    SetError(error, "picture buffer not writable");
    return false;
  }
  s.Draw(deviceTimeMs, view);
  s.picture->pts = s.frameNumber;
  // NONE leaves the choice to the encoder, which places key frames by the GOP length.
  s.picture->pict_type = s.keyRequested ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  s.keyRequested = false;
  if (avcodec_send_frame(s.codec, s.picture) < 0) {
    SetError(error, "the encoder refused the picture");
    return false;
  }
  const int got = avcodec_receive_packet(s.codec, s.packet);
  if (got < 0) {
    SetError(error, "the encoder gave no frame");
    return false;
  }
  // The packet decides the frame type, not the request, since key frames also come by GOP length.
  const bool key = (s.packet->flags & AV_PKT_FLAG_KEY) != 0;
  devproto::FrameHeader header;
  header.type = static_cast<uint8_t>(key ? devproto::FrameType::VideoKey : devproto::FrameType::VideoDelta);
  header.codec = static_cast<uint8_t>(devproto::FrameCodec::H264);
  header.streamType = s.options.streamType;
  header.channel = static_cast<uint8_t>(s.options.channel);
  header.width = static_cast<uint16_t>(s.options.width);
  header.height = static_cast<uint16_t>(s.options.height);
  header.timestampMs = deviceTimeMs;
  header.frameNumber = s.frameNumber;
  header.fps = static_cast<uint8_t>(s.options.fps);
  auto bytes = devproto::EncodeFrame(header, s.packet->data, static_cast<size_t>(s.packet->size));
  // Released before the result is checked, so the failure path leaves no packet data behind.
  av_packet_unref(s.packet);
  if (!bytes.ok()) {
    SetError(error, bytes.what());
    return false;
  }
  frame->bytes = std::move(bytes.value());
  frame->key = key;
  frame->timestampMs = deviceTimeMs;
  frame->frameNumber = s.frameNumber;
  ++s.frameNumber;
  return true;
}

}  // namespace tavix::devsim
