// The configuration control's shell: construction and end, the host's callbacks, the
// lent windows, the tree build, selection and layout, the load progress window, the
// dispatch table and the registration entry points.
#include "controls/paramdesk/CParamdeskCtrl.h"

#include <QEvent>
#include <QMetaObject>
#include <QResizeEvent>
#include <QThread>
#include <atomic>

#include "controls/paramdesk/CLoadConfigDlg.h"
#include "controls/paramdesk/CManagerSource.h"
#include "controls/paramdesk/CPageTreeBuilder.h"
#include "controls/paramdesk/CTreeView.h"
#include "controls/paramdesk/ParamdeskIds.h"
#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/pages/PageMakers.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/Log.h"
#include "platform/ObjectHandles.h"
#include "platform/ThreadCheck.h"
#include "platform/com/ControlLibrary.h"
#include "ui/base/TextConvert.h"

namespace tavix::paramdesk {

namespace {

std::atomic<int> g_live{0};
constexpr int kTreeWidth = 180;
constexpr int kRepaintDelay = 100;  // ms
constexpr size_t kUserNameBytes = 255;

// Gives null when the handle leads to no object or to one that is not a widget, so callers must
// test the result.
QWidget* WidgetOf(int32_t handle) { return qobject_cast<QWidget*>(platform::ObjectFromHandle(handle)); }

}  // namespace

CParamdeskCtrl::CParamdeskCtrl(QWidget* parent)
    : QWidget(parent), slots_(MakeWindowOps()), pages_(this) {
  ++g_live;
  setObjectName(QStringLiteral("ParamdeskCtrl"));
  // A control paints its own ground, so its pages' texts never stand on a host's skin.
  setAutoFillBackground(true);
  // The maker runs when a page is first needed, not here. It reads manager_, accounts_ and the
  // task target at that moment, which is why it may be set before they are acquired below.
  pages_.SetMaker([this](const PageRow& row, QWidget* owner) -> CParamPage* {
    PageContext context{manager_, &lang_, &calls_, &TaskTarget(),
                        [this](CParamTaskDlg& batch) { return RunTasks(batch); }};
    context.accounts = accounts_;
    context.alarmMode = [this] { return pages_.AlarmMode(); };
    context.notice = [this](HostNotice kind, const std::string& address) { FireHostNotice(kind, address); };
    return MakePage(row.type, owner, context);
  });
  // A page that finishes loading after the user has moved on fails this test and stays hidden.
  pages_.SetShownCheck([this](const CParamPage* page) { return CurrentPage() == page; });
  manager_ = CCfgManager::Acquire();
  if (manager_) {
    // A new control reads its device afresh: the control it replaces (another device's)
    // may still hold the shared manager until its deferred deletion.
    manager_->DropAll();
    manager_->DropDeviceFacts();
    manager_->SetControl(this);
  }
  accounts_ = CAccountStore::Acquire();
  taskTarget_ = std::make_unique<CManagerTaskTarget>(manager_, *this);
  repaint_.setSingleShot(true);
  repaint_.setInterval(kRepaintDelay);
  QObject::connect(&repaint_, &QTimer::timeout, this, [this] {
    ++repaintRounds_;
    // Marks the paint that these updates may cause as the control's own. Without the mark,
    // paintEvent would start the timer again and the control would repaint every 100 ms.
    ownRepaint_ = true;
    if (tree_) tree_->update();
    if (QWidget* page = CurrentPage()) page->update();
  });
}

CParamdeskCtrl::~CParamdeskCtrl() {
  repaint_.stop();
  // The queue is closed before the pages, accounts and manager go, since queued tasks work on
  // them.
  calls_.Close();
  // Adopted windows are children of this widget and would be destroyed with it, so the slots must
  // deal with them before the base destructor runs.
  slots_.Delete(-1);
  // The pages go while the manager they use is still held.
  pages_.Clear();
  EndProgress();
  if (accounts_) CAccountStore::Release();
  if (manager_) {
    // The manager is shared, so it has to forget this control before the reference is given up.
    manager_->ClearControl(this);
    CCfgManager::Release();
  }
  --g_live;
}

int CParamdeskCtrl::LiveInstances() { return g_live.load(); }

// The slots know windows as integer handles; these functions turn each handle into a widget at the
// time of use, so a window that has gone is noticed instead of being reached through a stale
// pointer.
WindowOps CParamdeskCtrl::MakeWindowOps() {
  WindowOps ops;
  ops.alive = [](int32_t window) { return WidgetOf(window) != nullptr; };
  ops.parentOf = [](int32_t window) {
    QWidget* widget = WidgetOf(window);
    return widget ? platform::ObjectHandle(widget->parentWidget()) : 0;
  };
  ops.adopt = [this](int32_t window) {
    if (QWidget* widget = WidgetOf(window)) {
      widget->setParent(this);
      // A lent window stays hidden until its tree node is chosen.
      widget->hide();
    }
  };
  ops.giveBack = [this](int32_t window, int32_t parent, bool hide) {
    QWidget* widget = WidgetOf(window);
    if (!widget) return;
    // Must come before the reparenting: otherwise Layout would go on treating a window that
    // belongs to someone else as the current page.
    if (CurrentPage() == widget) currentType_ = 0;
    // Read first, because setParent hides a widget. Without hide, the window goes back with the
    // visibility it had here.
    const bool visible = widget->isVisible();
    widget->setParent(WidgetOf(parent));
    if (hide) widget->hide();
    else widget->setVisible(visible);
  };
  return ops;
}

// ---- host callbacks ----

void CParamdeskCtrl::RegisterGetParmBackcall(const ParmCallbackRecord& record) {
  TAVIX_ASSERT_UI_THREAD();
  host_.SetGet(record);
}

void CParamdeskCtrl::RegisterSaveParmBackcall(const ParmCallbackRecord& record) {
  TAVIX_ASSERT_UI_THREAD();
  host_.SetSave(record);
}

void CParamdeskCtrl::RegisterGetConfigValue(const ConfigValueRecord& record) {
  TAVIX_ASSERT_UI_THREAD();
  host_.SetConfigValue(record);
}

int32_t CParamdeskCtrl::CallParm(const ParmCallbackRecord& call, int32_t command, int32_t channel, void* buffer,
                                 int32_t size, intptr_t extra1, intptr_t extra2) {
  // With no callback registered the answer is 0, the same value the task strip counts as a
  // refusal.
  return call.callback ? call.callback(command, channel, buffer, size, call.user, extra1, extra2) : 0;
}

int32_t CParamdeskCtrl::CallGetParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                                    intptr_t extra2) {
  return CallParm(host_.Get(), command, channel, buffer, size, extra1, extra2);
}

int32_t CParamdeskCtrl::CallSaveParm(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t extra1,
                                     intptr_t extra2) {
  return CallParm(host_.Save(), command, channel, buffer, size, extra1, extra2);
}

std::string CParamdeskCtrl::GetConfigValue(const std::string& section, const std::string& key) {
  return host_.ConfigValue(section, key);
}

void CParamdeskCtrl::FirePreviewVideo(int32_t window, int16_t channel, bool start) {
  // Built before the thread test and captured by value, so the queued call does not depend on the
  // caller's variables.
  const ui::ControlArgs args{int64_t{window}, int64_t{0}, int64_t{channel}, int64_t{start ? 1 : 0}};
  if (QThread::currentThread() == thread()) {
    events.Fire(kPreviewVideo, args);
    return;
  }
  // Events reach the host on its own thread.
  QPointer<CParamdeskCtrl> self(this);
  QMetaObject::invokeMethod(
      this, [self, args] { if (self) self->events.Fire(kPreviewVideo, args); }, Qt::QueuedConnection);
}

void CParamdeskCtrl::FireHostNotice(HostNotice kind, const std::string& address) {
  TAVIX_LOG_INFO("configuration control: host notice " + std::to_string(static_cast<int>(kind)) +
                 (address.empty() ? std::string() : " (" + address + ")"));
  // Each notice is also kept in notices_, in the order fired. The event goes out directly on the
  // calling thread, unlike FirePreviewVideo, so call this on the control's thread.
  notices_.emplace_back(kind, address);
  events.Fire(kHostNotice, {int64_t{static_cast<int>(kind)}, address});
}

// ---- dispatch members ----

bool CParamdeskCtrl::DeferDuringBatch(std::function<void()> call) { return waits_.PutOff(std::move(call)); }

int CParamdeskCtrl::RunTasks(CParamTaskDlg& batch) {
  // The batch runs a nested event loop in which host calls can still arrive. Counting it lets
  // DeferDuringBatch put off those that would rebuild the tree or drop data under a waiting page.
  return waits_.Counted([&batch] { return batch.Run(); });
}

bool CParamdeskCtrl::event(QEvent* event) {
  // A deferred deletion handled inside a batch's nested loop would destroy the control beneath
  // RunTasks, so waits_ sees the event first; true means it has been dealt with.
  if (waits_.HoldDelete(event)) return true;
  return QWidget::event(event);
}

void CParamdeskCtrl::RefreshParm() {
  TAVIX_ASSERT_UI_THREAD();
  // The put-off call enters the whole method again, so the pending flag and the current page are
  // judged when it runs, not when the host asked.
  if (DeferDuringBatch([this] { RefreshParm(); })) return;
  // After a change of user the tree still reflects the former rights. Reloading waits for the
  // rebuild, which reloads the current page itself.
  if (rebuildPending_) return;
  // A lent window is not a CParamPage, so a refresh passes it by.
  if (auto* page = dynamic_cast<CParamPage*>(CurrentPage())) page->PostPageMessage(0, 0);
}

void CParamdeskCtrl::SetLanguageIniFilePath(const std::string& path) {
  TAVIX_ASSERT_UI_THREAD();
  lang_.SetFile(path);
}

int32_t CParamdeskCtrl::SetConfigControlLimit(const std::string& userName) {
  TAVIX_ASSERT_UI_THREAD();
  // The limit counts bytes, not characters: a name of 200 two-byte letters takes 400 bytes and is
  // cut.
  userName_ = Utf8TruncateBytes(userName, kUserNameBytes);
  if (accounts_) accounts_->SetLoginName(userName_);
  // The visible tree does not change yet. Until a build inserts the root again, RefreshParm does
  // nothing.
  rebuildPending_ = true;
  return 1;
}

// Without an account store every right is denied.
bool CParamdeskCtrl::HasRight(const std::string& right) const { return accounts_ && accounts_->HasRight(right); }

int32_t CParamdeskCtrl::InsertOtherCWnd(int32_t index, int32_t window, const std::string& name) {
  TAVIX_ASSERT_UI_THREAD();
  return slots_.Insert(index, window, name);
}

int32_t CParamdeskCtrl::DeleteOtherCWnd(int32_t index) {
  TAVIX_ASSERT_UI_THREAD();
  return slots_.Delete(index);
}

int32_t CParamdeskCtrl::GetOtherCWnd(int32_t index) {
  TAVIX_ASSERT_UI_THREAD();
  return slots_.Get(index);
}

int32_t CParamdeskCtrl::UpdateTreeview(int32_t, int32_t) {
  TAVIX_ASSERT_UI_THREAD();
  // The host gets 0 whether the build ran at once or was put off, so the answer does not tell that
  // the tree is ready.
  if (DeferDuringBatch([this] { BuildTree(); })) return 0;
  BuildTree();
  return 0;
}

int32_t CParamdeskCtrl::ShowProgress() {
  TAVIX_ASSERT_UI_THREAD();
  if (!progress_) {
    progress_ = new CLoadConfigDlg(Translate("Load Config..."));
    // Closing the window deletes it and clears progress_, so the next ShowProgress makes a new one
    // and SetProgressPos in between does nothing but answer 1.
    progress_->setAttribute(Qt::WA_DeleteOnClose);
  }
  progress_->show();
  return 1;
}

int32_t CParamdeskCtrl::SetProgressPos(int16_t position) {
  TAVIX_ASSERT_UI_THREAD();
  if (progress_) {
    progress_->SetPos(position);
    progress_->raise();
  }
  return 1;
}

void CParamdeskCtrl::EndProgress() {
  if (progress_) delete progress_.data();
}

void CParamdeskCtrl::DeleteDvrData() {
  TAVIX_ASSERT_UI_THREAD();
  if (DeferDuringBatch([this] { DeleteDvrData(); })) return;
  if (!manager_) return;
  // Both the cached records and the device facts go; facts left from the former device would let
  // the next tree build choose nodes for the wrong one.
  manager_->DropAll();
  manager_->DropDeviceFacts();
}

// ---- tree, pages and layout ----

QWidget* CParamdeskCtrl::GetPageWnd(int type) {
  // The control's own pages; Page may create the one asked for, so use Existing where that is not
  // wanted.
  if (type >= 3 && type <= 44) return pages_.Page(type);
  if (type >= 45 && type <= 77) {
    // Types 45 and 46 both lead to slot 0, the group node and its first foreign page. After that
    // the slot is the type minus 46: 47 gives slot 1 and 77 gives slot 31.
    const OtherWndSlot slot = slots_.Slot(type <= 46 ? 0 : type - kFirstForeignType);
    return slot.window ? WidgetOf(slot.window) : nullptr;
  }
  return nullptr;
}

void CParamdeskCtrl::OnNodeAdded(QTreeWidgetItem* item, int type) {
  // A node's page is made when the node is first chosen; one made before hears of it.
  if (type >= 3 && type <= 44) {
    if (CParamPage* page = pages_.Existing(type)) page->PostPageMessage(1, 0);
  }
  // Reselects the node of the page shown before the rebuild. OnTreeSelChanged finds the type
  // unchanged and returns, so the reload is left to BuildTree.
  if (type == currentType_ && currentType_ != 0) tree_->setCurrentItem(item);
}

int CParamdeskCtrl::BuildTree() {
  if (!tree_) {
    tree_ = new CTreeView(this);
    tree_->setGeometry(0, 0, kTreeWidth, 300);
    tree_->onAdded = [this](QTreeWidgetItem* item, int type) { OnNodeAdded(item, type); };
    tree_->onProgress = [this](int position) {
      if (progress_) progress_->SetPos(position);
    };
    QObject::connect(tree_, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnTreeSelChanged(item); });
    tree_->show();
  }
  // Lives for this build only, so nothing may keep a reference to it or to the builder afterwards.
  CManagerSource managed(manager_, *this, [this](const std::string& right) { return HasRight(right); });
  IParamSource& source = testSource_ ? *testSource_ : static_cast<IParamSource&>(managed);
  // Must precede the loop below, which stops at the first empty slot and would miss windows behind
  // a gap.
  slots_.Pack();
  ForeignPages foreign;
  if (const OtherWndSlot first = slots_.Slot(0); first.window && WidgetOf(first.window)) {
    foreign.slot0Alive = true;
    for (int i = 0; i < COtherWndSlots::kSlots; ++i) {
      const OtherWndSlot slot = slots_.Slot(i);
      if (!slot.window) break;
      foreign.names.push_back(slot.name);
    }
  }
  // Cleared before the nodes change, so a selection change during the build cannot expand or
  // collapse an item of the former tree. It is set again once the new node is known.
  networkItem_ = nullptr;
  CPageTreeBuilder builder(source, *tree_, [this](const std::string& text) { return Translate(text); });
  const bool rooted = builder.Build(foreign);
  if (rooted) {
    networkItem_ = tree_->Item(builder.NetworkNode());
    // No selection means the shown page's node did not come back. The page is hidden and
    // currentType_ reset, so the walk down from the root is not dismissed as a choice of the same
    // page.
    if (!tree_->currentItem()) {
      if (QWidget* page = CurrentPage()) page->hide();
      currentType_ = 0;
      tree_->setCurrentItem(tree_->Item(builder.RootNode()));
    } else if (auto* page = dynamic_cast<CParamPage*>(CurrentPage())) {
      page->PostPageMessage(0, 0);
    }
    // A build without a root leaves the flag as it was, so a pending rebuild stays pending.
    rebuildPending_ = false;
  }
  // The progress window closes and the layout runs even when no root was inserted; the return
  // value is 1 in both cases.
  EndProgress();
  Layout();
  return 1;
}

void CParamdeskCtrl::OnTreeSelChanged(QTreeWidgetItem* item) {
  // Taken before currentType_ changes, since CurrentPage is derived from it.
  QWidget* old = CurrentPage();
  QTreeWidgetItem* walk = item;
  QWidget* page = nullptr;
  while (walk) {
    page = GetPageWnd(CTreeView::TypeOf(walk));
    if (page) break;
    // A group node has no page of its own, so its first child is tried, then that child's first
    // child. Siblings are not searched: if the chain ends without a page, the current page stays.
    walk = walk->childCount() > 0 ? walk->child(0) : nullptr;
  }
  if (!walk || !page) return;
  const int type = CTreeView::TypeOf(walk);
  if (type == currentType_) return;
  // The network group is open only while it or one of its direct children is the chosen page;
  // choosing a page elsewhere collapses it.
  if (networkItem_) {
    if (walk == networkItem_) networkItem_->setExpanded(true);
    else if (walk->parent() != networkItem_) networkItem_->setExpanded(false);
  }
  if (old && old != page) old->hide();
  // Set before the load message is posted, because the page asks the control whether it is current
  // before it shows itself.
  currentType_ = type;
  Layout();  // first: a page larger than the area moves into the scrolled area before it shows
  // An own page loads first and then shows itself, while a lent window knows nothing of the page
  // message and is shown directly.
  if (auto* paramPage = dynamic_cast<CParamPage*>(page)) paramPage->PostPageMessage(0, 0);
  else page->show();
}

void CParamdeskCtrl::Layout() {
  const QRect area = rect();
  if (tree_) tree_->setGeometry(0, area.top(), kTreeWidth, area.height());
  QWidget* page = CurrentPage();
  // Takes the page out of the scrolled area: back to the control, or to whoever took it
  // meanwhile (an inserted page given back); its visibility stays.
  const auto release = [this] {
    QWidget* held = scroller_->widget();
    // Parent and visibility are read before takeWidget, which detaches the page. If the parent is
    // still the viewport, nobody else has taken the page, and it returns to the control; otherwise
    // the new holder keeps it.
    QWidget* holder = held->parentWidget();
    const bool shown = held->isVisible();
    scroller_->takeWidget();
    held->setParent(holder == scroller_->viewport() ? this : holder);
    if (shown) held->show();
  };
  if (scroller_ && scroller_->widget() && scroller_->widget() != page) release();
  if (!page) {
    if (scroller_) scroller_->hide();
    return;
  }
  // The page gets what the tree leaves: a control of 800 by 600 gives an area of 620 by 600
  // starting at x 180. The clamp covers a control narrower than the tree.
  const QRect pageArea(kTreeWidth, area.top(), std::max(0, area.width() - kTreeWidth), area.height());
  const QSize size = pageArea.size();
  auto* paramPage = dynamic_cast<CParamPage*>(page);
  if (paramPage && page->size() != size) paramPage->FitTo(size);
  else page->resize(size);
  // What the page's controls need; a page larger than the area is shown scrolled.
  constexpr int kMargin = 4;
  // Measured after the page was fitted, because fitting can move its controls.
  const QRect content = page->childrenRect();
  // QRect::right names the last pixel inside, hence the 1. With an area 620 wide and controls
  // ending at pixel 699, 699 + 1 + 4 = 704 is needed and the page is scrolled; controls ending at
  // 600 need 605, so the width stays 620.
  const QSize needed(std::max(size.width(), content.isEmpty() ? 0 : content.right() + 1 + kMargin),
                     std::max(size.height(), content.isEmpty() ? 0 : content.bottom() + 1 + kMargin));
  if (needed == size) {
    if (scroller_ && scroller_->widget() == page) release();
    if (scroller_) scroller_->hide();
    page->move(pageArea.topLeft());
    return;
  }
  if (!scroller_) {
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("PageScroller"));
    scroller_->setFrameShape(QFrame::NoFrame);
    // With a resizable widget the scroll area would fit the page to its viewport and undo the
    // larger size set below.
    scroller_->setWidgetResizable(false);
  }
  scroller_->setGeometry(pageArea);
  // QScrollArea deletes the widget it holds when another is set, so a different page must have
  // been released above before this line is reached.
  if (scroller_->widget() != page) scroller_->setWidget(page);
  page->resize(needed);
  scroller_->show();
  scroller_->raise();
}

void CParamdeskCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

// The control draws nothing itself; its children repaint a while after it did.
void CParamdeskCtrl::paintEvent(QPaintEvent*) {
  // Starting a running timer restarts it, so a burst of paints leads to one round of child updates
  // 100 ms after the last. The flag skips a single paint and is then cleared.
  if (!ownRepaint_) repaint_.start();
  ownRepaint_ = false;
}

QWidget* CParamdeskCtrl::CurrentPage() const {
  // Existing is used so that asking for the current page does not create one. The types left for
  // GetPageWnd are lent windows or no page at all, so the cast creates nothing either.
  if (currentType_ >= 3 && currentType_ <= 44) return pages_.Existing(currentType_);
  return const_cast<CParamdeskCtrl*>(this)->GetPageWnd(currentType_);
}

// ---- the dispatch table ----

const ui::DispatchTable<CParamdeskCtrl>& CParamdeskCtrl::Dispatch() {
  using C = CParamdeskCtrl;
  using ui::ArgLong;
  using ui::ArgShort;
  using ui::ArgText;
  using ui::ControlArgs;
  using ui::ControlValue;
  constexpr auto M = &ui::Method<C>;
  // Adapts members without arguments or result to the table's handler form; the host receives an
  // empty value.
  auto none = [](void (C::*member)()) {
    return [member](C& c, const ControlArgs&) -> ControlValue {
      (c.*member)();
      return {};
    };
  };
  // These methods stay callable by name and id with their argument types, but have no effect on
  // the control.
  auto ignored = [](C&, const ControlArgs&) -> ControlValue { return {}; };
  // Built on the first call and shared by all controls, so each handler takes its control as an
  // argument instead of capturing one.
  static const ui::DispatchTable<C> table{
      "configuration control",
      {
          M(kSetFunctionEnable, "SetFunctionEnable", {}, {ui::kLongArg, ui::kBoolArg}, ignored),
          M(kSetDeviceInfo, "SetDeviceInfo", {}, {ui::kLongArg}, ignored),
          M(kRefreshParm, "RefreshParm", {}, {}, none(&C::RefreshParm)),
          M(kSetDefaultShowPage, "SetDefaultShowPage", {}, {ui::kLongArg}, ignored),
          M(kSetLanguageIniFilePath, "SetLanguageIniFilePath", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.SetLanguageIniFilePath(ArgText(a, 0));
              return {};
            }),
          M(kRegisterGetParmBackcall, "RegisterGetParmBackcall", {}, {ui::RecordArg<ParmCallbackRecord>()},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.RegisterGetParmBackcall(ui::ArgRecord<ParmCallbackRecord>(a, 0));
              return {};
            }),
          M(kRegisterSaveParmBackcall, "RegisterSaveParmBackcall", {}, {ui::RecordArg<ParmCallbackRecord>()},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.RegisterSaveParmBackcall(ui::ArgRecord<ParmCallbackRecord>(a, 0));
              return {};
            }),
          M(kSetConfigControlLimit, "SetConfigControlLimit", {}, {ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.SetConfigControlLimit(ArgText(a, 0))}; }),
          M(kInsertOtherCWnd, "InsertOtherCWnd", {}, {ui::kLongArg, ui::kLongArg, ui::kTextArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.InsertOtherCWnd(ArgLong(a, 0), ArgLong(a, 1), ArgText(a, 2))};
            }),
          M(kDeleteOtherCWnd, "DeleteOtherCWnd", {}, {ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.DeleteOtherCWnd(ArgLong(a, 0))}; }),
          M(kGetOtherCWnd, "GetOtherCWnd", {}, {ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.GetOtherCWnd(ArgLong(a, 0))}; }),
          M(kUpdateTreeview, "UpdateTreeview", {}, {ui::kLongArg, ui::kLongArg},
            [](C& c, const ControlArgs& a) -> ControlValue {
              return int64_t{c.UpdateTreeview(ArgLong(a, 0), ArgLong(a, 1))};
            }),
          M(kRegisterGetConfigValue, "RegisterGetConfigValue", {}, {ui::RecordArg<ConfigValueRecord>()},
            [](C& c, const ControlArgs& a) -> ControlValue {
              c.RegisterGetConfigValue(ui::ArgRecord<ConfigValueRecord>(a, 0));
              return {};
            }),
          M(kShowProgress, "ShowProgress", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue { return int64_t{c.ShowProgress()}; }),
          M(kSetProgressPos, "SetProgressPos", {}, {ui::kShortArg},
            [](C& c, const ControlArgs& a) -> ControlValue { return int64_t{c.SetProgressPos(ArgShort(a, 0))}; }),
          M(kDeleteDvrData, "DeleteDvrData", {}, {}, none(&C::DeleteDvrData)),
          M(kAboutBox, "AboutBox", {}, {},
            [](C& c, const ControlArgs&) -> ControlValue {
              ui::ShowControlAboutBox(&c, "About Paramdesk Control", "Paramdesk Control, Version 1.0");
              return {};
            }),
      }};
  return table;
}

}  // namespace tavix::paramdesk

// ---- registration ----

TAVIX_CONTROL_LIBRARY_WITH_PAGE(tavix::paramdesk, ui::DispatchControlClass<CParamdeskCtrl>, "configuration control")
