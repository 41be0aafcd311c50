/*
 * Builds the two view menus, runs them and applies the choice to the core. Both public Run
 * functions go through Run, which reads the window's state, builds the menu from it, waits for a
 * choice and turns the item id back into a value. The ids carry the values, so the builders, Tick
 * and Run must agree on kViewMenuBase.
 */
#include "app/ViewMenus.h"

#include "core/ISettingsCore.h"
#include "ui/CSkinDialog.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"

namespace tavix {
namespace {

void Tick(ui::MenuModel& menu, const VideoWndInfo& window, int value) {
  // The reverse of the subtraction in Run: a fluency of 3 ticks 1127, "Default".
  if (AnyPictureOpen(window)) menu.CheckMenuItem(kViewMenuBase + static_cast<uint32_t>(value), true);
}

int Run(ISettingsCore& core, int index, const QPoint& at, QWidget* owner, bool quality) {
  VideoWndInfo window;
  // A failed lookup falls back to a fresh VideoWndInfo, so the menu is built from its defaults.
  if (index < 0 || core.GetWindowInfo(index, window) != 0) window = VideoWndInfo{};
  if (index < 0) window.pictureCount = 0;  // nothing selected: nothing ticked
  std::shared_ptr<ui::MenuModel> menu = quality ? BuildViewQualityMenu(window) : BuildSmoothMenu(window);
  if (!menu) return -1;
  const uint32_t id = ui::ModalTrackMenu(*menu, at, owner);
  if (id < kViewMenuBase || index < 0) return -1;
  const int value = static_cast<int>(id - kViewMenuBase);
  const int result = quality ? core.SetWindowPictureQuality(index, value) : core.SetWindowFluency(index, value);
  return result < 0 ? -1 : value;
}

}  // namespace

bool AnyPictureOpen(const VideoWndInfo& window) {
  // Caps the count so that a larger pictureCount cannot lead the index past kPicturesPerWindow.
  const int count = std::min(window.pictureCount, kPicturesPerWindow);
  for (int p = 0; p < count; ++p) {
    const SubWndInfo& picture = window.pictures[static_cast<size_t>(p)];
    if (picture.kind != kPictureEmpty && picture.deviceId != 0) return true;
  }
  return false;
}

std::shared_ptr<ui::MenuModel> BuildViewQualityMenu(const VideoWndInfo& window) {
  if (window.decodeCard != 0) return nullptr;
  auto menu = std::make_shared<ui::MenuModel>();
  menu->AppendMenu(ui::MF_STRING, kViewMenuBase, Tr("LowQuality"));
  menu->AppendMenu(ui::MF_STRING, kViewMenuBase + 1, Tr("HighQuality"));
  Tick(*menu, window, window.pictureQuality);
  return menu;
}

std::shared_ptr<ui::MenuModel> BuildSmoothMenu(const VideoWndInfo& window) {
  struct Item {
    uint32_t id;
    const char* word;
    const char* digit;
  };
  // The two tables label the same id differently: 1126 sets fluency 2 in both, but reads
  // "RealLevel" 2 here and "Smooth" 1 below. Ids rise in this table and fall in the other.
  static const Item kCard[] = {
      {1125, "RealLevel", "1"}, {1126, "RealLevel", "2"}, {1127, "Default", ""}, {1128, "Smooth", "1"},
      {1129, "Smooth", "2"}};
  static const Item kOther[] = {
      {1130, "RealLevel", "1"}, {1129, "RealLevel", "2"}, {1128, "RealLevel", "3"}, {1127, "Default", ""},
      {1126, "Smooth", "1"},    {1125, "Smooth", "2"},    {1124, "Smooth", "3"}};
  auto menu = std::make_shared<ui::MenuModel>();
  const bool card = window.decodeCard != 0;
  const Item* begin = card ? std::begin(kCard) : std::begin(kOther);
  const Item* end = card ? std::end(kCard) : std::end(kOther);
  for (const Item* item = begin; item != end; ++item) {
    menu->AppendMenu(ui::MF_STRING, item->id, Tr(item->word) + item->digit);
  }
  Tick(*menu, window, window.fluency);
  return menu;
}

int RunViewQualityMenu(ISettingsCore& core, int window, const QPoint& at, QWidget* owner) {
  return Run(core, window, at, owner, true);
}

int RunSmoothMenu(ISettingsCore& core, int window, const QPoint& at, QWidget* owner) {
  return Run(core, window, at, owner, false);
}

}  // namespace tavix
