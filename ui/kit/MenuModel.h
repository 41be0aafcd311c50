#pragma once
// The owner-drawn menu kit as a model and a renderer: callers build the items (text,
// command id, flags, optional icon, submenus) and six colours; Render makes a QMenu of
// them and TrackPopup runs it and returns the chosen command id.
#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/base/ParseText.h"

class QAction;
class QMenu;
class QWidget;

namespace tavix::ui {

// Item flags, with the classic numbers callers pass.
constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_ENABLED = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_DISABLED = 0x0002;
constexpr uint32_t MF_CHECKED = 0x0008;
constexpr uint32_t MF_POPUP = 0x0010;
constexpr uint32_t MF_SEPARATOR = 0x0800;

// Colours as 0x00BBGGRR.
struct MenuColors {
  COLORREF menuBar = RGB(0, 0, 0);
  COLORREF menu = RGB(50, 50, 50);             // background
  COLORREF bitmap = RGB(40, 40, 40);           // picture column
  COLORREF selected = RGB(7, 75, 197);         // selected item
  COLORREF checkBorder = RGB(100, 100, 100);   // border of a check mark
  COLORREF checkBackground = RGB(192, 192, 192);
};

class MenuModel;

struct MenuItem {
  std::string text;
  uint32_t id = 0;
  uint32_t flags = MF_STRING;
  std::string iconPath;
  std::shared_ptr<MenuModel> submenu;  // set for MF_POPUP items
};

class MenuModel {
 public:
  MenuModel();
  ~MenuModel();

  // Appends a text item or (with MF_SEPARATOR) a separator. False for MF_POPUP: use
  // AppendPopup.
  bool AppendMenu(uint32_t flags, uint32_t id = 0, const std::string& text = {}, const std::string& iconPath = {});
  // Appends a submenu; false when it is null or the menu itself.
  bool AppendPopup(uint32_t flags, std::shared_ptr<MenuModel> submenu, const std::string& text);

  int GetMenuItemCount() const { return static_cast<int>(items_.size()); }
  const MenuItem* GetItem(int index) const;
  MenuItem* GetItem(int index);
  // The first item with the command id, searching submenus too.
  MenuItem* FindCommand(uint32_t id);
  bool IsSeparator(int index) const;

  // Replace the enable flags (MF_ENABLED, MF_GRAYED, MF_DISABLED) or the check mark of
  // the item with the command id; false when there is none.
  bool EnableMenuItem(uint32_t id, uint32_t enableFlags);
  bool CheckMenuItem(uint32_t id, bool checked);
  void RemoveAll();

  void SetMenuColors(const MenuColors& colors);
  bool HasMenuColors() const { return hasColors_; }
  const MenuColors& GetMenuColors() const { return colors_; }

  // A new QMenu (owned by parent) whose actions carry the command ids.
  QMenu* Render(QWidget* parent) const;
  // Runs the menu at a screen point; the chosen command id, 0 when none was chosen.
  uint32_t TrackPopup(QPoint screenPos, QWidget* owner) const;
  // The command id an action of a rendered menu carries; 0 for others.
  static uint32_t CommandIdOf(const QAction* action);

 private:
  void Fill(QMenu* menu, int depth) const;
  MenuItem* FindCommandAt(uint32_t id, int depth);

  std::vector<MenuItem> items_;
  MenuColors colors_;
  bool hasColors_ = false;
};

// The name the menu's callers know it by.
using CNewMenu = MenuModel;

}  // namespace tavix::ui
