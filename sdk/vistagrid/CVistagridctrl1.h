#pragma once
// The host's wrapper of the video window control: the methods under their names (both
// names of the five methods that have two), forwarded to the control it is bound to. An
// unbound wrapper, or one whose control was destroyed, does nothing and returns 0 (-1 for
// the selected window). Events are the control's signals (Control()).
#include <QPointer>
#include <cstdint>
#include <string>

#include "sdk/vistagrid/CVistagrid.h"
#include "sdk/vistagrid/VistagridExport.h"

class QWidget;

namespace tavix::vistagrid {

class VISTAGRID_API CVistagridctrl1 {
 public:
  CVistagridctrl1() = default;

  // Creates the control as a child of parent and binds to it.
  CVistagrid* Create(QWidget* parent);
  // Binds to a control the host made (data exchange).
  void Attach(CVistagrid* control) { control_ = control; }
  CVistagrid* Control() const { return control_.data(); }

  int32_t SetSplitCount(int32_t count);
  void SetWindowTitle(int32_t window, const std::string& text);
  int32_t SetWindowOption(int32_t window, int32_t code, int32_t on);
  void SetWindowState(int32_t window, int32_t button, int16_t pressed);
  int16_t GetWindowState(int32_t window, int32_t button) const;
  void SetFullScreen(int32_t on);
  void SetAllWindowsFlag(int32_t on) { SetFullScreen(on); }
  void GetScreenInfo(int32_t* fullScreen, int16_t* windowsShown) const;
  int32_t GetSelectedWindow() const;
  int32_t SelectWindow(int32_t window);
  intptr_t GetWindowHandle(int32_t window) const;
  int32_t SetBackColor(uint32_t colour);
  int16_t GetRectSelect(int32_t window) const;
  int32_t SetSkinPath(const std::string& folder);
  int32_t SetDisplayString(const std::string& text) { return SetSkinPath(text); }
  void EnableRectSelect(int32_t window, int16_t on);
  void ResetWindow(int32_t window);
  void SetMaxWindowCount(int16_t count);
  void SetShortOption(int16_t count) { SetMaxWindowCount(count); }
  void SetWindowInfoText(int32_t window, const std::string& text);
  int32_t SetWindowMode(int32_t window, int32_t mode);
  int32_t GetWindowOption(int32_t window, int32_t option) { return SetWindowMode(window, option); }
  int32_t SetBackImage(const std::string& path, int32_t width, int32_t height);
  int32_t MoveWindowInfo(int32_t from, int32_t to);
  int32_t Invoke42(int32_t from, int32_t to) { return MoveWindowInfo(from, to); }

 private:
  QPointer<CVistagrid> control_;
};

}  // namespace tavix::vistagrid
