#pragma once
// The view quality and real-time/smooth menus of the bars' view buttons, for the selected
// window of the main grid.
#include <QPoint>
#include <memory>

#include "core/VideoWndInfo.h"

class QWidget;

namespace tavix {

class ISettingsCore;
namespace ui {
class MenuModel;
}  // namespace ui

// The menus' first item id; a choice minus it is the value set.
inline constexpr uint32_t kViewMenuBase = 1124;

// True when at least one of the window's pictures shows a channel.
bool AnyPictureOpen(const VideoWndInfo& window);
// "LowQuality" (1124) and "HighQuality" (1125); the current quality ticked when a picture
// is open. Null for a decode-card window, which has no menu.
std::shared_ptr<ui::MenuModel> BuildViewQualityMenu(const VideoWndInfo& window);
// Real-time levels, "Default" and smooth levels; a decode-card window has five items
// (1125 to 1129), any other seven (1124 to 1130, the most real-time first). The current
// level is ticked when a picture is open.
std::shared_ptr<ui::MenuModel> BuildSmoothMenu(const VideoWndInfo& window);

// Runs the menu for the window (-1: none selected: no tick, and a choice changes nothing)
// at the screen point and applies the choice. The value set, or -1.
int RunViewQualityMenu(ISettingsCore& core, int window, const QPoint& at, QWidget* owner);
int RunSmoothMenu(ISettingsCore& core, int window, const QPoint& at, QWidget* owner);

}  // namespace tavix
