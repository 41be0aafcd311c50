/*
 * Shows a month's log entries in pages and exports the page on show. Refresh fills the user list
 * and, while initialised_ is 0, sets up the month, the tree and the columns; RunQuery does nothing
 * before that. A change of user, date or tree item leads to RunQuery, which builds a LogQuery from
 * the controls, asks logs_ for one row more than a page holds and passes the result to FillList.
 * Paging relies on the ids kept in the rows' item data and in pageStack_. The text export reads
 * the list itself and makes no new query.
 */
#include "View/devices/CLogQueryDlg.h"

#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QRegion>
#include <QScreen>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <ctime>

#include "View/devices/CDevHealthDlgText.h"
#include "config/CClientConfig.h"
#include "config/CLogDb.h"
#include "config/CUserStore.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/ShellOpen.h"
#include "ui/CCtrlColorChange.h"
#include "ui/ControlUtils.h"
#include "ui/LogExcelExport.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/IModalService.h"
#include "ui/kit/MenuModel.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/ReportListView.h"

namespace tavix {

namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using LogDlg = CLogQueryDlg;

// The four numbers after a caption are x, y, width and height. The user list is marked NoTranslate
// because its entries are user ids and names. The page buttons start disabled, and RunQuery
// enables them once there is a page to go to.
ui::DialogTemplate MakeLogTemplate() {
  ui::DialogTemplate t;
  t.caption = "Log Query";
  t.cx = 528;
  t.cy = 363;
  auto& c = t.controls;
  c.push_back({LogDlg::kUserLabel, CtrlKind::Static, "User:", 8, 28, 30, 10, 0});
  c.push_back({LogDlg::kUsers, CtrlKind::ComboDropList, "", 40, 26, 112, 120, CtrlStyle::NoTranslate});
  c.push_back({LogDlg::kDateLabel, CtrlKind::Static, "Date:", 8, 46, 30, 10, 0});
  c.push_back({LogDlg::kDate, CtrlKind::DateTimePicker, "", 40, 44, 112, 13, 0});
  c.push_back({LogDlg::kTree, CtrlKind::Tree, "", 8, 62, 144, 274, 0});
  c.push_back({LogDlg::kList, CtrlKind::ReportList, "", 158, 26, 362, 310, 0});
  c.push_back({LogDlg::kExport, CtrlKind::PushButton, "Export", 8, 342, 56, 16, 0});
  c.push_back({LogDlg::kPrevious, CtrlKind::PushButton, "Previous Page", 332, 342, 60, 16, CtrlStyle::Disabled});
  c.push_back({LogDlg::kNext, CtrlKind::PushButton, "Next Page", 396, 342, 60, 16, CtrlStyle::Disabled});
  c.push_back({LogDlg::kCancel, CtrlKind::PushButton, "Cancel", 464, 342, 56, 16, 0});
  return t;
}

// One row of the three tables below. GetTypeText chooses the table by log type and searches it by
// code; text is the untranslated wording and goes through Tr on the way out.
struct TypeName {
  int code;
  const char* text;
};
constexpr std::array<TypeName, 5> kSystemTypes{
    {{0, "User Login"}, {1, "User Logout"}, {2, "Config Operation"}, {3, "System Error"}, {4, "Password Modify"}}};
constexpr std::array<TypeName, 24> kAppTypes{{{1000, "Real Monitor"},
                                              {1001, "Real Monitor Fail"},
                                              {1002, "Device Talk"},
                                              {1003, "Alarm Armoperate"},
                                              {1004, "PTZ Control"},
                                              {1005, "Record Play"},
                                              {1006, "Record Download"},
                                              {1007, "Device Config"},
                                              {1008, "Sync Device Time"},
                                              {1009, "Change Channel Name"},
                                              {1010, "Start Scheme"},
                                              {1011, "Stop Scheme"},
                                              {1012, "Device Login"},
                                              {1013, "Reboot Device"},
                                              {1014, "Device Offline"},
                                              {1015, "Device Logout"},
                                              {1016, "VAROvadori"},
                                              {1017, "VORNControl"},
                                              {1018, "Start Record Plan"},
                                              {1019, "Stop Record Plan"},
                                              {1020, "Backup Local Record"},
                                              {1021, "Delete Local Record"},
                                              {1022, "Alarm Recording"},
                                              {1023, "Write Disk Error"}}};
constexpr std::array<TypeName, 5> kAlarmTypes{
    {{3000, "Motion Detect"}, {3001, "Video Lost"}, {3002, "Video Cover"}, {3003, "Outer Alarm"}, {3200, "Other Alarms"}}};

struct Category {
  const char* text;
  int logType;
  std::vector<int> children;  // sub-types offered as filters, in tree order
};
// The children are a selection from the tables above: 1007 has a tree item, while 1000 has none
// although GetTypeText can name it. No code appears under two categories, which lets a sub-type's
// tag identify one tree item.
const std::array<Category, 3>& Categories() {
  static const std::array<Category, 3> categories{
      {{"App Log", 1, {1007, 1009, 1010, 1011, 1012, 1013, 1014, 1015, 1018, 1019}},
       {"System Log", 0, {0, 1, 2, 4}},
       {"Alarm Log", 2, {3000, 3001, 3002, 3003, 3200}}}};
  return categories;
}

struct LogColumn {
  const char* heading;
  int width;
  int format;
};
// The position in this array is the column number. FillList writes its cells by that number and
// InitColumns widens columns 1 and 5, so a change of order here has to be made there too.
constexpr std::array<LogColumn, 6> kLogColumns{{{"No.", 40, ui::ReportListView::kFormatCenter},
                                          {"Date", 120, ui::ReportListView::kFormatLeft},
                                          {"User", 50, ui::ReportListView::kFormatLeft},
                                          {"Type", 120, ui::ReportListView::kFormatLeft},
                                          {"Desc", 240, ui::ReportListView::kFormatLeft},
                                          {"BeginEndTime", 240, ui::ReportListView::kFormatLeft}}};

// Rows in their band colours (the selected row in the selection colours), each cell's text
// 5 pixels in from its sides on one line, column 0 centred; grid lines.
class BandDelegate : public QStyledItemDelegate {
 public:
  BandDelegate(QObject* parent, QColor selBack, QColor selText)
      : QStyledItemDelegate(parent), selBack_(selBack), selText_(selText) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QVariant back = index.data(Qt::BackgroundRole);
    if (selected) {
      painter->fillRect(option.rect, selBack_);
    } else if (back.canConvert<QBrush>()) {
      painter->fillRect(option.rect, back.value<QBrush>());
    }
    const QVariant fore = index.data(Qt::ForegroundRole);
    // The selection colour wins over the row's own colour, and the palette's text colour serves
    // rows that have none.
    painter->setPen(selected ? selText_ : (fore.canConvert<QBrush>() ? fore.value<QBrush>().color() : option.palette.color(QPalette::Text)));
    const QRect text = option.rect.adjusted(5, 0, -5, 0);
    const Qt::Alignment align = (index.column() == 0 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    painter->setFont(option.font);
    painter->drawText(text, static_cast<int>(align | Qt::TextSingleLine),
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    // Just the right and bottom edges are drawn, so neighbouring cells share one grid line instead
    // of showing two side by side.
    painter->setPen(QColor(200, 200, 200));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // The 10 extra pixels match the 5 that paint leaves free on either side of the text; without
    // them a column sized to its contents would elide its longest text.
    return QSize(base.width() + 10, base.height() + 4);
  }

 private:
  QColor selBack_;
  QColor selText_;
};

// A COLORREF keeps red in its lowest byte, then green, then blue: 0x000080FF becomes red 255,
// green 128, blue 0.
QColor Colour(COLORREF c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }
QString Css(COLORREF c) { return Colour(c).name(); }

struct Ymd {
  int y = 0, m = 0, d = 0;
  bool operator==(const Ymd&) const = default;
};
// Years count from 1900 and months from 0 in tm, hence the two corrections. A time that cannot be
// converted gives 0, 0, 0, which equals no real date.
Ymd LocalDate(time_t t) {
  tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

CLogQueryDlg::CLogQueryDlg(CLogDb& logs, CUserStore& users, CClientConfig& config, ILogQueryHost* host,
                           QWidget* parent)
    : CSkinDialog(MakeLogTemplate(), parent), logs_(logs), users_(users), config_(config), host_(host) {
  setObjectName(QStringLiteral("CLogQueryDlg"));
  SetResizableTitleStrip(17.5);
  setWindowTitle(QString::fromStdString(Tr("Log Query")));
  // The controls are laid out for the template's size, then fitted to the skin's.
  CWndResizeInfo fit;
  RecordLayout(fit);
  BindSkin(skin_, config_.LogQueryDlg.MainSettings);
  ApplyResizeLayout(this, fit.baseWidth, fit.baseHeight, width(), height(), fit.items);
  skin_.title.SetText(Tr("Log Query"));
  // Centring comes after the skin's size has been applied, because it is worked out from the
  // present width and height.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }

  // Records the anchors again, this time with the fitted width and height as the base, since the
  // first record was made for the template's size.
  RecordLayout(ResizeInfo());

  // A drop list paints its face with the button colour: the skin's colours there too.
  if (auto* combo = Item<QComboBox>(kUsers)) {
    QPalette palette = combo->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, QPalette::Button, palette.color(group, QPalette::Base));
    }
    combo->setPalette(palette);
  }
  if (ui::DateTimePicker* picker = DatePicker()) {
    SetDateRange2000To2020(picker);
    // The signals are connected before the set-up has run; until Refresh sets initialised_,
    // RunQuery returns at once.
    QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { RunQuery(0); });
  }
  if (QTreeWidget* tree = Tree()) {
    QObject::connect(tree, &QTreeWidget::currentItemChanged, this, [this] { RunQuery(0); });
  }
  if (ui::ReportListView* list = List()) {
    const SkinListViewColors& c = config_.ListViewColors;
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    // setItemDelegate does not take ownership, so the delegate is given the list as its parent and
    // is destroyed with it.
    list->setItemDelegate(new BandDelegate(list, Colour(c.ListView_ColorSelBack), Colour(c.ListView_ColorSelText)));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsClickable(false);
    // Rows without colours of their own are written in the text that suits the ground.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, Colour(c.ListView_ColorBack));
    palette.setColor(QPalette::Text, CCtrlColorChange::TextOn(Colour(c.ListView_ColorBack)));
    list->setPalette(palette);
    list->setStyleSheet(QStringLiteral("QTreeView { background: %1; }"
                                       "QTreeView::item:selected { background: %2; color: %3; }")
                            .arg(Css(c.ListView_ColorBack), Css(c.ListView_ColorSelBack), Css(c.ListView_ColorSelText)));
  }
  SetDraggable(true);
  SetDragMargins(30, 10, 10, 10);
  hide();
}

CLogQueryDlg::~CLogQueryDlg() = default;

// The constructor calls this twice, for two different layouts and sizes. Clearing the items first
// means that a layout recorded again does not hold a control twice.
void CLogQueryDlg::RecordLayout(CWndResizeInfo& layout) {
  layout.items.clear();
  layout.baseWidth = width();
  layout.baseHeight = height();
  for (int id : {kClose, kSizeSwitch}) AddResizeItemById(this, id, 1, 0, 0, 1, 0, 0, layout.items);
  for (int id : {kUserLabel, kDateLabel, kUsers, kDate}) AddResizeItemById(this, id, 1, 0, 1, 0, 1, 1, layout.items);
  AddResizeItemById(this, kTree, 1, 1, 1, 0, 0, 1, layout.items);
  AddResizeItemById(this, kList, 1, 1, 1, 1, 0, 0, layout.items);
  AddResizeItemById(this, kExport, 0, 1, 1, 0, 1, 1, layout.items);
  for (int id : {kPrevious, kNext, kCancel}) AddResizeItemById(this, id, 0, 1, 0, 1, 1, 1, layout.items);
}

ui::ReportListView* CLogQueryDlg::List() const { return Item<ui::ReportListView>(kList); }
QTreeWidget* CLogQueryDlg::Tree() const { return Item<QTreeWidget>(kTree); }
ui::DateTimePicker* CLogQueryDlg::DatePicker() const { return Item<ui::DateTimePicker>(kDate); }

// Log type 0 searches the system table, 1 the app table and 2 the alarm table. Type 1 with
// sub-type 1007 gives the translated "Device Config", whereas type 2 with 1007 gives -1, since a
// code is looked up in its own table alone.
int CLogQueryDlg::GetTypeText(int logType, int subType, std::string& text) {
  auto find = [&](const auto& table) {
    for (const TypeName& t : table) {
      if (t.code == subType) {
        text = Tr(t.text);
        return 0;
      }
    }
    return -1;
  };
  switch (logType) {
    case 0:
      return find(kSystemTypes);
    case 1:
      return find(kAppTypes);
    case 2:
      return find(kAlarmTypes);
    default:
      return -1;
  }
}

int CLogQueryDlg::Refresh() {
  FillUserList();
  if (initialised_ == 0) {
    InitDatePicker();
    BuildTypeTree();
    InitColumns();
    EnableItem(kExport, false);
    // Has to come before RunQuery below, which returns without a query while this is 0. It stays 1
    // until OnBnClickedClose, so further calls of Refresh keep the chosen month and tree item.
    initialised_ = 1;
  }
  RunQuery(0);
  return 0;
}

// Fills the list with the current user alone, or with the users from users_ as well when the
// current user is the configured super user. Signals are blocked meanwhile, so the refill starts
// no queries; Refresh runs one afterwards. An earlier choice is not kept: the first entry is
// selected again.
void CLogQueryDlg::FillUserList() {
  auto* combo = Item<QComboBox>(kUsers);
  if (!combo) return;
  const QSignalBlocker block(combo);
  combo->clear();
  // The item data holds the length of the id in bytes, so that RunQuery can cut the id back out of
  // the text. For id "op1" and name "Night Desk" the text is "op1 - Night Desk" and the data 3.
  auto add = [combo](const std::string& text, size_t idLength) {
    combo->addItem(QString::fromStdString(text), static_cast<int>(idLength));
  };
  auto entry = [](const UserInfo& u) { return u.name.empty() ? u.id : u.id + " - " + u.name; };
  const UserInfo& current = users_.CurrentUser();
  if (!config_.SUser_ID.empty() && current.id == config_.SUser_ID) {
    add(config_.SUser_ID + " - " + Tr("Super Manage User"), config_.SUser_ID.size());
    std::vector<UserInfo> all;
    users_.GetUsers("", all);
    for (const UserInfo& u : all) add(entry(u), u.id.size());
  } else {
    add(entry(current), current.id.size());
  }
  if (combo->count() > 1) {
    // The length -1 marks the entry that stands for no particular user; RunQuery then leaves the
    // query's userId unset.
    combo->insertItem(0, QString::fromStdString(Tr("All User")), -1);
    combo->setCurrentIndex(0);
    combo->setEnabled(true);
  } else {
    // With a single entry there is nothing to choose, so the list is disabled but still shows
    // whose log is queried.
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    combo->setEnabled(false);
  }
}

void CLogQueryDlg::InitDatePicker() {
  ui::DateTimePicker* picker = DatePicker();
  if (!picker) return;
  const QSignalBlocker block(picker);
  const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
  // Follows the order of the locale's short date: a format that starts with the year, such as
  // yyyy/M/d, gives yyyy-MM, and others give MM-yyyy.
  picker->setDisplayFormat(shortFormat.startsWith(QLatin1Char('y')) ? QStringLiteral("yyyy-MM") : QStringLiteral("MM-yyyy"));
  const Ymd today = LocalDate(platform::WallTime());
  // RunQuery passes on just the year and the month. Day 1 is used because it exists in every
  // month, which day 31 does not.
  picker->SetDate(QDateTime(QDate(today.y, today.m, 1), QTime(0, 0, 0)));
}

// Builds three levels: the root, the categories and their sub-types. The tag in Qt::UserRole tells
// the levels apart by its high bit and carries the code in the low bits: "App Log" is 0x20000001
// and its "Device Config" (1007) is 0x100003EF. RunQuery takes the tags apart again, so both must
// agree on the bits.
void CLogQueryDlg::BuildTypeTree() {
  QTreeWidget* tree = Tree();
  if (!tree) return;
  const QSignalBlocker block(tree);
  tree->clear();
  auto* root = new QTreeWidgetItem(tree, {QString::fromStdString(Tr("Log"))});
  root->setData(0, Qt::UserRole, kRootData);
  for (const Category& category : Categories()) {
    auto* item = new QTreeWidgetItem(root, {QString::fromStdString(Tr(category.text))});
    item->setData(0, Qt::UserRole, kCategoryBit | static_cast<uint32_t>(category.logType));
    for (int sub : category.children) {
      std::string text;
      GetTypeText(category.logType, sub, text);
      auto* child = new QTreeWidgetItem(item, {QString::fromStdString(text)});
      child->setData(0, Qt::UserRole, kSubTypeBit | static_cast<uint32_t>(sub));
    }
  }
  root->setExpanded(true);
  // The root stands for no log type, so the query that follows the set-up leaves the list empty
  // until a category or sub-type is picked.
  tree->setCurrentItem(root);
}

// Walks the whole tree, nested items included, and compares the full tag with its level bit. A
// bare code such as 1007 therefore finds nothing; kSubTypeBit has to be added.
QTreeWidgetItem* CLogQueryDlg::FindTreeItem(uint32_t tag) const {
  QTreeWidget* tree = Tree();
  if (!tree) return nullptr;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->data(0, Qt::UserRole).toUInt() == tag) return *it;
  }
  return nullptr;
}

void CLogQueryDlg::InitColumns() {
  ui::ReportListView* list = List();
  if (!list) return;
  list->DeleteAllItems();
  while (list->GetColumnCount() > 0) list->DeleteColumn(0);
  // The time columns are at least as wide as their texts in the list's font.
  const QFontMetrics metrics(list->font());
  const int stamp = metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
  // The widths are those of a 6-pixel average character; a wider font widens them.
  const double scale = std::max(1.0, metrics.averageCharWidth() / 6.0);
  for (size_t i = 0; i < kLogColumns.size(); ++i) {
    // With an average character 9 pixels wide the scale is 1.5 and the first column grows from 40
    // to 60 pixels. A narrower font leaves the scale at 1.
    int width = static_cast<int>(kLogColumns[i].width * scale);
    if (i == 1) width = std::max(width, stamp);
    // This column shows a start and a stop time, so it needs room for two stamps.
    if (i == 5) width = std::max(width, 2 * stamp);
    list->InsertColumn(static_cast<int>(i), Tr(kLogColumns[i].heading), kLogColumns[i].format, width);
  }
}

void CLogQueryDlg::ClearList() {
  if (ui::ReportListView* list = List()) list->DeleteAllItems();
}

// Reads the user, month and tree item afresh for each call, then sets where the page starts from
// the direction. Before the set-up, or with a date outside the accepted range, it returns 0 and
// leaves the list as it is.
int CLogQueryDlg::RunQuery(int direction) {
  if (initialised_ == 0) return 0;
  ui::DateTimePicker* picker = DatePicker();
  const QDate date = picker ? picker->GetDate().date() : QDate();
  if (!date.isValid() || !IsDateInRange(static_cast<unsigned>(date.year()), static_cast<unsigned>(date.month()),
                                        static_cast<unsigned>(date.day()))) {
    return 0;
  }
  QTreeWidget* tree = Tree();
  QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
  if (!item) return -1;
  const uint32_t tag = item->data(0, Qt::UserRole).toUInt();
  int32_t logType = 0;
  int32_t subType = -1;
  // A category tag asks for the whole log type, with subType left at -1. A sub-type tag does not
  // hold its category, so that is read from the parent: 0x100003EF below "App Log" gives sub-type
  // 1007 and log type 1.
  if (tag & kCategoryBit) {
    logType = static_cast<int32_t>(tag & ~kCategoryBit);
  } else if ((tag & kSubTypeBit) && item->parent()) {
    subType = static_cast<int32_t>(tag & ~kSubTypeBit);
    logType = static_cast<int32_t>(item->parent()->data(0, Qt::UserRole).toUInt() & ~kCategoryBit);
  } else {
    // The root has neither bit. There is nothing to query, so the list is emptied and the buttons
    // that depend on its rows are disabled.
    ClearList();
    EnableItem(kExport, false);
    EnableItem(kPrevious, false);
    EnableItem(kNext, false);
    return 0;
  }

  LogQuery query;
  query.year = date.year();
  query.month = date.month();
  query.logType = logType;
  query.subType = subType;
  // Gives 1 for the alarm log (type 2) and 0 for types 0 and 1.
  query.kind = (logType & 2) != 0 ? 1 : 0;
  // The extra row is not shown; its presence tells that a next page exists. With 1001 results,
  // 1000 are listed and Next is enabled.
  query.maxRows = kPageRows + 1;
  if (auto* combo = Item<QComboBox>(kUsers); combo && combo->currentIndex() >= 0) {
    const int length = combo->currentData().toInt();
    // The length counts bytes, so the cut is made on the UTF-8 string and not on the QString,
    // whose length differs for ids outside ASCII.
    if (length >= 0) query.userId = combo->currentText().toStdString().substr(0, static_cast<size_t>(length));
  }

  ui::ReportListView* list = List();
  // Going back takes the start of the previous page from the stack. With an empty stack the first
  // page is already on show and nothing changes.
  if (direction < 0) {
    if (pageStack_.empty()) return 0;
    query.firstId = pageStack_.back();
    pageStack_.pop_back();
    pageOffset_ = std::max(0, pageOffset_ - kPageRows);
  } else if (direction > 0) {
    if (!list || list->GetItemCount() == 0) return 0;
    // The item data holds the id together with kBandBit, which FillList sets for the second
    // colour; it has to be masked off before the value is used as an id.
    const auto idOf = [list](int row) { return static_cast<int32_t>(static_cast<uint32_t>(list->GetItemData(row)) & ~kBandBit); };
    pageStack_.push_back(idOf(0));
    // The next page starts one past the last listed id, which relies on the rows being in
    // ascending order of id. If the first page runs from id 5 to id 1300, 5 is pushed, 1301 is
    // asked for and pageOffset_ becomes 1000.
    query.firstId = idOf(list->GetItemCount() - 1) + 1;
    pageOffset_ += kPageRows;
  } else {
    pageStack_.clear();
    query.firstId = 0;
    pageOffset_ = 0;
  }
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  // A failed query is shown as an empty page. The stack has moved by then, so after a failed step
  // forward Previous is still enabled and leads back.
  if (logs_.Query(query) != 0) query.results.clear();
  FillList(query.results);
  if (list && list->GetItemCount() > 0) {
    list->setCurrentItem(list->topLevelItem(0));
    list->SetItemSelected(0, true);
    EnableItem(kExport, true);
  } else {
    EnableItem(kExport, false);
  }
  // Tests the number of results and not the rows in the list, which FillList limits to kPageRows.
  EnableItem(kNext, static_cast<int>(query.results.size()) > kPageRows);
  EnableItem(kPrevious, !pageStack_.empty());
  QGuiApplication::restoreOverrideCursor();
  return 0;
}

// Replaces the list's rows with one page. Repainting is switched off while up to 1000 rows are
// added, and is switched back on at the end.
void CLogQueryDlg::FillList(const std::vector<LogEntry>& entries) {
  ui::ReportListView* list = List();
  if (!list) return;
  list->setUpdatesEnabled(false);
  list->DeleteAllItems();
  const SkinListViewColors& colours = config_.ListViewColors;
  const QBrush back[2] = {QBrush(Colour(colours.ListView_ColorRow_1_Back)), QBrush(Colour(colours.ListView_ColorRow_2_Back))};
  const QBrush fore[2] = {QBrush(Colour(colours.ListView_ColorRow_1_Text)), QBrush(Colour(colours.ListView_ColorRow_2_Text))};
  int band = 0;
  // The banding starts from today's date in band 0, so a first row from another day already
  // switches to band 1. If today is the 12th, rows that start on the 3rd, the 3rd and the 4th get
  // bands 1, 1 and 0.
  Ymd bandDate = LocalDate(platform::WallTime());
  const size_t count = std::min(entries.size(), static_cast<size_t>(kPageRows));
  for (size_t r = 0; r < count; ++r) {
    const LogEntry& e = entries[r];
    // Numbers run on across pages: with pageOffset_ at 1000 the third row is numbered 1003.
    const int row = list->InsertItem(static_cast<int>(r), std::to_string(static_cast<int>(r) + pageOffset_ + 1));
    const Ymd start = LocalDate(e.startTime);
    if (!(start == bandDate)) {
      band = 1 - band;
      bandDate = start;
    }
    // Packs the band into the top bit beside the id. Ids therefore have to stay below 0x80000000,
    // or RunQuery would read back a different one.
    const uint32_t tag = static_cast<uint32_t>(e.id) | (band != 0 ? kBandBit : 0u);
    list->SetItemData(row, static_cast<intptr_t>(tag));
    std::string type;
    // The result is not checked: for an unknown code the text stays empty and so does the cell.
    GetTypeText(e.logType, e.subType, type);
    list->SetItemText(row, 1, devhealth::LocalTimeText(e.updateTime));
    list->SetItemText(row, 2, e.userId);
    list->SetItemText(row, 3, type);
    list->SetItemText(row, 4, e.information);
    list->SetItemText(row, 5, devhealth::LocalTimeText(e.startTime) + " -- " + devhealth::LocalTimeText(e.stopTime));
    if (QTreeWidgetItem* item = list->topLevelItem(row)) {
      for (int c = 0; c < list->GetColumnCount(); ++c) {
        item->setBackground(c, back[band]);
        item->setForeground(c, fore[band]);
      }
    }
  }
  list->setUpdatesEnabled(true);
  list->viewport()->update();
}

void CLogQueryDlg::OnBnClickedClose() {
  hide();
  pageStack_.clear();
  pageOffset_ = 0;
  // With this at 0, a change signal from the controls starts no query, and the next Refresh builds
  // the month, tree and columns anew. The host is told last, when the paging state has already
  // been reset.
  initialised_ = 0;
  ClearList();
  if (host_) host_->LogQueryClosed();
}

void CLogQueryDlg::OnExport() {
  ui::MenuModel menu;
  menu.AppendMenu(ui::MF_STRING, kExportText, Tr("Txt File"));
  menu.AppendMenu(ui::MF_STRING, kExportExcel, Tr("Excel File"));
  // Passes on whatever the menu returned; OnExportCommand answers -1 to a value that is neither of
  // the two commands.
  OnExportCommand(ui::ModalTrackMenu(menu, QCursor::pos(), this));
}

int CLogQueryDlg::OnExportCommand(uint32_t command) {
  if (command == kExportExcel) return ExportLogToExcel(this, List());
  if (command != kExportText) return -1;
  const ui::FileChoice choice =
      ui::ModalChooseFile(this, false, ui::OFN_OVERWRITEPROMPT, Tr("Txt File") + "(*.txt)|*.txt|");
  if (!choice.accepted || choice.path.empty()) return -1;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  const int result = ExportListToText(List(), choice.path);
  QGuiApplication::restoreOverrideCursor();
  // ExportListToText reports a failed write as -1, but here -1 already means that no export was
  // made, so the failure becomes -2.
  return result == 0 ? 0 : -2;
}

// Takes two passes: the first finds the column widths over the headings and the rows, the second
// writes the padded lines. Rows on other pages are not included, as the list holds a single page.
int CLogQueryDlg::ExportListToText(ui::ReportListView* list, const std::string& path) {
  if (!list) return 0;
  const int columns = list->GetColumnCount();
  const int rows = list->GetItemCount();
  if (columns < 1 || rows < 1) return 0;
  std::vector<size_t> widths(static_cast<size_t>(columns), 0);
  for (int c = 0; c < columns; ++c) {
    size_t w = list->GetColumnText(c).size();
    for (int r = 0; r < rows; ++r) w = std::max(w, list->GetItemText(r, c).size());
    widths[static_cast<size_t>(c)] = w + 5;
  }
  std::string text;
  auto cell = [&](const std::string& value, int c) {
    text += value;
    // The width is the longest text plus 5, so the subtraction cannot go below zero and at least 5
    // spaces part two columns. If the longest text has 13 bytes, the width is 18 and a text of 10
    // bytes gets 8 spaces. The last column is not padded, which avoids trailing spaces.
    if (c < columns - 1) text.append(widths[static_cast<size_t>(c)] - value.size(), ' ');
  };
  for (int c = 0; c < columns; ++c) cell(list->GetColumnText(c), c);
  for (int r = 0; r < rows; ++r) {
    // The line break goes before each row and so also ends the heading line; the one after the
    // loop ends the last row.
    text += "\r\n";
    for (int c = 0; c < columns; ++c) cell(list->GetItemText(r, c), c);
  }
  text += "\r\n";
  // The file is opened only after a successful write, and what becomes of the viewer does not
  // affect the result.
  if (!platform::WriteFileAtomically(path, text)) return -1;
  platform::ShellOpen(path);
  return 0;
}

// Handles the buttons and the user list; date and tree changes reach RunQuery through the signals
// connected in the constructor. The user list reports other events under the same id, so its code
// is tested for a change of selection.
void CLogQueryDlg::OnCommand(int id, int code) {
  switch (id) {
    case kUsers:
      if (code == CDialogControls::kSelChange) RunQuery(0);
      return;
    case kNext:
      RunQuery(1);
      return;
    case kPrevious:
      RunQuery(-1);
      return;
    case kExport:
      OnExport();
      return;
    case kCancel:
    case kClose:
      OnBnClickedClose();
      return;
    case kSizeSwitch:
      ToggleSize();
      return;
    default:
      CSkinDialog::OnCommand(id, code);
  }
}

}  // namespace tavix
