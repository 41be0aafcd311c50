/*
 * Restores chosen groups of device settings to their defaults, and exports or imports the
 * configuration. Showing the page reads the version and function records, turns them and some
 * local switches into capabilities, and lets those decide which boxes appear and whether backup
 * works on a local file or by sending a path to the device. Device traffic goes through task
 * batches that report into local result variables, where zero means failure. File export and
 * import both work from the manager's cache, so they prefetch the records first.
 */
#include "controls/paramdesk/pages/CDefaultBackupPage.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"

namespace tavix::paramdesk {

namespace {

constexpr int32_t kDefaultBackupPageVersion = 6;
constexpr int32_t kDefaultBackupPageFunctions = 4;
constexpr int32_t kPageRestore = 45;
constexpr int32_t kPageConfigPath = 46;
// Both path commands use the same page number; the value passed as the channel tells export (-1)
// from import (0).
constexpr int32_t kExportOnDevice = -1;
constexpr int32_t kImportOnDevice = 0;
// A configuration file holds the device's passwords: only its owner reads it.
constexpr int kConfigFileMode = 0600;
constexpr const char* kFileFilter = "Config File(*.cfg)|*.cfg||";
constexpr const char* kPasswordWarning =
    "The configuration file holds the device's passwords. Keep it where only you can read it. Export?";

// The order is fixed: entry s labels the box with id kFirstSection + s, so moving a text would put
// it on another section's box.
const char* const kSectionTexts[] = {"GENERAL", "ENCODE",        "SCHEDULE", "RS232",   "NETWORK",
                                     "ALARM.",  "DETECT",        "PAN/TILT/ZOOM", "DISPLAY", "Channel Name"};
static_assert(std::size(kSectionTexts) == backup::kSections);

ui::DialogTemplate BackupTemplate(const PageContext& c) {
  using K = ui::CtrlKind;
  using P = CDefaultBackupPage;
  ui::DialogTemplate t;
  t.caption = c.T("DEFAULT/BACKUP");
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {P::kTitle, K::Static, c.T("DEFAULT/BACKUP"), 7, 4, 100, 10, ui::CtrlStyle::Hidden},
      {P::kPrompt, K::Static, c.T("Please select setting entries that you want to restore default"), 12, 14, 306, 10},
      {P::kSelectAll, K::CheckBox, c.T("Select all"), 20, 30, 120, 10},
  };
  // Two columns of five. Section 7 falls in column 1, row 2, which places it at x 170, y 74.
  for (int s = 0; s < backup::kSections; ++s) {
    const int column = s / 5;
    const int row = s % 5;
    t.controls.push_back({P::kFirstSection + s, K::CheckBox, c.T(kSectionTexts[s]), 20 + column * 150, 46 + row * 14,
                          130, 10});
  }
  const std::vector<ui::ControlSpec> rest = {
      {P::kDefault, K::PushButton, c.T("Default"), 258, 118, 60, 14},
      {P::kBackupGroup, K::GroupBox, c.T("Config Backup"), 12, 142, 306, 62},
      {P::kExport, K::PushButton, c.T("Export Config"), 24, 158, 70, 14},
      {P::kImport, K::PushButton, c.T("Import Config"), 104, 158, 70, 14},
      {P::kPathLabel, K::Static, c.T("Default Path:"), 24, 182, 50, 10},
      {P::kPath, K::Static, "", 76, 182, 236, 10, ui::CtrlStyle::NoTranslate},
  };
  t.controls.insert(t.controls.end(), rest.begin(), rest.end());
  return t;
}

// The boxes' checks: "Select all", then the sections.
ui::FieldBindings<backup::Boxes> MakeBoxBindings() {
  using B = ui::FieldBindings<backup::Boxes>;
  B b;
  // Box i is the control kSelectAll + i, so the ids must stay consecutive. The index is captured
  // by value because the bindings outlive this loop.
  for (int i = 0; i < backup::kBoxes; ++i) {
    const size_t at = static_cast<size_t>(i);
    b.Check(CDefaultBackupPage::kSelectAll + i,
            B::Access<int64_t>{[at](const backup::Boxes& boxes) { return int64_t{boxes.checked[at]}; },
                               [at](backup::Boxes& boxes, const int64_t& on) { boxes.checked[at] = on != 0; }});
  }
  return b;
}

// Built once on first use and shared by all pages of this type; the page and the boxes are passed
// in on each call, so the table holds no page state.
const ui::FieldBindings<backup::Boxes>& BoxBindings() {
  static const ui::FieldBindings<backup::Boxes> kBindings = MakeBoxBindings();
  return kBindings;
}

// Entry counts 32-bit words, not bytes: entry 3 reads bytes 12 to 15. It must stay below 512, as
// no bound is checked. Copying avoids an unaligned read from the byte array.
int32_t Word(const std::array<uint8_t, 2048>& bytes, int entry) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + static_cast<size_t>(entry) * 4, sizeof value);
  return value;
}

}  // namespace

CDefaultBackupPage::CDefaultBackupPage(QWidget* parent, PageContext context)
    : CParamPage(BackupTemplate(context), kDialogId, parent, context) {
  std::error_code error;
  // The overload with an error code does not throw; if the working folder cannot be read, the path
  // line simply stays empty.
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (!error) SetLastFolder(here.string(), true);
  backup::Boxes boxes;
  // Until the device has been read, the sections start as visible, so the page has a consistent
  // state before Load runs.
  caps_.visible.fill(true);
  backup::ApplyCapabilities(caps_, boxes);
  ShowBoxes(boxes);
}

void CDefaultBackupPage::Load() {
  OnShowWindow();
  ShowLoaded();
}

// Without a runner nothing is executed. Callers need not test the return value, because their
// result variables then keep the zero they started with, which they treat as a failed task.
bool CDefaultBackupPage::RunBatch(CParamTaskDlg& batch) {
  const PageContext& c = Context();
  if (!c.runTasks) return false;
  c.runTasks(batch);
  return true;
}

void CDefaultBackupPage::OnShowWindow() {
  const PageContext& c = Context();
  CCfgManager* m = c.manager;
  backup::ShowFacts facts;
  // Cleared first so that a page without a manager or calls is evaluated on zeros and not on what
  // an earlier showing read.
  version_.fill(0);
  functions_.fill(0);
  if (m && c.calls && c.tasks) {
    int32_t gotVersion = 0;
    int32_t gotFunctions = 0;
    CParamTaskDlg batch(this, *c.calls, *c.tasks);
    batch.AddTask(CParamTaskDlg::kGet, kDefaultBackupPageVersion, &gotVersion, version_, -1);
    batch.AddTask(CParamTaskDlg::kGet, kDefaultBackupPageFunctions, &gotFunctions, functions_, -1);
    RunBatch(batch);
    facts.versionRead = gotVersion != 0;
    // A failed get is wiped again, so bytes it may have left behind cannot be taken for
    // capabilities.
    if (!facts.versionRead) version_.fill(0);
    if (!gotFunctions) functions_.fill(0);
  }
  facts.version = version_;
  for (size_t i = 0; i < facts.functions.size(); ++i) facts.functions[i] = Word(functions_, static_cast<int>(i));
  if (m) {
    facts.serialSwitch = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Resume_RS232") != 0;
    facts.displaySwitch = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Resume_Display") != 0;
    facts.detectSwitch = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Resume_Show_Detect") != 0;
    facts.encodeSwitch = m->GetSwitchDefaultOn("CfgFunction", "FUNC_Resume_Show_Encode") != 0;
    // From the cache the reads above filled: no device call.
    facts.nve = m->IsNveDevice() != 0;
    facts.rawChannels = m->GetRawChannelCount();
  }
  caps_ = backup::Evaluate(facts);
  // The current boxes are read back before the capabilities are applied, so checks the user
  // already made are passed on instead of starting from blank.
  backup::Boxes boxes = ReadBoxes();
  backup::ApplyCapabilities(caps_, boxes);
  ShowBoxes(boxes);
  ShowItem(kDefault, caps_.defaultVisible);
}

backup::Boxes CDefaultBackupPage::ReadBoxes() const {
  backup::Boxes boxes;
  BoxBindings().Read(*this, boxes);
  for (int i = 0; i < backup::kBoxes; ++i) {
    const int id = kSelectAll + i;
    const QWidget* box = GetDlgItem(id);
    boxes.enabled[static_cast<size_t>(i)] = box && box->isEnabled();
    // isHidden() looks at the box's own flag. isVisible() would also be false while the page
    // itself is not on screen, and the boxes would then be taken as hidden.
    boxes.visible[static_cast<size_t>(i)] = box && !box->isHidden();
  }
  return boxes;
}

void CDefaultBackupPage::ShowBoxes(const backup::Boxes& boxes) {
  for (int i = 0; i < backup::kBoxes; ++i) {
    const int id = kSelectAll + i;
    const size_t at = static_cast<size_t>(i);
    ShowItem(id, boxes.visible[at]);
    EnableItem(id, boxes.enabled[at]);
  }
  BoxBindings().Show(*this, boxes);
  // The Default button is worked out again here, so each path that changes the boxes must end in
  // ShowBoxes to keep it in step.
  EnableItem(kDefault, backup::DefaultEnabled(boxes));
}

// Reads the controls, lets the model apply the click, then writes all boxes back, since one click
// can change others. Index 0 is "Select all" and the sections follow.
void CDefaultBackupPage::OnSectionClicked(int id) {
  if (id < kSelectAll || id > kLastSection) return;
  backup::Boxes boxes = ReadBoxes();
  backup::OnClick(caps_, id - kSelectAll, boxes);
  ShowBoxes(boxes);
}

void CDefaultBackupPage::OnDefault() {
  const PageContext& c = Context();
  mask_ = backup::RestoreMask(ReadBoxes());
  // An empty mask means nothing is selected, so no command is sent and no message appears.
  if (mask_ == 0 || !c.calls || !c.tasks) return;
  int32_t saved = 0;
  CParamTaskDlg batch(this, *c.calls, *c.tasks);
  // The task gets a view of the member itself, sent as raw bytes, so the mask must not change
  // until the batch has run.
  batch.AddTask(CParamTaskDlg::kSave, kPageRestore, &saved,
                std::span<uint8_t>(reinterpret_cast<uint8_t*>(&mask_), sizeof mask_), -1);
  RunBatch(batch);
  if (saved == 0) {
    ShowOperationFailed();
    return;
  }
  ShowRestartNotice();
}

// Keeps the folder with a closing slash, because callers append a file name straight to it. The
// file "/data/cfg/site.cfg" gives "/data/cfg/", and so does the folder "/data/cfg". A bare file
// name has no parent and leaves the folder empty.
void CDefaultBackupPage::SetLastFolder(const std::string& path, bool isFolder) {
  std::string folder = isFolder ? path : std::filesystem::path(path).parent_path().string();
  if (!folder.empty() && folder.back() != '/') folder += '/';
  lastFolder_ = folder;
  SetItemText(kPath, folder);
}

void CDefaultBackupPage::ShowLost(const char* text) {
  const PageContext& c = Context();
  ui::ModalMessageBox(this, c.T(text), c.T("DadavErarer"), platform::MB_OK);
}

void CDefaultBackupPage::PrefetchRecords() {
  const PageContext& c = Context();
  if (!c.calls || !c.tasks) return;
  CParamTaskDlg batch(this, *c.calls, *c.tasks);
  // Each get only fills the cache; a failed one leaves that record out of the file.
  const int channels = c.manager ? c.manager->GetRawChannelCount() : -1;
  // When the channel count is unknown, 32 channels are assumed. Entries that name a part go in as
  // cache tasks, the others as ordinary gets without a buffer, as the results are picked up from
  // the cache later.
  for (const backup::Prefetch& p : backup::PrefetchList(caps_.perChannel, channels < 0 ? 32 : channels)) {
    if (p.part) {
      batch.AddCacheTask(p.pageCommand, nullptr, p.channel, p.part);
    } else {
      batch.AddTask(CParamTaskDlg::kGet, p.pageCommand, nullptr, nullptr, p.channel);
    }
  }
  RunBatch(batch);
}

// The capabilities found when the page was shown choose the route; OnImport makes the same choice,
// so the two stay a matching pair.
void CDefaultBackupPage::OnExport() {
  if (caps_.deviceSide) {
    ExportOnDevice();
  } else {
    ExportToFile();
  }
}

void CDefaultBackupPage::OnImport() {
  if (caps_.deviceSide) {
    ImportOnDevice();
  } else {
    ImportFromFile();
  }
}

void CDefaultBackupPage::ExportToFile() {
  const PageContext& c = Context();
  CCfgManager* m = c.manager;
  // Asked before the file dialog and the device reads, so declining leaves no trace: no folder
  // change, no traffic and no file.
  if (ui::ModalMessageBox(this, c.T(kPasswordWarning), c.T("Warning!"),
                          platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) != platform::IDOK) {
    return;
  }
  const ui::FileChoice choice =
      ui::ModalChooseFile(this, false, ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT, kFileFilter, lastFolder_ + "Config");
  if (!choice.accepted || choice.path.empty()) return;
  std::string path = choice.path;
  // "site" becomes "site.cfg", while a name that already has an extension, such as "site.txt", is
  // kept as typed.
  if (std::filesystem::path(path).extension().empty()) path += ".cfg";
  SetLastFolder(path, false);
  PrefetchRecords();
  std::vector<backup::FileRecord> records;
  for (int32_t page : backup::kExportList) {
    backup::FileRecord record{page, {}};
    // A page that is not in the cache or is empty there is skipped, so one failed read does not
    // stop the export of the others.
    if (m && m->CopyCachedParam(page, record.bytes) && !record.bytes.empty()) records.push_back(std::move(record));
  }
  std::string text = backup::FileText(records);
  for (backup::FileRecord& record : records) std::fill(record.bytes.begin(), record.bytes.end(), 0);
  platform::AtomicWriteOptions options;
  options.newFileMode = kConfigFileMode;
  options.forceMode = true;
  const int error = platform::ReplaceFileAtomically(path, text, options);
  std::fill(text.begin(), text.end(), '\0');
  if (error != 0) ShowLost("Save lost!");
}

void CDefaultBackupPage::ImportFromFile() {
  const PageContext& c = Context();
  CCfgManager* m = c.manager;
  const ui::FileChoice choice =
      ui::ModalChooseFile(this, true, ui::OFN_HIDEREADONLY | ui::OFN_FILEMUSTEXIST, kFileFilter, lastFolder_ + "Config");
  if (!choice.accepted || choice.path.empty()) return;
  SetLastFolder(choice.path, false);
  // Must come before the file is judged: both the size lookup and the device comparison below work
  // against the cached records.
  PrefetchRecords();
  platform::ProfileText file;
  if (!m || !platform::ProfileText::Load(choice.path, file)) {
    ShowLost("Load lost!");
    return;
  }
  // Size 0 stands for a page that is not cached.
  const backup::CachedSize cachedSize = [m](int32_t page) -> size_t {
    std::vector<uint8_t> cached;
    return m->CopyCachedParam(page, cached) ? cached.size() : 0;
  };
  const backup::SameDevice sameDevice = [m](const std::vector<uint8_t>& system) {
    return m->CompareCachedParam(backup::kPageSystem, system.data(), static_cast<int32_t>(system.size())) != 0;
  };
  // Reading only builds a plan. Nothing reaches the device until the plan has been accepted and
  // the user has confirmed.
  const backup::ImportPlan plan = backup::ReadFile(file, c.T(backup::kFixedCfg), cachedSize, sameDevice);
  if (plan.outcome != backup::ReadOutcome::Read) {
    ShowLost("Load lost!");
    return;
  }
  if (ui::ModalMessageBox(this, c.T("Sure to save ?"), c.T("Warning!"),
                          platform::MB_OKCANCEL | platform::MB_ICONINFORMATION) != platform::IDOK) {
    return;
  }
  if (!SendImported(plan.ToSend())) {
    ShowOperationFailed();
    return;
  }
  ShowRestartNotice();
}

bool CDefaultBackupPage::SendImported(const std::vector<backup::FileRecord>& records) {
  const PageContext& c = Context();
  CCfgManager* m = c.manager;
  if (!m || !c.calls || !c.tasks) return false;
  // Sized in full before the batch is built, because the tasks hold pointers to its elements and
  // growing it would leave them dangling. The records must likewise stay alive until the batch has
  // run.
  std::vector<int32_t> results(records.size(), 0);
  CParamTaskDlg batch(this, *c.calls, *c.tasks);
  for (size_t i = 0; i < records.size(); ++i) {
    const backup::FileRecord& r = records[i];
    batch.AddTask(CParamTaskDlg::kSaveRaw, r.pageCommand, &results[i], const_cast<uint8_t*>(r.bytes.data()), -1,
                  static_cast<intptr_t>(r.bytes.size()));
  }
  RunBatch(batch);
  bool all = true;
  // Records that were saved go into the cache even when others failed, so the cache follows what
  // the device accepted. If the second of three fails, the first and third are stored and the
  // result is false.
  for (size_t i = 0; i < records.size(); ++i) {
    if (results[i] == 0) {
      all = false;
      continue;
    }
    m->StoreCachedParam(records[i].pageCommand, records[i].bytes.data(), static_cast<int32_t>(records[i].bytes.size()));
  }
  return all;
}

bool CDefaultBackupPage::SendPath(const std::string& path, int32_t channel) {
  const PageContext& c = Context();
  // A path as long as the buffer is refused, so at least one closing zero remains.
  if (path.empty() || path.size() >= path_.size() || !c.calls || !c.tasks) return false;
  // The whole buffer is sent, not just the text, so the clearing also removes the tail of a longer
  // path sent earlier.
  path_.fill('\0');
  std::memcpy(path_.data(), path.data(), path.size());
  int32_t saved = 0;
  CParamTaskDlg batch(this, *c.calls, *c.tasks);
  batch.AddTask(CParamTaskDlg::kSave, kPageConfigPath, &saved,
                std::span<uint8_t>(reinterpret_cast<uint8_t*>(path_.data()), path_.size()), channel);
  RunBatch(batch);
  return saved != 0;
}

void CDefaultBackupPage::ExportOnDevice() {
  const ui::FolderChoice choice = ui::ModalChooseFolder(this, Context().T("Export Path"));
  if (choice.result != ui::FolderResult::Chosen || choice.path.empty()) return;
  SetLastFolder(choice.path, true);
  // Sends the stored folder, which has the closing slash, and not the raw choice. A path too long
  // for the buffer ends in the same message as a failed save.
  if (!SendPath(lastFolder_, kExportOnDevice)) ShowLost("Save lost!");
}

void CDefaultBackupPage::ImportOnDevice() {
  const ui::FileChoice choice =
      ui::ModalChooseFile(this, true, ui::OFN_HIDEREADONLY | ui::OFN_FILEMUSTEXIST, "All File(*.*)|*.*||",
                          lastFolder_ + "*.*");
  if (!choice.accepted || choice.path.empty()) return;
  SetLastFolder(choice.path, false);
  // Import sends the full file path, unlike export, which sends a folder.
  if (!SendPath(choice.path, kImportOnDevice)) ShowLost("Load lost!");
}

void CDefaultBackupPage::OnCommand(int id, int code) {
  if (code != kClicked) return;
  // The boxes are matched as one id range, from "Select all" to the last section, so no other
  // control may take an id inside it.
  if (id >= kSelectAll && id <= kLastSection) {
    OnSectionClicked(id);
  } else if (id == kDefault) {
    OnDefault();
  } else if (id == kExport) {
    OnExport();
  } else if (id == kImport) {
    OnImport();
  }
}

}  // namespace tavix::paramdesk
