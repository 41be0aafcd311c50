#pragma once
// The video window control: a grid of video windows (index from 0), each with a title
// strip, tool buttons and an info text, drawn in the skin's palette. Methods carry the
// dispatch ids of the control's contract (VistagridIds.h) and never fire an event; events
// come only from the operator's input:
//  - left click: selects, then Click;
//  - double click (its second press): DblClick only; the control does not change its view;
//  - right button: selects, then event 1 (window, x, y in control pixels);
//  - tool button: selects, then event 3 (window, button, wanted state); buttons do not
//    latch: their pressed look follows SetWindowState only;
//  - left drag to another window: the windows exchange places (the picture takes its handle
//    along), then event 4 (from, to); with Ctrl held: event 11 (from, to), nothing moves;
//  - with rectangle drawing on: a left drag draws a rectangle, then event 7 (window, left,
//    top, right, bottom in the window's client pixels as drawn, flag 1 when drawn leftwards).
// Marked "no translate" with the run-time class name "CVistagridctrl1".
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/vistagrid/CVistagridWindow.h"
#include "sdk/vistagrid/VistagridExport.h"
#include "sdk/vistagrid/VistagridFrameTick.h"
#include "sdk/vistagrid/VistagridIds.h"
#include "sdk/vistagrid/VistagridSignal.h"

namespace tavix::vistagrid {

class VISTAGRID_API CVistagrid : public QWidget {
 public:
  explicit CVistagrid(QWidget* parent = nullptr);
  ~CVistagrid() override;

  // Methods (dispatch id). Bad window indexes change nothing and give FALSE/0/-1.
  int32_t SetSplitCount(int32_t count);                                   // 6
  void SetWindowTitle(int32_t window, const std::string& text);           // 11
  int32_t SetWindowOption(int32_t window, int32_t code, int32_t on);      // 13
  void SetWindowState(int32_t window, int32_t button, int16_t pressed);   // 14
  int16_t GetWindowState(int32_t window, int32_t button) const;           // 16
  void SetFullScreen(int32_t on);                                         // 17
  void SetAllWindowsFlag(int32_t on) { SetFullScreen(on); }
  void GetScreenInfo(int32_t* fullScreen, int16_t* windowsShown) const;   // 18
  int32_t GetSelectedWindow() const;                                      // 19
  int32_t SelectWindow(int32_t window);                                   // 20
  intptr_t GetWindowHandle(int32_t window) const;                         // 21
  int32_t SetBackColor(uint32_t colour);                                  // 22 (0x00BBGGRR)
  int16_t GetRectSelect(int32_t window) const;                            // 24
  int32_t SetSkinPath(const std::string& folder);                         // 28
  int32_t SetDisplayString(const std::string& text) { return SetSkinPath(text); }
  void EnableRectSelect(int32_t window, int16_t on);                      // 30
  void ResetWindow(int32_t window);                                       // 32
  void SetMaxWindowCount(int16_t count);                                  // 37
  void SetShortOption(int16_t count) { SetMaxWindowCount(count); }
  void SetWindowInfoText(int32_t window, const std::string& text);        // 38
  int32_t SetWindowMode(int32_t window, int32_t mode);                    // 39
  int32_t GetWindowOption(int32_t window, int32_t option) { return SetWindowMode(window, option); }
  int32_t SetBackImage(const std::string& path, int32_t width, int32_t height);  // 41
  int32_t MoveWindowInfo(int32_t from, int32_t to);                       // 42
  int32_t Invoke42(int32_t from, int32_t to) { return MoveWindowInfo(from, to); }

  // Events (dispatch id).
  VistagridSignal<int32_t, int32_t, int32_t> RightClick;                  // 1
  VistagridSignal<int32_t, int32_t, int32_t> Event2;                      // 2
  VistagridSignal<int32_t, int32_t, int16_t> ToolButton;                  // 3
  VistagridSignal<int32_t, int32_t> WindowDragged;                        // 4
  VistagridSignal<int32_t> Event6;                                        // 6
  VistagridSignal<int32_t, int32_t, int32_t, int32_t, int32_t, int16_t> RectDrawn;  // 7
  VistagridSignal<int32_t*, int32_t> Event8;                              // 8
  VistagridSignal<int32_t, int16_t, int16_t> Event9;                      // 9
  VistagridSignal<int16_t, int32_t> Event10;                              // 10
  VistagridSignal<int32_t, int32_t> WindowsExchanged;                     // 11
  VistagridSignal<> Click;                                                // -600
  VistagridSignal<> DblClick;                                             // -601

  // Beyond the contract (hosts, drops and tests).
  int32_t WindowCount() const { return static_cast<int32_t>(windows_.size()); }
  int32_t WindowsShown() const { return shown_; }
  // The window under a point in control pixels or on the screen (drop targets); -1: none.
  int32_t WindowAt(const QPoint& point) const;
  int32_t WindowAtGlobal(const QPoint& globalPoint) const;
  // A window's rectangle in control pixels (title strip and picture); null when hidden.
  QRect WindowRect(int32_t window) const;
  // The picture area of a window (its handle's widget), null for a bad index.
  CVistagridWindow* Window(int32_t window) const;
  // The tool button under a point in control pixels (0: none).
  int32_t ButtonAt(int32_t window, const QPoint& point) const;
  QRect ButtonRect(int32_t window, int32_t button) const;
  const std::string& SkinPath() const { return skinPath_; }
  // Display frames in which waiting pictures were painted, all windows together in one
  // repaint (tests and benchmarks), and whether the frame tick runs (only while pictures come).
  uint64_t FrameRepaints() const { return tick_.Repaints(); }
  bool FrameTickRunning() const { return tick_.Running(); }
  // Live instances in the process (the library may unload at 0).
  static int LiveInstances();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  enum class Gesture { None, Click, Drag, Rect, Button, Swallow };

  bool Valid(int32_t window) const { return window >= 0 && window < WindowCount(); }
  void Relayout();
  int StripHeight(const QRect& cell) const;
  std::vector<int32_t> VisibleButtons(const QRect& cell) const;
  void Select(int32_t window);
  QPoint ToWindow(int32_t window, const QPoint& point) const;

  int RepaintWaitingWindows();

  VistagridLooks looks_;
  VistagridFrameTick tick_;                 // outlives the windows (the destructor deletes them first)
  std::vector<CVistagridWindow*> windows_;  // children, by index
  std::vector<QRect> cells_;                // control pixels, by index; null when hidden
  int32_t shown_ = 0;
  int32_t selected_ = -1;
  bool fullScreen_ = false;
  std::string skinPath_;

  // The gesture of the left button in progress.
  Gesture gesture_ = Gesture::None;
  int32_t pressWindow_ = -1;
  int32_t pressButton_ = 0;
  QPoint pressPoint_;
  int32_t dropWindow_ = -1;
};

}  // namespace tavix::vistagrid
