/*
 * Holds a menu as plain items, apart from any widget, and builds a QMenu from them on demand.
 * Commands are changed through their ids, searched for through all submenus; Fill then walks the
 * same tree to create the actions. The rendered menu is a snapshot, so later changes to the model
 * do not reach it. The chosen command comes back as the id stored in the action's data.
 */
#include "ui/kit/MenuModel.h"

#include <QAction>
#include <QColor>
#include <QIcon>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QWidget>

#include "platform/Log.h"

namespace tavix::ui {
namespace {

constexpr int kMaxDepth = 16;  // submenus deeper than this (or cycles) are not rendered
// Either flag disables an item; the two are not told apart when rendering.
constexpr uint32_t kEnableMask = MF_GRAYED | MF_DISABLED;

QString CssColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)).name(); }

// Black or white text, whichever reads better on the background.
QString TextColorOn(COLORREF background) {
  // The weights add up to 1000, so the result stays within 0 to 255. Pure red gives 76 and gets
  // white text, pure green gives 149 and gets black.
  const int luma = (299 * GetRValue(background) + 587 * GetGValue(background) + 114 * GetBValue(background)) / 1000;
  return luma < 128 ? QStringLiteral("#ffffff") : QStringLiteral("#000000");
}

// The arguments fill %1 to %7 in order, so their order must follow the sheet. The third, c.bitmap,
// colours both the border and the separators.
QString StyleSheetOf(const MenuColors& c) {
  return QStringLiteral(
             "QMenu { background-color: %1; color: %2; border: 1px solid %3; }"
             "QMenu::item:selected { background-color: %4; color: %5; }"
             "QMenu::item:disabled { color: #808080; }"
             "QMenu::separator { height: 1px; background: %3; margin: 2px 4px; }"
             "QMenu::indicator { background-color: %6; border: 1px solid %7; }")
      .arg(CssColor(c.menu), TextColorOn(c.menu), CssColor(c.bitmap), CssColor(c.selected),
           TextColorOn(c.selected), CssColor(c.checkBackground), CssColor(c.checkBorder));
}

// Keeps a submenu beside its parent item: the toolkit opens it on the right whenever it fits
// there, even when that covers the menus it came from (a menu chain opened leftwards from the
// screen's right edge). Then it goes to the parent's left, when that is on the screen.
class BesideParent : public QObject {
 public:
  // Being a child of the submenu, the filter is deleted along with it and needs no other owner.
  BesideParent(QMenu* sub, QMenu* parent) : QObject(sub), sub_(sub), parent_(parent) { sub->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == sub_ && event->type() == QEvent::Show) Place();
    // Lets the event through, as the menu must still handle its own showing.
    return false;
  }

 private:
  bool CoversAChainMenu(const QRect& place) const {
    // Climbs from the parent menu through its ancestors. The chain can end in an ordinary owner
    // widget, which the cast leaves out of the test.
    for (QWidget* menu = parent_; menu; menu = menu->parentWidget()) {
      if (qobject_cast<QMenu*>(menu) && menu->isVisible() && menu->geometry().intersects(place)) return true;
    }
    return false;
  }

  void Place() {
    const QRect place = sub_->geometry();
    if (!CoversAChainMenu(place)) return;
    const QScreen* screen = parent_->screen() ? parent_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect parent = parent_->geometry();
    // Edge to edge with the parent: a parent at x 500 and a submenu 120 wide give x 380, covering
    // 380 to 499. On the other side, QRect::right() is the last column inside, hence the + 1.
    const QRect left(QPoint(parent.left() - place.width(), place.top()), place.size());
    const QRect right(QPoint(parent.right() + 1, place.top()), place.size());
    // Left is tried first. If neither side is free and fully on the screen, or no screen is known,
    // the submenu stays where the toolkit put it.
    for (const QRect& side : {left, right}) {
      if (area.contains(side) && !CoversAChainMenu(side)) {
        sub_->move(side.topLeft());
        return;
      }
    }
  }

  QMenu* sub_;
  QMenu* parent_;
};

}  // namespace

MenuModel::MenuModel() = default;

MenuModel::~MenuModel() = default;

bool MenuModel::AppendMenu(uint32_t flags, uint32_t id, const std::string& text, const std::string& iconPath) {
  // A popup needs a submenu, which only AppendPopup can supply.
  if (flags & MF_POPUP) return false;
  MenuItem item;
  item.flags = flags;
  if (!(flags & MF_SEPARATOR)) {
    item.text = text;
    item.id = id;
    item.iconPath = iconPath;
  }
  items_.push_back(std::move(item));
  return true;
}

bool MenuModel::AppendPopup(uint32_t flags, std::shared_ptr<MenuModel> submenu, const std::string& text) {
  if (!submenu || submenu.get() == this) return false;
  MenuItem item;
  // The separator bit has to go: Fill and FindCommandAt test it before looking at the submenu,
  // which would then never be shown or searched.
  item.flags = (flags | MF_POPUP) & ~MF_SEPARATOR;
  item.text = text;
  item.submenu = std::move(submenu);
  items_.push_back(std::move(item));
  return true;
}

const MenuItem* MenuModel::GetItem(int index) const {
  if (index < 0 || index >= GetMenuItemCount()) return nullptr;
  // Points into items_, so it must not be kept across RemoveAll.
  return &items_[static_cast<size_t>(index)];
}

MenuItem* MenuModel::GetItem(int index) {
  if (index < 0 || index >= GetMenuItemCount()) return nullptr;
  return &items_[static_cast<size_t>(index)];
}

MenuItem* MenuModel::FindCommand(uint32_t id) { return FindCommandAt(id, 0); }

MenuItem* MenuModel::FindCommandAt(uint32_t id, int depth) {
  // The depth limit also ends the walk when submenus form a cycle.
  if (depth > kMaxDepth) return nullptr;
  // Searches depth first in menu order and returns the first match, so a later item with the same
  // id is not reached. An item that opens a submenu is never matched by its own id.
  for (MenuItem& item : items_) {
    if (item.flags & MF_SEPARATOR) continue;
    if (item.submenu) {
      if (MenuItem* found = item.submenu->FindCommandAt(id, depth + 1)) return found;
    } else if (item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

bool MenuModel::IsSeparator(int index) const {
  const MenuItem* item = GetItem(index);
  return item && (item->flags & MF_SEPARATOR);
}

bool MenuModel::EnableMenuItem(uint32_t id, uint32_t enableFlags) {
  MenuItem* item = FindCommand(id);
  if (!item) return false;
  // Replaces both bits at once and ignores other bits passed in, so flags with neither bit enable
  // the item and a check mark survives. A submenu shared by several menus changes in all of them.
  item->flags = (item->flags & ~kEnableMask) | (enableFlags & kEnableMask);
  return true;
}

bool MenuModel::CheckMenuItem(uint32_t id, bool checked) {
  MenuItem* item = FindCommand(id);
  if (!item) return false;
  item->flags = checked ? (item->flags | MF_CHECKED) : (item->flags & ~MF_CHECKED);
  return true;
}

void MenuModel::RemoveAll() { items_.clear(); }

void MenuModel::SetMenuColors(const MenuColors& colors) {
  colors_ = colors;
  hasColors_ = true;
}

// With a parent, Qt deletes the menu along with it; without one, the caller has to delete it.
QMenu* MenuModel::Render(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  Fill(menu, 0);
  return menu;
}

void MenuModel::Fill(QMenu* menu, int depth) const {
  if (hasColors_) menu->setStyleSheet(StyleSheetOf(colors_));
  for (const MenuItem& item : items_) {
    const bool enabled = !(item.flags & kEnableMask);
    if (item.flags & MF_SEPARATOR) {
      menu->addSeparator();
    } else if (item.submenu) {
      QMenu* sub = menu->addMenu(QString::fromStdString(item.text));
      new BesideParent(sub, menu);
      sub->setEnabled(enabled);
      // Render starts at depth 0, so menus are filled down to depth 16. Without the limit, a cycle
      // of submenus would recurse until the stack ran out.
      if (depth + 1 <= kMaxDepth) {
        item.submenu->Fill(sub, depth + 1);
      } else {
        TAVIX_LOG_WARN("menu nested too deeply: submenu left empty");
      }
    } else {
      QAction* action = menu->addAction(QString::fromStdString(item.text));
      // CommandIdOf reads the id back from here. Submenu entries and separators get no data and so
      // read as 0.
      action->setData(QVariant::fromValue<uint>(item.id));
      action->setEnabled(enabled);
      // Only checked items are made checkable, so an unchecked one is added as an ordinary action.
      if (item.flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
      }
      if (!item.iconPath.empty()) action->setIcon(QIcon(QString::fromStdString(item.iconPath)));
    }
  }
}

uint32_t MenuModel::TrackPopup(QPoint screenPos, QWidget* owner) const {
  QMenu* menu = Render(owner);
  QAction* chosen = menu->exec(screenPos);
  // The id must be read before the delete, because the chosen action belongs to the menu.
  // Dismissing gives a null action and so 0, which a command with id 0 could not be told from.
  const uint32_t id = CommandIdOf(chosen);
  delete menu;
  return id;
}

uint32_t MenuModel::CommandIdOf(const QAction* action) {
  if (!action) return 0;
  return action->data().toUInt();
}

}  // namespace tavix::ui
