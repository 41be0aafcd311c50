/*
 * Hosts a pair of configuration controls and answers their callbacks. A show request goes from
 * ShowCfgUI to BuildInto, directly or through the pop-up's timer, then to StartBuild, which may
 * fetch a web text on a worker to choose the variant, and to FinishBuild, which replaces the old
 * pair and connects the new one. Reads and saves come back through static thunks that find the
 * control by the user value and hand over to its table. One generation number makes late fetch
 * results drop out; another frees threads that wait for a notice.
 */
#include "controls/optionhost/COptionHostCtrl.h"

#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <array>
#include <cstring>

#include "controls/optionhost/CConfigPopupDlg.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/Folders.h"
#include "platform/ThreadCheck.h"
#include "ui/kit/ModalService.h"

namespace tavix::optionhost {

namespace {

std::atomic<int> g_live{0};
std::atomic<const HostSdkApi*> g_sdk{nullptr};
std::mutex g_folderLock;
std::string g_ruleFolder;  // guarded by g_folderLock

// The configuration-value callback carries no user value: each live control holds one
// slot of a fixed table of thunks. Reads hold the table's lock, so a control never goes
// while its slot reads.
constexpr int kValueSlots = 16;
std::mutex g_slotLock;
std::array<COptionHostCtrl*, kValueSlots> g_slots{};  // guarded by g_slotLock

// N is fixed at compile time, so each instance is a plain function of its own that knows its slot
// without a user value.
template <int N>
void ConfigValueSlot(char* buffer, int32_t size, const char* section, const char* key) {
  std::lock_guard lock(g_slotLock);
  if (COptionHostCtrl* control = g_slots[N]) {
    // A negative size is passed as 0, since casting -1 to size_t would give a huge length.
    control->RuleFile().CopyConfigValue(buffer, size > 0 ? static_cast<size_t>(size) : 0, section, key);
  } else if (buffer && size > 0) {
    buffer[0] = '\0';
  }
}

template <size_t... I>
constexpr std::array<ConfigValueBackcall, sizeof...(I)> MakeSlotThunks(std::index_sequence<I...>) {
  // Expands to ConfigValueSlot<0> up to ConfigValueSlot<15> in order, so the thunk at index i
  // serves slot i.
  return {&ConfigValueSlot<static_cast<int>(I)>...};
}
constexpr auto kSlotThunks = MakeSlotThunks(std::make_index_sequence<kValueSlots>{});

// Takes the lowest free slot. With 16 controls alive the next one gets -1, for which FreeSlot does
// nothing and ConfigValueCallback gives null.
int TakeSlot(COptionHostCtrl* control) {
  std::lock_guard lock(g_slotLock);
  for (int i = 0; i < kValueSlots; ++i) {
    if (!g_slots[i]) {
      g_slots[i] = control;
      return i;
    }
  }
  TAVIX_LOG_WARN("configuration host: no configuration-value slot left; values read empty");
  return -1;
}

void FreeSlot(int slot) {
  if (slot < 0) return;
  std::lock_guard lock(g_slotLock);
  g_slots[slot] = nullptr;
}

std::string RuleFolder() {
  std::lock_guard lock(g_folderLock);
  // An empty folder stands for the program's own. The copy is made while the lock is held, so a
  // change meanwhile cannot disturb it.
  return g_ruleFolder.empty() ? platform::ProgramFolder() : g_ruleFolder;
}

}  // namespace

COptionHostCtrl::COptionHostCtrl(QWidget* parent)
    : QWidget(parent),
      sdk_(g_sdk.load() ? *g_sdk.load() : RealHostSdkApi()),
      table_(std::make_unique<CHostConfigTable>(sdk_)),
      ruleFile_(std::make_shared<CDeviceRuleFile>(RuleFolder())),
      factory_(&COptionHostCtrl::SaveParmAdapter),
      accounts_(kAccountRecordSize, 0) {
  ++g_live;
  setObjectName(QStringLiteral("COptionHostCtrl"));
  table_->SetNotice([this](const std::string& caption, const std::string& text) { ShowNotice(caption, text); });
  table_->SetTranslate([this](const std::string& key) { return texts_.Text(key); });
  configValueSlot_ = TakeSlot(this);
}

COptionHostCtrl::~COptionHostCtrl() {
  // The order matters: fetches are closed before anything their results use goes, and the pair
  // unregisters its callbacks while the table and the slot still exist.
  fetches_.Close();
  ReleaseControls();
  // Left to the QWidget base destructor, the pop-up would outlive this class's members, to which
  // it still refers through its control reference.
  if (popup_) delete popup_.data();
  FreeSlot(configValueSlot_);
  --g_live;
}

int COptionHostCtrl::LiveInstances() { return g_live.load(); }

// The constructor alone reads this pointer, so a change reaches controls made afterwards; the same
// holds for the rule folder.
void COptionHostCtrl::SetSdkApi(const HostSdkApi* api) { g_sdk.store(api); }

void COptionHostCtrl::SetRuleFolder(const std::string& folder) {
  std::lock_guard lock(g_folderLock);
  g_ruleFolder = folder;
}

ConfigValueBackcall COptionHostCtrl::ConfigValueCallback() const {
  return configValueSlot_ >= 0 ? kSlotThunks[configValueSlot_] : nullptr;
}

// ---- the callbacks ----

int32_t COptionHostCtrl::GetParmThunk(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                      intptr_t extra1, intptr_t extra2) {
  // The user value is the control's address as registered in FinishBuild; 0 means no control and
  // gives the answer 0.
  auto* control = reinterpret_cast<COptionHostCtrl*>(user);
  return control ? control->table_->Get(command, channel, buffer, size, extra1, extra2) : 0;
}

int32_t COptionHostCtrl::SaveParmThunk(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user,
                                       intptr_t extra1, intptr_t extra2) {
  auto* control = reinterpret_cast<COptionHostCtrl*>(user);
  return control ? control->table_->Save(command, channel, buffer, size, extra1, extra2) : 0;
}

int32_t COptionHostCtrl::SaveParmAdapter(int32_t command, int32_t channel, void* buffer, int32_t size,
                                         intptr_t user, intptr_t, intptr_t) {
  return SaveParmThunk(command, channel, buffer, size, user, 0, 0);
}

namespace {

int32_t HdPreviewThunk(const lenspanel::PreviewRequest* request, intptr_t user) {
  auto* control = reinterpret_cast<COptionHostCtrl*>(user);
  return control && request ? control->HdPreview(*request) : 0;
}

int32_t JsonGetThunk(const char* name, int32_t channel, char* text, int32_t size, int32_t* error, int32_t waitMs,
                     intptr_t user) {
  auto* control = reinterpret_cast<COptionHostCtrl*>(user);
  return control ? control->Table().JsonGet(name, channel, text, size, error, waitMs) : 0;
}

int32_t JsonSetThunk(const char* name, int32_t channel, const char* text, int32_t size, int32_t* error,
                     int32_t* restart, int32_t waitMs, intptr_t user) {
  auto* control = reinterpret_cast<COptionHostCtrl*>(user);
  return control ? control->Table().JsonSet(name, channel, text, size, error, restart, waitMs) : 0;
}

}  // namespace

void COptionHostCtrl::ShowNotice(const std::string& caption, const std::string& text) {
  const uint32_t type = platform::MB_OK | platform::MB_ICONINFORMATION;
  // On the UI thread the box runs right here: waiting below would block the very thread that has
  // to show it.
  if (ui::OnUiThread()) {
    ui::ModalMessageBox(this, text, caption, type);
    return;
  }
  // Shared with the queued call, because a cancelled wait returns while the box may still be open
  // and will set the flag later.
  auto shown = std::make_shared<bool>(false);
  uint64_t generation = 0;
  {
    std::lock_guard lock(noticeLock_);
    // Noted before posting, so a cancel that comes before the wait has begun is still noticed.
    generation = noticeGeneration_;
  }
  QMetaObject::invokeMethod(
      this,
      [this, shown, generation, caption, text, type] {
        {
          // Given up by a release meanwhile: nobody waits for it any more.
          std::lock_guard lock(noticeLock_);
          if (noticeGeneration_ != generation) return;
        }
        // The lock is not held while the box is open; CancelNotices on this thread could otherwise
        // never get it.
        ui::ModalMessageBox(this, text, caption, type);
        std::lock_guard lock(noticeLock_);
        *shown = true;
        noticeDone_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock lock(noticeLock_);
  ++noticesWaiting_;
  // The condition also covers a signal sent before the wait. A thread that noted generation 4
  // returns as soon as a cancel makes it 5, shown or not.
  noticeDone_.wait(lock, [&] { return *shown || noticeGeneration_ != generation; });
  --noticesWaiting_;
}

int COptionHostCtrl::NoticesWaiting() {
  std::lock_guard lock(noticeLock_);
  return noticesWaiting_;
}

void COptionHostCtrl::CancelNotices() {
  std::lock_guard lock(noticeLock_);
  ++noticeGeneration_;
  noticeDone_.notify_all();
}

// ---- the SDK ----

int32_t COptionHostCtrl::InitSDK(int32_t, int32_t user) {
  TAVIX_ASSERT_UI_THREAD();
  // A second call while the SDK is owned answers 0 without another Init, so one Cleanup balances
  // them.
  if (sdkOwned_) return 0;
  // A callback that crosses as a 32-bit value cannot be called: the library gets none.
  sdkOwned_ = sdk_.Init(nullptr, user) != 0 ? 1 : 0;
  return sdkOwned_ ? 0 : -1;
}

int32_t COptionHostCtrl::CleanupSDK() {
  TAVIX_ASSERT_UI_THREAD();
  if (!sdkOwned_) return 0;
  // The preview has to end before the library it runs on is shut down.
  StopOwnPreview(false);
  sdk_.Cleanup();
  sdkOwned_ = 0;
  return 0;
}

void COptionHostCtrl::SetNetworkParam(int32_t networkType, int32_t) {
  TAVIX_ASSERT_UI_THREAD();
  if (!sdkOwned_) return;
  struct Preset {
    int32_t wait, connect, tries, fourth;
  };
  static constexpr Preset kPresets[] = {
      {5000, 2000, 2, 50}, {3000, 1500, 1, 10}, {8000, 3000, 3, 100}, {13000, 5000, 5, 1000}, {40000, 15000, 8, 2000}};
  // Entry 0 is the default. Type 3 gives 13000, 5000, 5 and 1000, while 0, 5 and -1 give 5000,
  // 2000, 2 and 50.
  const Preset& preset = networkType >= 1 && networkType <= 4 ? kPresets[networkType] : kPresets[0];
  NetSdkNetworkParam param{};
  param.words[0] = preset.wait;
  param.words[1] = preset.connect;
  param.words[2] = preset.tries;
  param.words[3] = preset.fourth;
  sdk_.SetNetworkParam(&param);
}

void COptionHostCtrl::AboutBox() {
  TAVIX_ASSERT_UI_THREAD();
  ui::ShowControlAboutBox(this, "Optionhost", "Optionhost Control, Version 1.0");
}

// ---- the configuration UI ----

int32_t COptionHostCtrl::ShowCfgUI(int32_t show, int32_t mode) {
  TAVIX_ASSERT_UI_THREAD();
  if (mode == -1) {
    pendingShow_ = -1;  // a release cancels a show still waiting for the window
    CancelBuild();      // and a build still waiting for the device's web server
    ReleaseControls();
    return 0;
  }
  uiMode_ = mode;
  // Before the first showEvent a request is only remembered, and a later one replaces it.
  if (!windowExists_) {
    pendingShow_ = show;
    return 0;
  }
  pendingShow_ = -1;
  setVisible(show != 0);
  // Only the low byte selects the place: 1 and 0x101 use the pop-up, 0 and 0x100 build inside the
  // control.
  if ((mode & 0xFF) == 1) {
    if (!popup_) popup_ = new CConfigPopupDlg(*this, this);
    popup_->setVisible(show != 0);
    if (!show) CancelBuild();
    return 0;
  }
  if (popup_) popup_->hide();
  // A build may wait for a fetch, and the old pair lives on until FinishBuild, so it is hidden
  // now.
  if (IHostedControls* hosted = factory_.Current(); hosted && hosted->IsCreated()) hosted->Show(0);
  if (show) BuildInto(rect(), this);
  else CancelBuild();
  return 0;
}

void COptionHostCtrl::BuildInto(const QRect& area, QWidget* parent) {
  // A newer request overwrites the waiting one, and the new generation makes a web answer for the
  // older one count for nothing.
  pendingBuild_ = PendingBuild{true, area, parent};
  ++buildGeneration_;
  if (ruleFetches_ > 0) return;  // RuleFetchEnded goes on
  StartBuild();
}

void COptionHostCtrl::CancelBuild() {
  pendingBuild_ = PendingBuild{};
  ++buildGeneration_;
}

void COptionHostCtrl::RuleFetchEnded() {
  --ruleFetches_;
  // With several rule fetches open, only the last to end starts the build, unless it has been
  // cancelled.
  if (ruleFetches_ == 0 && pendingBuild_.wanted) StartBuild();
}

void COptionHostCtrl::StartBuild() {
  const VariantQuery query{login_, longTimeouts_ != 0, paramText_, ruleIni_};
  std::string address;
  uint16_t port = 0;
  VariantFacts facts = ReadVariantFacts(sdk_, query, specialLists_, &address, &port);
  // Without an address there is no web text to ask for, so the variant is chosen at once.
  if (address.empty()) {
    FinishBuild(ChooseVariantText(facts, specialLists_));
    return;
  }
  ++webFetches_;
  const uint64_t generation = buildGeneration_;
  // The worker gets its own share of the rule file and does not touch the control, so the file
  // outlasts the fetch.
  std::shared_ptr<CDeviceRuleFile> rules = ruleFile_;
  const bool posted = fetches_.Post(
      [rules, address, port] { return rules->FetchText(address, port); }, this,
      [this, facts, generation](std::string text) mutable {
        // Lowered before the check, since an outdated fetch has ended too: with generation 8
        // current, the answer for 7 changes nothing else.
        --webFetches_;
        if (generation != buildGeneration_ || !pendingBuild_.wanted) return;
        facts.webVersion = WebVersionOf(text);
        FinishBuild(ChooseVariantText(facts, specialLists_));
      });
  // The handler will not run, so the count is taken back here and the choice is made without a web
  // version.
  if (!posted) {
    --webFetches_;
    FinishBuild(ChooseVariantText(facts, specialLists_));
  }
}

void COptionHostCtrl::FinishBuild(const std::string& variant) {
  const PendingBuild build = pendingBuild_;
  // Cleared before the work starts, so one request gives one build.
  pendingBuild_ = PendingBuild{};
  QWidget* parent = build.parent.data();
  // The parent may have gone during the wait; the build is then dropped and the present pair
  // stays.
  if (!parent) return;
  // A build that waited takes its parent's area of now.
  const QRect area = parent == this || parent == popup_.data() ? parent->rect() : build.area;
  // The factory would drop the old pair as well, but would neither free waiting notices nor stop
  // the preview.
  ReleaseControls();
  IHostedControls* hosted = factory_.Create(variant);
  if (!hosted) return;
  // Both are made even when the first fails; the build goes on with whatever exists.
  const bool configuration = hosted->CreateConfiguration(area, parent, true);
  const bool extra = hosted->CreateExtra(area, parent, false);
  if (!configuration || !extra) TAVIX_LOG_DEBUG("COptionHostCtrl::NewOcx == Create Err!");
  const intptr_t self = reinterpret_cast<intptr_t>(this);
  // Callbacks come before the refreshes below, so a control that reads its values on refresh finds
  // them in place.
  hosted->RegisterGet(&GetParmThunk, self);
  hosted->RegisterSave(&SaveParmThunk, self);
  hosted->RegisterConfigValue(ConfigValueCallback());
  if (variant == kHdVariant) {
    hosted->RegisterPreview(&HdPreviewThunk, self);
    hosted->RegisterJsonGet(&JsonGetThunk, self);
    hosted->RegisterJsonSet(&JsonSetThunk, self);
  }
  hosted->SetPreviewSink([this](int32_t window, int32_t device, int16_t channel, int32_t start) {
    OnPreviewVideo(window, device, channel, start);
  });
  // The host of the configuration window decides what a cut link means (close, reopen).
  hosted->SetNoticeSink([this](int32_t kind, const std::string& address) {
    events.Fire(kHostNotice, {int64_t{kind}, address});
  });
  hosted->SetLanguage(texts_.Path());
  hosted->SetUser(user_);
  hosted->RefreshExtra();
  hosted->RefreshConfiguration();
  // Index -1 gives back all inserted pages, as in the teardown, before BuildConfigUI runs.
  hosted->DeletePage(-1);
  BuildConfigUI();
  hosted->UpdateTree(0, 0);
  if (hosted->IsCreated()) hosted->Show(kShowNormal);
}

void COptionHostCtrl::ReleaseControls() {
  // A worker waiting for an account message must not hold the teardown up.
  CancelNotices();
  StopOwnPreview(false);
  factory_.Release();
}

void COptionHostCtrl::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (windowExists_) return;
  windowExists_ = true;
  if (pendingShow_ != -1) {
    // Replayed once the show has finished: the replay may hide the control again.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Tested again because a ShowCfgUI call between posting and replay may have served or
          // cancelled the request.
          if (pendingShow_ != -1) ShowCfgUI(pendingShow_, uiMode_);
        },
        Qt::QueuedConnection);
  }
}

void COptionHostCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // In pop-up mode the dialog sizes the pair in its own resizeEvent; the control's rectangle would
  // be wrong there.
  if ((uiMode_ & 0xFF) == 1) return;
  if (IHostedControls* hosted = factory_.Current()) hosted->Move(rect(), true);
}

void COptionHostCtrl::paintEvent(QPaintEvent*) {
  // Nothing of its own: the hosted controls, child widgets, paint themselves.
}

}  // namespace tavix::optionhost
