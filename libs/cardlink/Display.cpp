// Display channels (TV outputs) and their regions; routing of decoders to regions.
#include <vector>

#include "libs/cardlink/internal/Library.h"
#include "libs/cardlink/internal/Picture.h"

namespace tavix::cardlink {

// Regions are numbered from 1 on the card but indexed from 0 here. Each is allocated on its own,
// so a decoder's pointer to it stays valid when the vector grows. The first region starts out
// covering the whole display space.
CardDisplayChannel::CardDisplayChannel(int displayNumber, DspRef unit) : display_(displayNumber), unit_(std::move(unit)) {
  int capacity = 0;
  QbxGetDisplayRegionNum(unit_->Number(), display_, &capacity);
  for (int i = 0; i < capacity; ++i) {
    auto r = std::make_unique<CardDisplayRegion>();
    r->number = i + 1;
    r->owner = this;
    regions_.push_back(std::move(r));
  }
  if (!regions_.empty()) SetRect(*regions_[0], 0, 0, QBX_SPACE_WIDTH, QBX_SPACE_HEIGHT);
}

CardDisplayChannel::~CardDisplayChannel() = default;

// The rectangle is stored before the card is asked and stays stored if the card refuses it;
// MoveRegion and FillRegion compute from it.
int CardDisplayChannel::SetRect(CardDisplayRegion& region, int left, int top, int right, int bottom) {
  region.left = left;
  region.top = top;
  region.right = right;
  region.bottom = bottom;
  return QbxSetDisplayRegionPresentPos(DspNumber(), display_, region.number, left, top, right, bottom);
}

int CardDisplayChannel::SetRegions(int count, const JqRegionRecord* records) {
  if (!records || count < 1 || count > Capacity()) return JQ_ERR_ARGUMENT;
  // Collapse the regions in use first, so that going from four to one leaves no old ones on
  // screen. If a later call fails, inUse_ already holds the new count.
  for (int i = 0; i < inUse_; ++i) SetRect(*regions_[static_cast<size_t>(i)], 0, 0, 0, 0);
  inUse_ = count;
  for (int i = 0; i < count; ++i) {
    const JqRegionRecord& r = records[i];
    const int result = SetRect(*regions_[static_cast<size_t>(i)], r.x, r.y, r.x + r.width, r.y + r.height);
    if (result != 0) return result;
  }
  return JQ_OK;
}

// Bit i stands for region i + 1: with three in use, mask 5 clears regions 1 and 3. Bits past the
// regions in use are ignored, and a mask that names none gives -1.
int CardDisplayChannel::ClearRegions(uint32_t mask) {
  bool named = false;
  for (int i = 0; i < 16 && i < inUse_; ++i) {
    if (!(mask & (1u << i))) continue;
    named = true;
    const int r = QbxClearDisplayRegionBkImage(DspNumber(), display_, i + 1);
    if (r != 0) return r;
  }
  return named ? JQ_OK : -1;
}

int CardDisplayChannel::MoveRegion(int index, int x, int y) {
  if (index < 0 || index >= inUse_) return JQ_ERR_ARGUMENT;
  CardDisplayRegion& r = *regions_[static_cast<size_t>(index)];
  // Keeps the size: a region from 10 to 110 moved to x = 50 ends at 50 + 110 - 10 = 150.
  return SetRect(r, x, y, x + r.right - r.left, y + r.bottom - r.top);
}

// The picture must be planar and exactly the region's size, w x h luma bytes and then two
// quarter-size chroma planes; its length cannot be checked here. It is scaled to 176 x 144, which
// takes 25344 + 2 x 6336 = 38016 bytes.
int CardDisplayChannel::FillRegion(int index, const uint8_t* picture) {
  if (index < 0 || index >= inUse_ || !picture) return JQ_ERR_ARGUMENT;
  CardDisplayRegion& r = *regions_[static_cast<size_t>(index)];
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w < 2 || h < 2) return JQ_ERR_ARGUMENT;
  std::vector<uint8_t> out;
  try {
    out.resize(38016);
  } catch (...) {
    return JQ_ERR_ARGUMENT;
  }
  const size_t c = static_cast<size_t>(w) * static_cast<size_t>(h);
  const size_t q = static_cast<size_t>(w / 2) * static_cast<size_t>(h / 2);
  if (!ScalePlaneLuma(picture, w, h, out.data(), 176, 144) ||
      !ScalePlaneChroma(picture + c, w / 2, h / 2, out.data() + 25344, 88, 72) ||
      !ScalePlaneChroma(picture + c + q, w / 2, h / 2, out.data() + 25344 + 6336, 88, 72))
    return JQ_ERR_ARGUMENT;
  return QbxSetDisplayRegionBkImage(DspNumber(), display_, r.number, out.data(), 176, 144);
}

}  // namespace tavix::cardlink
