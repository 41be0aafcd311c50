#pragma once
// The skin base of the two playback-control bars: the background is painted from one
// background sheet and button state pictures are cut out of one button sheet at
// rectangles given per state.
#include "ui/CLoadBmp.h"

namespace tavix {

class CLoadBmpEx : public CLoadBmp {
 public:
  CLoadBmpEx();
  ~CLoadBmpEx() override;

  // Binds the dialog and loads both sheets through the cache; a missing sheet is reported
  // and stops here (dialog unsized, no controls). Otherwise sizes the dialog and runs Load.
  void InitPlayControlSkin(QWidget* dialog, const std::string& backgroundSheet, const std::string& buttonSheet,
                           const std::string& sizeText, int titleMode, const std::string& caption,
                           const std::string& message);

  // Nine-part painting from the background sheet; nothing in title mode.
  void DrawBackground(QPainter* dc) override;
  void InitPlaySlider(bool visible, const std::string& position, const std::string& normal,
                      const std::string& hover, const std::string& pressed, const std::string& disabled,
                      const std::string& played, CPlaySlider* slider, int id, const std::string& caption,
                      const std::string& message, const std::string& windowName) override;
  // Rectangles as ParseRectText reads them; all five are empty when not visible.
  virtual void InitSheetButton(bool visible, const std::string& position, const std::string& normalRect,
                               const std::string& hoverRect, const std::string& pressedRect,
                               const std::string& disabledRect, const std::string& toolTip, CxSkinButton* button,
                               int id);

  const QImage& BackgroundSheet() const { return backgroundSheet_; }
  const QImage& ButtonSheet() const { return buttonSheet_; }

 protected:
  const QImage& ChannelSource() const override { return backgroundSheet_; }

 private:
  QImage backgroundSheet_;
  QImage buttonSheet_;
};

}  // namespace tavix
