#pragma once
// Dispatch ids of the video window control's methods and events, and its window buttons.
#include <cstdint>

namespace tavix::vistagrid {

enum class VistagridDispid : int32_t {
  SetSplitCount = 6,
  SetWindowTitle = 11,
  SetWindowOption = 13,
  SetWindowState = 14,
  GetWindowState = 16,
  SetFullScreen = 17,  // also SetAllWindowsFlag
  GetScreenInfo = 18,
  GetSelectedWindow = 19,
  SelectWindow = 20,
  GetWindowHandle = 21,
  SetBackColor = 22,
  GetRectSelect = 24,
  SetSkinPath = 28,  // also SetDisplayString
  EnableRectSelect = 30,
  ResetWindow = 32,
  SetMaxWindowCount = 37,  // also SetShortOption
  SetWindowInfoText = 38,
  SetWindowMode = 39,  // also GetWindowOption
  SetBackImage = 41,
  MoveWindowInfo = 42,  // also Invoke42
};

enum class VistagridEvent : int32_t {
  RightClick = 1,
  Event2 = 2,
  ToolButton = 3,
  WindowDragged = 4,
  Event6 = 6,
  RectDrawn = 7,
  Event8 = 8,
  Event9 = 9,
  Event10 = 10,
  WindowsExchanged = 11,
  Click = -600,
  DblClick = -601,
};

// Tool buttons of a window's title strip, by the number events and states use.
enum VistagridButton : int32_t {
  kButtonSound = 1,
  kButtonSnapshot = 2,
  kButtonRecord = 3,
  kButtonZoom = 5,
  kButtonHost = 6,
  kButtonClose = 7,
};

// Windows the control can create, and the class id it registers.
inline constexpr int kMaxWindows = 121;
inline constexpr const char* kVistagridClassId = "{B601DC08-2053-44BE-AF3B-4F045A52B485}";

}  // namespace tavix::vistagrid
