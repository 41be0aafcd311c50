#pragma once
// The skin base of every skinned dialog, bar and panel. A bitmap set derives from it and
// implements Load, which creates the dialog's skinned controls under their control ids.
// The base loads the four background pictures (normal, hover, pressed, disabled) through
// the process-wide bitmap cache, sizes the dialog, paints its background in nine parts
// and cuts each control's four state pictures out of the backgrounds at the control's
// rectangle. A picture that cannot be loaded is reported through the modal seam with the
// translated "Load background image [FilePath] failed!"; the dialog opens all the same.
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <string>

#include "ui/base/ParseText.h"

class QPainter;

namespace tavix {

class CxSkinButton;
class CStateLamp;
class CStaticEx;
class CSkinCbx;
class CSkinSlider;
class CPlaySlider;

class CLoadBmp {
 public:
  enum Background { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  CLoadBmp();
  virtual ~CLoadBmp();
  CLoadBmp(const CLoadBmp&) = delete;
  CLoadBmp& operator=(const CLoadBmp&) = delete;

  // Loads a picture file into target. Through the cache (unless bypassed) a path loaded
  // before, compared exactly, gives the cached picture. False for an empty path, a folder,
  // an unreadable file or a picture with a side over 16384 pixels.
  static bool LoadBitmapFile(const std::string& path, QImage& target, bool bypassCache = false);
  // The four backgrounds and, in title mode 1, the logo. At the first failure the set
  // keeps no background, the skin-file message names the path, and the result is false.
  bool LoadBackgroundImages(const std::string& normal, const std::string& hover, const std::string& pressed,
                            const std::string& disabled, int titleMode, const std::string& logo,
                            const std::string& caption, const std::string& message);
  // Binds the dialog, loads the backgrounds (a failure is reported, not fatal), sizes the
  // dialog with the size text and runs Load.
  void InitDialogSkin(QWidget* dialog, const std::string& normal, const std::string& hover,
                      const std::string& pressed, const std::string& disabled, const std::string& logo,
                      const std::string& sizeText, int titleMode, const std::string& caption,
                      const std::string& message);
  // "w,h": the dialog goes to (0, 0, w, h); the background size becomes (w, h) and the
  // split point (w / 2, h / 2).
  void ApplyWindowSize(const std::string& sizeText);
  // "x,y": the split point, limited to the background size.
  void SetCornerSize(const std::string& text);

  static CRect ParseRectText(std::string text);
  static COLORREF ParseColorText(std::string text);
  static CPoint ParsePosition(std::string text);
  // The rectangle (left, top, right, bottom) as a widget rectangle; empty sizes are 0.
  static QRect ToQRect(const CRect& rect);

  // The picture's shape without the key colour. False (region unchanged) for a null
  // picture or when the pixels cannot be read.
  static bool MakeRegion(const QImage& image, const COLORREF& key, QRegion& region);
  // The skin-file message through the modal seam: message with every "[FilePath]"
  // replaced by the path, captioned caption, OK with the exclamation icon.
  static void ShowSkinFileMessage(const std::string& caption, const std::string& message, const std::string& path);

  virtual void DrawBackground(QPainter* dc);
  virtual void Load() = 0;
  virtual void InitSkinButton(bool visible, const std::string& position, const std::string& toolTip,
                              CxSkinButton* button, int id);
  virtual void InitStateLamp(bool visible, const std::string& position, CStateLamp* lamp);
  virtual void InitStaticText(bool visible, const std::string& position, const std::string& backColour,
                              const std::string& textColour, CStaticEx* text);
  virtual void InitSkinComboBox(bool visible, const std::string& position, CSkinCbx* box, int id, bool dropDownList);
  // Thumb paths in the order normal, hover, disabled, pressed.
  virtual void InitSkinSlider(bool visible, const std::string& position, const std::string& normal,
                              const std::string& hover, const std::string& disabled, const std::string& pressed,
                              CSkinSlider* slider, int id, const std::string& caption, const std::string& message);
  virtual void InitSkinButtonAlt(bool visible, const std::string& position, const std::string& toolTip,
                                 CxSkinButton* button, int id);
  virtual void InitPlaySlider(bool visible, const std::string& position, const std::string& normal,
                              const std::string& hover, const std::string& pressed, const std::string& disabled,
                              const std::string& played, CPlaySlider* slider, int id, const std::string& caption,
                              const std::string& message, const std::string& windowName);

  QWidget* Dialog() const { return dialog_.data(); }
  const QImage& BackgroundImage(Background which) const { return backgrounds_[which]; }
  const QImage& Logo() const { return logo_; }
  int TitleMode() const { return titleMode_; }
  QSize BackgroundSize() const { return {backgroundW_, backgroundH_}; }
  CPoint SplitPoint() const { return {splitX_, splitY_}; }

 protected:
  // The picture slider channels are cut from (the normal background here).
  virtual const QImage& ChannelSource() const { return backgrounds_[kNormal]; }
  void PaintNinePart(QPainter& painter, const QImage& picture) const;
  QRect ControlRect(bool visible, const std::string& position) const;
  void SetDialog(QWidget* dialog, int titleMode);

  std::array<QImage, 4> backgrounds_;
  QPointer<QWidget> dialog_;
  QImage logo_;
  int titleMode_ = 0;
  int backgroundW_ = 0, backgroundH_ = 0;
  int splitX_ = 0, splitY_ = 0;
};

}  // namespace tavix
