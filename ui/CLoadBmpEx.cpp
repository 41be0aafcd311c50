/*
 * Skins a dialog from two sheet pictures that must both load before the dialog is sized and Load
 * runs. Load can then call InitSheetButton, which cuts a button's state pictures out of the button
 * sheet. The background sheet serves both DrawBackground and, through ChannelSource, the slider
 * channels.
 */
#include "ui/CLoadBmpEx.h"

#include <QPainter>

#include "ui/CxSkinButton.h"
#include "ui/base/BitmapRegion.h"

namespace tavix {

CLoadBmpEx::CLoadBmpEx() = default;
CLoadBmpEx::~CLoadBmpEx() = default;

void CLoadBmpEx::InitPlayControlSkin(QWidget* dialog, const std::string& backgroundSheet,
                                     const std::string& buttonSheet, const std::string& sizeText, int titleMode,
                                     const std::string& caption, const std::string& message) {
  SetDialog(dialog, titleMode);
  if (!LoadBitmapFile(backgroundSheet, backgroundSheet_)) {
    ShowSkinFileMessage(caption, message, backgroundSheet);
    return;
  }
  if (!LoadBitmapFile(buttonSheet, buttonSheet_)) {
    // Drops the background sheet just loaded, so a failed button sheet does not leave the dialog
    // half skinned.
    backgroundSheet_ = QImage();
    ShowSkinFileMessage(caption, message, buttonSheet);
    return;
  }
  // Runs only once both sheets are held, because the controls Load creates may be cut from them.
  ApplyWindowSize(sizeText);
  Load();
}

void CLoadBmpEx::DrawBackground(QPainter* dc) {
  if (!dc || TitleMode() != 0) return;
  PaintNinePart(*dc, backgroundSheet_);
}

void CLoadBmpEx::InitPlaySlider(bool visible, const std::string& position, const std::string& normal,
                                const std::string& hover, const std::string& pressed, const std::string& disabled,
                                const std::string& played, CPlaySlider* slider, int id, const std::string& caption,
                                const std::string& message, const std::string& windowName) {
  // The base cuts the channel from ChannelSource, the background sheet here.
  CLoadBmp::InitPlaySlider(visible, position, normal, hover, pressed, disabled, played, slider, id, caption, message,
                           windowName);
}

void CLoadBmpEx::InitSheetButton(bool visible, const std::string& position, const std::string& normalRect,
                                 const std::string& hoverRect, const std::string& pressedRect,
                                 const std::string& disabledRect, const std::string& toolTip, CxSkinButton* button,
                                 int id) {
  if (!button) return;
  // A button that is not visible is still created under its id, with an empty rectangle and empty
  // cuts.
  const CRect none{};
  const CRect window = visible ? ParseRectText(position) : none;
  const CRect cuts[4] = {visible ? ParseRectText(normalRect) : none, visible ? ParseRectText(hoverRect) : none,
                         visible ? ParseRectText(pressedRect) : none, visible ? ParseRectText(disabledRect) : none};
  QImage states[4];
  for (size_t i = 0; i < 4; ++i) CopyBitmapRect(buttonSheet_, &states[i], cuts[i]);
  // A state without a picture is passed as a null pointer. The other pointers refer to the local
  // array and end with this method.
  auto given = [](const QImage& image) { return image.isNull() ? nullptr : &image; };
  button->Create(ToQRect(window), Dialog(), id);
  // The cuts are ordered normal, hover, pressed, disabled, but pressed (index 2) is passed before
  // hover (index 1).
  button->SetSkin(given(states[0]), given(states[2]), given(states[1]), given(states[3]), 0, 1, 0, 0, 0);
  if (!toolTip.empty()) button->SetToolTipText(toolTip);
}

}  // namespace tavix
