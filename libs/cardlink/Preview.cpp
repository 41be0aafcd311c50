// The PC preview: per decode channel a slot with a surface of the picture's size in the
// first format that can be made, drawn into a rectangle (704 x 576 units) of a window.
// Windows are play-library surface handles; the picture of a window is composed here and
// handed to the window's surface.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "libs/cardlink/CardLinkTest.h"
#include "libs/cardlink/internal/Library.h"
#include "libs/cardlink/internal/Picture.h"
#include "sdk/playsdk/VideoSurface.h"

namespace tavix::cardlink {

namespace {

// The composed picture of one window, four bytes per pixel and no row padding. Slots that share a
// window draw into the same canvas, so it keeps what the others drew.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;
};

std::mutex g_windowMutex;  // the maps below
// Areas set through CardLinkTest_SetWindowArea; they take precedence over the size the play
// library reports.
std::map<intptr_t, ClientArea> g_areas;
std::map<intptr_t, Canvas> g_canvases;
std::map<int, std::pair<int, int>> g_pcSizes;  // handle -> size asked of the DSP
std::deque<std::string> g_debug;

// A bit mask, unlike the three counters below: bit n refuses the format whose enum value is n.
// Each counter holds how many more times its fault will strike.
std::atomic<int> g_refusedFormats{0};
std::atomic<int> g_createEnds{0};
std::atomic<int> g_lost{0};
std::atomic<int> g_modeChange{0};

// Takes one from the counter if any is left and never goes below zero, even with several threads.
// A failed exchange reloads v, so the loop tests the fresh value.
bool Consume(std::atomic<int>& counter) {
  int v = counter.load();
  while (v > 0) {
    if (counter.compare_exchange_weak(v, v - 1)) return true;
  }
  return false;
}

// 1 gives 16, 16 stays 16 and 17 gives 32.
int RoundUp16(int v) { return (v + 15) / 16 * 16; }

// For 704 x 576, Yv12 has pitch 704 and 608256 bytes; the packed formats have pitch 1408 and
// 811008 bytes.
size_t SurfaceBytes(SurfaceFormat f, int w, int h, int* pitch) {
  if (f == SurfaceFormat::Yv12) {
    *pitch = w;
    return static_cast<size_t>(w) * static_cast<size_t>(h) * 3 / 2;
  }
  *pitch = w * 2;
  return static_cast<size_t>(w) * 2 * static_cast<size_t>(h);
}

// Reads a surface back as planar 4:2:0, U before V, by its own format.
void SurfaceToPlanar(const DisplaySurface& s, uint8_t* out) {
  const int w = s.width, h = s.height;
  uint8_t* y = out;
  uint8_t* u = out + static_cast<size_t>(w) * static_cast<size_t>(h);
  uint8_t* v = u + static_cast<size_t>(w / 2) * static_cast<size_t>(h / 2);
  if (s.format == SurfaceFormat::Yv12) {
    const uint8_t* sy = s.memory.data();
    // Yv12 stores V ahead of U, so the source order is the reverse of the output order.
    const uint8_t* sv = sy + static_cast<size_t>(s.pitch) * static_cast<size_t>(h);
    const uint8_t* su = sv + static_cast<size_t>(s.pitch / 2) * static_cast<size_t>(h / 2);
    for (int r = 0; r < h; ++r) std::memcpy(y + static_cast<size_t>(r) * w, sy + static_cast<size_t>(r) * s.pitch, static_cast<size_t>(w));
    for (int r = 0; r < h / 2; ++r) {
      std::memcpy(u + static_cast<size_t>(r) * (w / 2), su + static_cast<size_t>(r) * (s.pitch / 2), static_cast<size_t>(w / 2));
      std::memcpy(v + static_cast<size_t>(r) * (w / 2), sv + static_cast<size_t>(r) * (s.pitch / 2), static_cast<size_t>(w / 2));
    }
    return;
  }
  PackedToPlanar(s.format == SurfaceFormat::Uyvy ? Packed422::Uyvy : Packed422::Yuyv, s.memory.data(), s.pitch, w, h,
                 y, u, v);
}

// Tries Uyvy, Yuy2 and Yv12 in that order and keeps the first that is allowed and can be
// allocated. made is cleared first, so a failed attempt leaves the surface marked unusable. A new
// surface starts zeroed, without the former picture.
bool MakeSurface(DisplaySurface& s, int w, int h) {
  s.made = false;
  for (SurfaceFormat f : {SurfaceFormat::Uyvy, SurfaceFormat::Yuy2, SurfaceFormat::Yv12}) {
    // This fault ends the whole attempt, while a refused format or a failed allocation only moves
    // on to the next one.
    if (Consume(g_createEnds)) return false;
    if (SurfaceFormatRefused(f)) continue;
    int pitch = 0;
    const size_t bytes = SurfaceBytes(f, w, h, &pitch);
    try {
      s.memory.assign(bytes, 0);
    } catch (...) {
      continue;
    }
    s.format = f;
    s.width = w;
    s.height = h;
    s.pitch = pitch;
    s.made = true;
    return true;
  }
  return false;
}

// Locks the surface: false when it was lost (it is restored; nothing is drawn this time).
bool LockSurface(DisplaySurface& s) {
  if (!Consume(g_lost)) return true;
  // A mode change is looked at only when a loss has just been consumed, so g_modeChange has no
  // effect while g_lost is 0.
  if (Consume(g_modeChange)) {
    // The display mode changed: the surface is made anew.
    const int w = s.width, h = s.height;
    s.made = false;
    // The result can be ignored: if this fails, made stays false and the next Present tries again.
    MakeSurface(s, w, h);
  }
  return false;
}

}  // namespace

bool SurfaceFormatRefused(SurfaceFormat format) {
  return (g_refusedFormats.load() >> static_cast<int>(format)) & 1;
}

// Takes g_windowMutex, which is not recursive, so it must not be called with that lock held. The
// oldest line goes once there are more than 64.
void DebugLine(const char* text) {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  g_debug.emplace_back(text);
  if (g_debug.size() > 64) g_debug.pop_front();
}

// Returns false for window 0 or when the play library does not know the surface. It takes
// g_windowMutex itself; callers may hold a slot's mutex but not that one. The lock is released
// before the play library is asked.
bool WindowClientArea(intptr_t window, ClientArea* area) {
  if (window == 0) return false;
  {
    std::lock_guard<std::mutex> lock(g_windowMutex);
    auto it = g_areas.find(window);
    if (it != g_areas.end()) {
      *area = it->second;
      return true;
    }
  }
  // A play-library surface: its client area is the size it shows pictures at.
  int w = 0, h = 0;
  if (!playsdk::GetSurfaceSize(window, &w, &h)) return false;
  *area = ClientArea{0, 0, w, h, w > 0 && h > 0};
  return true;
}

void PreviewSlot::ClearPicture() {
  width = height = 0;
  picture.clear();
}

// Brings one decoded picture into the slot's surface and from there to the window. The picture is
// dropped without an error when there is no visible window, no surface can be made or the surface
// was lost. The slot's mutex is not taken here, so guarding the slot is up to the caller.
void PreviewSlot::Present(const PicturePlanes& pic) {
  if (!surface || pic.width < 2 || pic.height < 2) return;
  ClientArea area;
  if (!WindowClientArea(surface->window, &area) || !area.visible) return;
  // Only a note is made here, because asking the DSP for a new size is done outside the slot's
  // lock; ApplyScreenSize clears the flag.
  if (area.width != areaWidth || area.height != areaHeight) resizePending = true;
  DisplaySurface& s = *surface;
  // Chroma planes have half the size in both directions, so odd sizes are cut down to even ones:
  // 353 becomes 352.
  const int w = pic.width & ~1, h = pic.height & ~1;
  // A surface fits one picture size only; a change of size forces a new one, and the format is
  // chosen afresh.
  if (s.made && (s.width != w || s.height != h)) s.made = false;
  if (!s.made && !MakeSurface(s, w, h)) return;
  if (!LockSurface(s)) return;
  // Convert the picture into the surface's format.
  if (s.format == SurfaceFormat::Yv12) {
    uint8_t* sy = s.memory.data();
    uint8_t* sv = sy + static_cast<size_t>(s.pitch) * static_cast<size_t>(h);
    uint8_t* su = sv + static_cast<size_t>(s.pitch / 2) * static_cast<size_t>(h / 2);
    // Copied row by row, since the picture's stride may be larger than its width.
    for (int r = 0; r < h; ++r) std::memcpy(sy + static_cast<size_t>(r) * s.pitch, pic.y + static_cast<size_t>(r) * pic.lumaStride, static_cast<size_t>(w));
    for (int r = 0; r < h / 2; ++r) {
      std::memcpy(su + static_cast<size_t>(r) * (s.pitch / 2), pic.u + static_cast<size_t>(r) * pic.chromaStride, static_cast<size_t>(w / 2));
      std::memcpy(sv + static_cast<size_t>(r) * (s.pitch / 2), pic.v + static_cast<size_t>(r) * pic.chromaStride, static_cast<size_t>(w / 2));
    }
  } else {
    // Planes with strides into a tight copy first.
    std::vector<uint8_t> planar(static_cast<size_t>(w) * static_cast<size_t>(h) * 3 / 2);
    uint8_t* y = planar.data();
    uint8_t* u = y + static_cast<size_t>(w) * static_cast<size_t>(h);
    uint8_t* v = u + static_cast<size_t>(w / 2) * static_cast<size_t>(h / 2);
    for (int r = 0; r < h; ++r) std::memcpy(y + static_cast<size_t>(r) * w, pic.y + static_cast<size_t>(r) * pic.lumaStride, static_cast<size_t>(w));
    for (int r = 0; r < h / 2; ++r) {
      std::memcpy(u + static_cast<size_t>(r) * (w / 2), pic.u + static_cast<size_t>(r) * pic.chromaStride, static_cast<size_t>(w / 2));
      std::memcpy(v + static_cast<size_t>(r) * (w / 2), pic.v + static_cast<size_t>(r) * pic.chromaStride, static_cast<size_t>(w / 2));
    }
    PlanarToPacked(s.format == SurfaceFormat::Uyvy ? Packed422::Uyvy : Packed422::Yuyv, y, u, v, w, h, s.memory.data(),
                   s.pitch);
  }
  // Set only once the surface holds the picture, so a dropped picture leaves the former size in
  // place.
  width = w;
  height = h;
  PresentSurface(*this);
}

// Draws the surface's present content into the slot's rectangle on the window's canvas and hands a
// copy of the whole canvas to the play library. slot.surface must not be null.
void PresentSurface(PreviewSlot& slot) {
  const DisplaySurface& s = *slot.surface;
  ClientArea area;
  if (!WindowClientArea(s.window, &area)) return;
  // A rectangle of zeros is how a disabled slot is marked, so it is skipped quietly; other empty
  // rectangles leave a debug line below.
  if (slot.left < 1 && slot.top < 1 && slot.right < 1 && slot.bottom < 1) return;
  // Scales from the 704 x 576 units to window pixels: in a window 1000 wide, left 352 gives 500
  // and right 704 gives 1000.
  const int dl = slot.left * area.width / QBX_SPACE_WIDTH;
  const int dt = slot.top * area.height / QBX_SPACE_HEIGHT;
  const int dr = slot.right * area.width / QBX_SPACE_WIDTH;
  const int db = slot.bottom * area.height / QBX_SPACE_HEIGHT;
  if (dr <= dl || db <= dt) {
    char line[128];
    std::snprintf(line, sizeof line, "GetPresentArea2:dstRect(%d,%d,%d,%d)", dl, dt, dr, db);
    DebugLine(line);
    return;
  }
  std::vector<uint8_t> planar(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3 / 2);
  SurfaceToPlanar(s, planar.data());
  std::vector<uint8_t> bgr(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 3);
  const uint8_t* y = planar.data();
  const uint8_t* u = y + static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
  const uint8_t* v = u + static_cast<size_t>(s.width / 2) * static_cast<size_t>(s.height / 2);
  PlanarToBgr(y, u, v, s.width, s.height, bgr.data());
  auto frame = std::make_shared<playsdk::VideoFrame>();
  {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  Canvas& c = g_canvases[s.window];
  // A changed window size clears the whole canvas, so the other slots of the window stay blank
  // until they draw again.
  if (c.width != area.width || c.height != area.height) {
    c.width = area.width;
    c.height = area.height;
    c.bgra.assign(static_cast<size_t>(area.width) * static_cast<size_t>(area.height) * 4, 0);
  }
  // Stretch to the destination, nearest sample, clipped to the client area.
  for (int r = std::max(dt, 0); r < std::min(db, c.height); ++r) {
    // Measured from the unclipped edge, so a rectangle that sticks out of the window is cut off
    // and not squeezed. With 576 source rows on 288 window rows, the tenth row below dt reads
    // source row 20.
    const int sr = (r - dt) * s.height / (db - dt);
    for (int col = std::max(dl, 0); col < std::min(dr, c.width); ++col) {
      const int sc = (col - dl) * s.width / (dr - dl);
      const uint8_t* px = bgr.data() + (static_cast<size_t>(sr) * s.width + sc) * 3;
      uint8_t* d = c.bgra.data() + (static_cast<size_t>(r) * c.width + col) * 4;
      d[0] = px[0];
      d[1] = px[1];
      d[2] = px[2];
      d[3] = 255;
    }
  }
  frame->width = c.width;
  frame->height = c.height;
  frame->stride = c.width * 4;
  // The frame gets its own copy, because other slots may change the canvas as soon as the lock is
  // released.
  frame->pixels = c.bgra;
  }
  playsdk::PushPicture(s.window, std::move(frame));
}

// PC-screen size of a slot's rectangle in its window; asked of the DSP outside the slot's
// lock.
void ApplyScreenSize(PreviewSlot& slot) {
  int dsp = 0, channel = 0, w = 0, h = 0;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    ClientArea area;
    if (!slot.channel || slot.window == 0 || !WindowClientArea(slot.window, &area)) return;
    // Rounded up to a multiple of 16: a rectangle 352 units wide in a window 1000 wide gives 500,
    // then 512.
    w = RoundUp16((slot.right - slot.left) * area.width / QBX_SPACE_WIDTH);
    h = RoundUp16((slot.bottom - slot.top) * area.height / QBX_SPACE_HEIGHT);
    dsp = slot.channel->DspNumber();
    channel = slot.channel->ChannelNumber();
    // Remembered so that Present can notice when the window's size has changed since this request.
    slot.areaWidth = area.width;
    slot.areaHeight = area.height;
    slot.resizePending = false;
  }
  QbxPlaySetPcScreenSize(dsp, channel, w, h);
  std::lock_guard<std::mutex> lock(g_windowMutex);
  // Handles count from 1 and slot indexes from 0.
  g_pcSizes[slot.index + 1] = {w, h};
}

namespace {

// Finds or creates the shared display of a window. References are counted in Attach, not here. The
// library's table is used without a lock of its own, so callers run inside LockA or LockAB.
std::shared_ptr<CDisplay> DisplayFor(intptr_t window) {
  Library& g = Lib();
  auto it = g.displays.find(window);
  if (it != g.displays.end()) return it->second;
  auto d = std::make_shared<CDisplay>();
  d->window = window;
  d->open = true;
  g.displays[window] = d;
  return d;
}

void Attach(PreviewSlot& slot, const std::shared_ptr<CDisplay>& display) {
  std::lock_guard<std::mutex> lock(slot.mutex);
  // The reference is counted only when the slot gets its surface, so attaching again does not
  // count twice, and Detach takes off exactly one.
  if (!slot.surface) {
    slot.surface = std::make_unique<DisplaySurface>();
    ++display->refs;
  }
  slot.surface->window = display->window;
  slot.window = display->window;
}

void Detach(PreviewSlot& slot) {
  std::lock_guard<std::mutex> lock(slot.mutex);
  if (!slot.surface) return;
  Library& g = Lib();
  auto it = g.displays.find(slot.surface->window);
  // The display goes with the last slot that used it.
  if (it != g.displays.end() && --it->second->refs <= 0) g.displays.erase(it);
  slot.surface.reset();
  slot.window = 0;
}

// Checks the one-based handle before it is used as an index; null means there is no such channel.
PreviewSlot* SlotByHandle(int handle) {
  if (!ChannelByHandle(handle)) return nullptr;
  return Lib().slots[static_cast<size_t>(handle - 1)].get();
}

// 0 means the slot is not attached to a window.
intptr_t SlotWindow(PreviewSlot& slot) {
  std::lock_guard<std::mutex> lock(slot.mutex);
  return slot.window;
}

void SetRect(PreviewSlot& slot, int l, int t, int r, int b) {
  std::lock_guard<std::mutex> lock(slot.mutex);
  slot.left = l;
  slot.top = t;
  slot.right = r;
  slot.bottom = b;
}

}  // namespace

}  // namespace tavix::cardlink

using namespace tavix::cardlink;

extern "C" {

// Spreads the decode channels over one window in a square grid, row by row.
int JQ_InitDirectDraw(JQ_Window window, int) {
  return LockA([&]() -> int {
    if (window == 0) return JQ_ERR_ARGUMENT;
    Library& g = Lib();
    const size_t count = g.decode.size();
    for (size_t i = 0; i < count; ++i) {
      // Checked for every slot before anything is changed, so a refusal leaves all of them as they
      // were.
      if (SlotWindow(*g.slots[i]) != 0) return JQ_ERR_REFUSED;
    }
    auto display = DisplayFor(window);
    // Finds the smallest grid side whose square holds all channels. Five channels give a side of 3
    // and cells of 234 x 192 units, and the fifth lands in column 1, row 1, at 234 to 468 across
    // and 192 to 384 down.
    int a = 1;
    while (static_cast<size_t>(a) * static_cast<size_t>(a) < count) ++a;
    const int cw = QBX_SPACE_WIDTH / a, ch = QBX_SPACE_HEIGHT / a;
    for (size_t i = 0; i < count; ++i) {
      PreviewSlot& slot = *g.slots[i];
      const int col = static_cast<int>(i) % a, row = static_cast<int>(i) / a;
      SetRect(slot, col * cw, row * ch, col * cw + cw, row * ch + ch);
      Attach(slot, display);
      ApplyScreenSize(slot);
    }
    return JQ_OK;
  });
}

// Attaches every channel of one DSP to the window. The first gets the full area, and the rest get
// empty rectangles and stay hidden until JQ_SetDisplayPara or JQ_SetDisplayPara2 places them.
int JQ_InitDirectDraw2(JQ_Window window, int dspIndex, int) {
  return LockA([&]() -> int {
    if (window == 0) return JQ_ERR_ARGUMENT;
    Library& g = Lib();
    std::vector<PreviewSlot*> mine;
    for (size_t i = 0; i < g.decode.size(); ++i) {
      // dspIndex counts from 0, DspNumber from 1.
      if (g.decode[i]->DspNumber() == dspIndex + 1) mine.push_back(g.slots[i].get());
    }
    if (mine.empty()) return JQ_ERR_NO_DSP;
    for (PreviewSlot* s : mine) {
      if (SlotWindow(*s) != 0) return JQ_ERR_REFUSED;
    }
    auto display = DisplayFor(window);
    for (size_t k = 0; k < mine.size(); ++k) {
      if (k == 0) SetRect(*mine[k], 0, 0, QBX_SPACE_WIDTH, QBX_SPACE_HEIGHT);
      else SetRect(*mine[k], 0, 0, 0, 0);
      Attach(*mine[k], display);
      ApplyScreenSize(*mine[k]);
    }
    return JQ_OK;
  });
}

// Attaches a single channel and leaves its rectangle as it is. Repeating the call with the same
// window succeeds and changes nothing; another window is refused until the slot is released.
int JQ_InitDirectDraw3(JQ_Window window, int handle, int) {
  return LockAB([&]() -> int {
    PreviewSlot* slot = SlotByHandle(handle);
    if (!slot || window == 0) return JQ_ERR_ARGUMENT;
    const intptr_t current = SlotWindow(*slot);
    if (current == window) return JQ_OK;
    if (current != 0) return JQ_ERR_REFUSED;
    Attach(*slot, DisplayFor(window));
    return JQ_OK;
  });
}

int JQ_ReleaseDirectDraw(void) {
  return LockA([]() -> int {
    for (auto& s : Lib().slots) {
      if (s) Detach(*s);
    }
    return JQ_OK;
  });
}

// Takes the rectangle in 704 x 576 units, where JQ_SetDisplayPara takes window pixels. Disabling
// empties the rectangle but keeps the slot attached.
int JQ_SetDisplayPara2(int handle, const JqDisplayPara* para) {
  return LockAB([&]() -> int {
    PreviewSlot* slot = SlotByHandle(handle);
    if (!slot || !para) return JQ_ERR_ARGUMENT;
    if (SlotWindow(*slot) == 0) return JQ_ERR_NO_DSP;
    if (!para->enable) {
      SetRect(*slot, 0, 0, 0, 0);
    } else {
      const int l = para->x, t = para->y, r = para->x + para->width, b = para->y + para->height;
      // A negative width or height shows up as r < l or b < t. The position itself is not limited;
      // parts outside the window are clipped when drawing.
      if (r < l || b < t || para->width > QBX_SPACE_WIDTH || para->height > QBX_SPACE_HEIGHT) return JQ_ERR_ARGUMENT;
      SetRect(*slot, l, t, r, b);
    }
    ApplyScreenSize(*slot);
    return JQ_OK;
  });
}

namespace {

int GetPara(PreviewSlot* slot, JqDisplayPara* para) {
    if (!slot || !para) return JQ_ERR_ARGUMENT;
    // The slot's mutex is taken here, so callers must not hold it.
    std::lock_guard<std::mutex> lock(slot->mutex);
    ClientArea a;
    if (slot->window == 0 || !WindowClientArea(slot->window, &a)) return JQ_ERR_NO_DSP;
    para->x = slot->left * a.width / QBX_SPACE_WIDTH + a.x;
    para->y = slot->top * a.height / QBX_SPACE_HEIGHT + a.y;
    // Scales both edges and subtracts, so neighbouring rectangles meet without a gap. In a window
    // 1000 wide, left 235 and right 470 give 667 - 333 = 334, where scaling the width of 235 alone
    // would give 333.
    para->width = a.width * slot->right / QBX_SPACE_WIDTH - slot->left * a.width / QBX_SPACE_WIDTH;
    para->height = a.height * slot->bottom / QBX_SPACE_HEIGHT - slot->top * a.height / QBX_SPACE_HEIGHT;
    return JQ_OK;
}

}  // namespace

int JQ_GetDisplayPara(int handle, JqDisplayPara* para) {
  return LockAB([&]() -> int { return GetPara(SlotByHandle(handle), para); });
}

// Takes window pixels and converts them back to units, the inverse of GetPara apart from rounding.
int JQ_SetDisplayPara(int handle, const JqDisplayPara* para) {
  return LockAB([&]() -> int {
    PreviewSlot* slot = SlotByHandle(handle);
    if (!slot || !para) return JQ_ERR_ARGUMENT;
    ClientArea a;
    const intptr_t window = SlotWindow(*slot);
    if (window == 0 || !WindowClientArea(window, &a)) return JQ_ERR_NO_DSP;
    if (!para->enable) {
      SetRect(*slot, 0, 0, 0, 0);
      ApplyScreenSize(*slot);
      return JQ_OK;
    }
    // Both sizes are divisors below.
    if (a.width <= 0 || a.height <= 0) return JQ_ERR_ARGUMENT;
    JqDisplayPara current{};
    GetPara(slot, &current);
    int cl, ct, cr, cb;
    {
      std::lock_guard<std::mutex> lock(slot->mutex);
      cl = slot->left;
      ct = slot->top;
      cr = slot->right;
      cb = slot->bottom;
    }
    const int l = (para->x - a.x) * QBX_SPACE_WIDTH / a.width;
    const int t = (para->y - a.y) * QBX_SPACE_HEIGHT / a.height;
    // An unchanged pixel width keeps the width in units, so moving a picture does not shrink it.
    // In a window 1000 wide, 235 units are reported as 333 pixels, and converting 333 back would
    // give only 234. The height is treated the same way.
    const int r = para->width == current.width ? cr + l - cl
                                               : (para->x + para->width - a.x) * QBX_SPACE_WIDTH / a.width;
    const int b = para->height == current.height ? cb + t - ct
                                                 : (para->y + para->height - a.y) * QBX_SPACE_HEIGHT / a.height;
    if (r < l || b < t || r - l > QBX_SPACE_WIDTH || b - t > QBX_SPACE_HEIGHT) return JQ_ERR_ARGUMENT;
    SetRect(*slot, l, t, r, b);
    ApplyScreenSize(*slot);
    return JQ_OK;
  });
}

// Reports the size of the surface, which is the picture's size rounded down to even numbers. A
// lost surface gives JQ_ERR_NO_SURFACE for this call.
int JQ_GetPictureSize(int handle, int* width, int* height) {
  return LockB([&]() -> int {
    PreviewSlot* slot = SlotByHandle(handle);
    if (!slot) return JQ_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lock(slot->mutex);
    if (!slot->surface) return JQ_ERR_NO_SURFACE;
    if (!width || !height || !slot->surface->made) return JQ_ERR_ARGUMENT;
    if (!LockSurface(*slot->surface)) return JQ_ERR_NO_SURFACE;
    *width = slot->surface->width;
    *height = slot->surface->height;
    return JQ_OK;
  });
}

// Whatever the surface's format, the buffer receives the luma plane, then U, then V, without row
// padding.
int JQ_GetYV12Image(int handle, uint8_t* buffer, int size) {
  return LockAB([&]() -> int {
    PreviewSlot* slot = SlotByHandle(handle);
    if (!slot) return JQ_ERR_ARGUMENT;
    std::lock_guard<std::mutex> lock(slot->mutex);
    if (!slot->surface) return JQ_ERR_NO_SURFACE;
    DisplaySurface& s = *slot->surface;
    if (!buffer || !s.made) return JQ_ERR_ARGUMENT;
    if (!LockSurface(s)) return JQ_ERR_NO_SURFACE;
    // Compared in 64 bits so that the product cannot overflow; 704 x 576 needs 608256 bytes.
    // Nothing is written when the buffer is too small.
    if (static_cast<int64_t>(size) < static_cast<int64_t>(s.width) * s.height * 3 / 2) return JQ_ERR_ARGUMENT;
    SurfaceToPlanar(s, buffer);
    return JQ_OK;
  });
}

int JQ_ConvertToBmpFile(const uint8_t* picture, int size, int width, int height, const char* path, int) {
  return NoLock([&]() -> int {
    if (!path || !*path || size <= 0) return JQ_ERR_ARGUMENT;
    return ConvertToBmp(picture, size, width, height, path);
  });
}

// ---- Test controls ------------------------------------------------------------------------

void CardLinkTest_SetWindowArea(JQ_Window window, int x, int y, int width, int height, int visible) {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  g_areas[window] = ClientArea{x, y, width, height, visible != 0};
}

// Returns the bytes needed even if out is null or too small, so a first call can ask for the size.
// 0 means nothing has been drawn into the window.
int CardLinkTest_ReadWindow(JQ_Window window, uint8_t* out, int size, int* width, int* height) {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  auto it = g_canvases.find(window);
  if (it == g_canvases.end()) return 0;
  const Canvas& c = it->second;
  if (width) *width = c.width;
  if (height) *height = c.height;
  const int need = static_cast<int>(c.bgra.size());
  if (!out || size < need) return need;
  std::memcpy(out, c.bgra.data(), c.bgra.size());
  return need;
}

// Gives the size last requested for the handle, after rounding to 16, or returns 0 if none was
// requested.
int CardLinkTest_PcScreenSize(int handle, int* width, int* height) {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  auto it = g_pcSizes.find(handle);
  if (it == g_pcSizes.end()) return 0;
  if (width) *width = it->second.first;
  if (height) *height = it->second.second;
  return 1;
}

// Each call replaces the former value and does not add to it. Setting the lost fault to 2 makes
// the next two surface locks fail.
void CardLinkTest_SetSurfaceFault(int fault, int value) {
  switch (fault) {
    case CardLinkFaultFormats: g_refusedFormats.store(value); break;
    case CardLinkFaultCreateEnds: g_createEnds.store(value); break;
    case CardLinkFaultLost: g_lost.store(value); break;
    case CardLinkFaultModeChange: g_modeChange.store(value); break;
    default: break;
  }
}

int CardLinkTest_SurfaceFormat(int handle) {
  // The process lock comes before the slot's mutex, and it keeps the slot table steady during the
  // lookup.
  std::lock_guard<std::recursive_mutex> a(Lib().processLock);
  PreviewSlot* slot = SlotByHandle(handle);
  if (!slot) return -1;
  std::lock_guard<std::mutex> lock(slot->mutex);
  if (!slot->surface || !slot->surface->made) return -1;
  return static_cast<int>(slot->surface->format);
}

// Returns the full length even when the copy was cut, so a buffer of that length plus one for the
// closing zero takes everything.
int CardLinkTest_DebugLines(char* out, int size) {
  std::lock_guard<std::mutex> lock(g_windowMutex);
  std::string all;
  for (const auto& l : g_debug) all += l + "\n";
  if (out && size > 0) {
    const size_t n = std::min(all.size(), static_cast<size_t>(size - 1));
    std::memcpy(out, all.data(), n);
    out[n] = 0;
  }
  return static_cast<int>(all.size());
}

}  // extern "C"
