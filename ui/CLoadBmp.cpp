/*
 * Loads a dialog's background pictures, one per control state, and cuts each control's face out of
 * them at the control's own rectangle. InitDialogSkin sets the order: dialog, pictures, window
 * size, then the derived class's Load, which places its controls through the Init methods. Those
 * read backgrounds_ and dialog_, so both must be set before. DrawBackground paints the normal
 * picture, in nine parts around the split point for title mode 0 and as a title strip with the
 * logo otherwise.
 */
#include "ui/CLoadBmp.h"

#include <QPainter>
#include <sys/stat.h>

#include <algorithm>

#include "platform/MessageBox.h"
#include "ui/CPlaySlider.h"
#include "ui/CSkinCbx.h"
#include "ui/CSkinSlider.h"
#include "ui/CStateLamp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"
#include "ui/base/BitmapCache.h"
#include "ui/base/BitmapRegion.h"
#include "ui/base/ImageFiles.h"
#include "ui/base/NinePart.h"
#include "ui/kit/ModalService.h"

namespace tavix {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

QImage Cut(const QImage& source, const QRect& rect) {
  QImage cut;
  // The rectangle is passed by its edges. Right and bottom are computed as left + width and top +
  // height, because QRect::right() and bottom() are one less.
  CopyBitmapRect(source, &cut, {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()});
  return cut;
}

// Passes a missing picture on as null. The pointer refers to the caller's image and is good only
// while that image lives.
const QImage* OrNull(const QImage& image) { return image.isNull() ? nullptr : &image; }

}  // namespace

CLoadBmp::CLoadBmp() = default;
CLoadBmp::~CLoadBmp() = default;

// An empty path or a folder fails before the cache is asked. With bypassCache this method neither
// looks in the cache nor adds to it.
bool CLoadBmp::LoadBitmapFile(const std::string& path, QImage& target, bool bypassCache) {
  if (path.empty() || IsFolder(path)) return false;
  BitmapCache& cache = BitmapCache::Instance();
  if (!bypassCache && cache.Find(path, target)) return true;
  QImage loaded = LoadImageFile(path);
  if (loaded.isNull()) return false;
  target = loaded;
  if (!bypassCache) cache.Add(path, loaded);
  return true;
}

void CLoadBmp::ShowSkinFileMessage(const std::string& caption, const std::string& message, const std::string& path) {
  static const std::string kPlaceholder = "[FilePath]";
  std::string text = message;
  // The search goes on behind the inserted path, so a path that itself contains the placeholder
  // cannot keep the loop running for ever.
  for (size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at + path.size())) {
    text.replace(at, kPlaceholder.size(), path);
  }
  ui::ModalMessageBox(nullptr, text, caption, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

bool CLoadBmp::LoadBackgroundImages(const std::string& normal, const std::string& hover, const std::string& pressed,
                                    const std::string& disabled, int titleMode, const std::string& logo,
                                    const std::string& caption, const std::string& message) {
  const std::string* paths[5] = {&normal, &hover, &pressed, &disabled, &logo};
  // The logo at index 4 is loaded only in title mode 1; in other modes logo_ is not touched unless
  // a background fails.
  const int count = titleMode == 1 ? 5 : 4;
  for (int i = 0; i < count; ++i) {
    QImage& target = i < 4 ? backgrounds_[static_cast<size_t>(i)] : logo_;
    if (!LoadBitmapFile(*paths[i], target)) {
      // One failure clears the four backgrounds and the logo, so no mixed set remains. Only the
      // first failing path is reported.
      for (QImage& image : backgrounds_) image = QImage();
      logo_ = QImage();
      ShowSkinFileMessage(caption, message, *paths[i]);
      return false;
    }
  }
  return true;
}

void CLoadBmp::SetDialog(QWidget* dialog, int titleMode) {
  dialog_ = dialog;
  titleMode_ = titleMode;
}

void CLoadBmp::InitDialogSkin(QWidget* dialog, const std::string& normal, const std::string& hover,
                              const std::string& pressed, const std::string& disabled, const std::string& logo,
                              const std::string& sizeText, int titleMode, const std::string& caption,
                              const std::string& message) {
  SetDialog(dialog, titleMode);
  // The result is not used: after a failure the message has been shown, and the window is still
  // sized and Load still runs, with empty backgrounds.
  LoadBackgroundImages(normal, hover, pressed, disabled, titleMode, logo, caption, message);
  ApplyWindowSize(sizeText);
  Load();
}

void CLoadBmp::ApplyWindowSize(const std::string& sizeText) {
  const CPoint size = ParsePosition(sizeText);
  if (dialog_) dialog_->setGeometry(0, 0, std::max(0, size.x), std::max(0, size.y));
  backgroundW_ = size.x;
  backgroundH_ = size.y;
  // The middle is the default split: 800 by 600 splits at 400 and 300 until SetCornerSize sets
  // another point.
  splitX_ = size.x / 2;
  splitY_ = size.y / 2;
}

void CLoadBmp::SetCornerSize(const std::string& text) {
  const CPoint split = ParsePosition(text);
  // Call after ApplyWindowSize, which sets the background size used as the limit here and would
  // overwrite the split. With a width of 800, a split of 900 becomes 800.
  splitX_ = std::min(split.x, backgroundW_);
  splitY_ = std::min(split.y, backgroundH_);
}

CRect CLoadBmp::ParseRectText(std::string text) { return ParseRect(std::move(text)); }
COLORREF CLoadBmp::ParseColorText(std::string text) { return ParseColor(std::move(text)); }
CPoint CLoadBmp::ParsePosition(std::string text) { return ParsePoint(std::move(text)); }

QRect CLoadBmp::ToQRect(const CRect& rect) {
  // The 64-bit differences cannot overflow, however far apart the edges are. Reversed edges give
  // size 0 (left 100, right 40), and larger sizes are cut to kMaxBitmapSide.
  const int64_t width = std::max<int64_t>(0, static_cast<int64_t>(rect.right) - rect.left);
  const int64_t height = std::max<int64_t>(0, static_cast<int64_t>(rect.bottom) - rect.top);
  return QRect(rect.left, rect.top, static_cast<int>(std::min<int64_t>(width, kMaxBitmapSide)),
               static_cast<int>(std::min<int64_t>(height, kMaxBitmapSide)));
}

bool CLoadBmp::MakeRegion(const QImage& image, const COLORREF& key, QRegion& region) {
  if (image.isNull()) return false;
  // The caller's region is assigned only on success; a null picture or a failed build leaves it as
  // it was.
  std::optional<QRegion> made = CreateRegionFromBitmap(image, GetRValue(key), GetGValue(key), GetBValue(key));
  if (!made) return false;
  region = *made;
  return true;
}

void CLoadBmp::PaintNinePart(QPainter& painter, const QImage& picture) const {
  if (!dialog_ || picture.isNull()) return;
  const QSize client = dialog_->rect().size();
  // The source is measured by the size from the settings, not by the picture's own pixels; the
  // target is the present client area.
  PaintBlits(painter, picture,
             NinePartBlits(client.width(), client.height(), backgroundW_, backgroundH_, splitX_, splitY_));
}

void CLoadBmp::DrawBackground(QPainter* dc) {
  if (!dc || !dialog_) return;
  if (titleMode_ == 0) {
    PaintNinePart(*dc, backgrounds_[kNormal]);
    return;
  }
  // Title strip: the column at x = 398 of the 72-pixel strip repeats over the width the
  // window has grown; the logo piece closes the strip on the right.
  const QImage& normal = backgrounds_[kNormal];
  const int cx = dialog_->width();
  const int cy = dialog_->height();
  // The first blit copies the picture unscaled over the whole window; the columns that follow are
  // painted over it, so the order matters.
  std::vector<SkinBlit> blits = {{0, 0, cx, cy, 0, 0, cx, cy, false}};
  // With cx = 1000 this adds 609 columns, at x = 400 to 1008. A window 391 pixels wide or narrower
  // gets none.
  for (int i = 0; i < cx - 391; ++i) blits.push_back({400 + i, 0, 1, 72, 398, 0, 1, 72, false});
  PaintBlits(*dc, normal, blits);
  // Painted last to lie over the repeated columns; with cx = 1000 it covers x = 609 to 829.
  PaintBlits(*dc, logo_, {{cx - 391, 0, 221, cy, 0, 0, 221, cy, false}});
}

QRect CLoadBmp::ControlRect(bool visible, const std::string& position) const {
  // A hidden control gets an empty rectangle instead of being left out, so the Init methods need
  // no separate path for it.
  return visible ? ToQRect(ParseRectText(position)) : QRect(0, 0, 0, 0);
}

void CLoadBmp::InitSkinButton(bool visible, const std::string& position, const std::string& toolTip,
                              CxSkinButton* button, int id) {
  if (!button) return;
  const QRect rect = ControlRect(visible, position);
  const QImage normal = Cut(backgrounds_[kNormal], rect);
  const QImage hover = Cut(backgrounds_[kHover], rect);
  const QImage pressed = Cut(backgrounds_[kPressed], rect);
  const QImage disabled = Cut(backgrounds_[kDisabled], rect);
  button->Create(rect, dialog_.data(), id);
  // SetSkin takes pressed before hover, unlike the order of the cuts above; swapping them would
  // exchange the two looks.
  button->SetSkin(OrNull(normal), OrNull(pressed), OrNull(hover), OrNull(disabled), 0, 1, 0, 0, 0);
  if (!toolTip.empty()) button->SetToolTipText(toolTip);
}

void CLoadBmp::InitSkinButtonAlt(bool visible, const std::string& position, const std::string& toolTip,
                                 CxSkinButton* button, int id) {
  InitSkinButton(visible, position, toolTip, button, id);
}

void CLoadBmp::InitStateLamp(bool visible, const std::string& position, CStateLamp* lamp) {
  if (!lamp) return;
  const QRect rect = ControlRect(visible, position);
  // A lamp has two pictures, cut from the hover and pressed backgrounds; the normal and disabled
  // ones play no part.
  lamp->Create(Cut(backgrounds_[kHover], rect), Cut(backgrounds_[kPressed], rect), rect, dialog_.data());
}

void CLoadBmp::InitStaticText(bool visible, const std::string& position, const std::string& backColour,
                              const std::string& textColour, CStaticEx* text) {
  if (!text) return;
  // Every text created here gets the same id, so the id cannot tell them apart.
  text->Create(ControlRect(visible, position), dialog_.data(), CStaticEx::kStaticId);
  text->SetBackColor(ParseColorText(backColour));
  text->SetTextColor(ParseColorText(textColour));
}

void CLoadBmp::InitSkinComboBox(bool visible, const std::string& position, CSkinCbx* box, int id,
                                bool dropDownList) {
  if (!box) return;
  const QRect rect = ControlRect(visible, position);
  const QImage normal = Cut(backgrounds_[kNormal], rect);
  const QImage hover = Cut(backgrounds_[kHover], rect);
  const QImage pressed = Cut(backgrounds_[kPressed], rect);
  const QImage disabled = Cut(backgrounds_[kDisabled], rect);
  box->SetSkin(OrNull(normal), OrNull(pressed), OrNull(hover), OrNull(disabled));
  // The face keeps the skin rectangle; the list drops below it.
  box->Create(rect, dialog_.data(), id, dropDownList);
}

// The parameters run disabled, then pressed, while InitPlaySlider takes pressed first. All are
// strings, so the compiler does not notice a mix-up.
void CLoadBmp::InitSkinSlider(bool visible, const std::string& position, const std::string& normal,
                              const std::string& hover, const std::string& disabled, const std::string& pressed,
                              CSkinSlider* slider, int id, const std::string& caption, const std::string& message) {
  if (!slider) return;
  const QRect rect = ControlRect(visible, position);
  const QImage channel = Cut(ChannelSource(), rect);
  // Loaded in the order normal, hover, pressed, disabled.
  const std::string* paths[4] = {&normal, &hover, &pressed, &disabled};
  std::array<QImage, 4> thumbs;
  for (size_t i = 0; i < 4; ++i) {
    // A file that fails ends the method before SetSkin and Create, so the slider then gets neither
    // skin nor window. Thumbs loaded before it are dropped.
    if (!LoadBitmapFile(*paths[i], thumbs[i], true)) {
      ShowSkinFileMessage(caption, message, *paths[i]);
      return;
    }
  }
  // The thumbs lie in loading order, so index 2 (pressed) is passed before index 1 (hover).
  slider->SetSkin(&thumbs[0], &thumbs[2], &thumbs[1], &thumbs[3], OrNull(channel));
  slider->Create(rect, dialog_.data(), id);
}

void CLoadBmp::InitPlaySlider(bool visible, const std::string& position, const std::string& normal,
                              const std::string& hover, const std::string& pressed, const std::string& disabled,
                              const std::string& played, CPlaySlider* slider, int id, const std::string& caption,
                              const std::string& message, const std::string& windowName) {
  if (!slider) return;
  const QRect rect = ControlRect(visible, position);
  const QImage channel = Cut(ChannelSource(), rect);
  // Here the parameters, the array and the loading share one order; the fifth picture goes to
  // SetSkin last, behind the channel.
  const std::string* paths[5] = {&normal, &hover, &pressed, &disabled, &played};
  std::array<QImage, 5> pictures;
  for (size_t i = 0; i < 5; ++i) {
    // As with InitSkinSlider, the first failing file is reported and the slider is not created.
    if (!LoadBitmapFile(*paths[i], pictures[i], true)) {
      ShowSkinFileMessage(caption, message, *paths[i]);
      return;
    }
  }
  slider->SetSkin(&pictures[0], &pictures[2], &pictures[1], &pictures[3], OrNull(channel), &pictures[4]);
  slider->Create(rect, dialog_.data(), id, windowName);
}

}  // namespace tavix
