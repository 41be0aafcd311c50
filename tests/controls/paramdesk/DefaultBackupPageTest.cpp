// The default/backup page through the real manager, the host's command table and devsim on
// loopback: restoring sections reaches the device and empties the cache, the exported file
// holds the device's records (owner-only), an import replays a file of this device only and
// caches what the device took, and the device-side mode the host cannot carry says so.
#include <QCheckBox>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/model/DefaultBackupModel.h"
#include "controls/paramdesk/pages/CDefaultBackupPage.h"
#include "platform/MessageBox.h"
#include "platform/ProfileIni.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/ConfigPageHost.h"
#include "tests/support/TestEnvironment.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::paramdesk::test {
namespace default_backup_page_test {
namespace {

using Page = CDefaultBackupPage;
using HostCall = tavix::test::ConfigPageHost::Call;
namespace fs = std::filesystem;

// The same encode record goes by two numbers: 3 is the command the device stores it under, 19 the
// page command used by the cache and in the exported file.
constexpr int32_t kLegacyEncode = 3;
constexpr int32_t kPageEncode = 19;

// Dialog answers are queued before the call that needs them, and results are read in three places:
// the device's records, the manager's cache and the file.
class DefaultBackupPageTest : public DeviceControlTest {
 protected:
  // language: the text of a language file for the control (empty: none).
  void Start(devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile(),
             const std::string& language = {}) {
    StartDevice(std::move(profile));
    // A fatal failure inside StartDevice does not end this function, hence the check before a
    // control is built on a device that did not start.
    if (HasFatalFailure()) return;
    MakeControl();
    folder_ = tavix::test::MakeTempDir("backup");
    // The language file is given to the control before the page opens, so the page works with the
    // translated strings from the start.
    if (!language.empty()) {
      const fs::path file = folder_ / "Language.lng";
      std::ofstream(file) << language;
      ctrl_->SetLanguageIniFilePath(file.string());
    }
    page_ = OpenPage<Page>(*ctrl_, "DEFAULT/BACKUP", 27);
    ASSERT_NE(page_, nullptr);
  }
  std::vector<uint8_t> Stored(int32_t command, int32_t channel = -1) {
    return device_->Stored(command, channel).value_or(std::vector<uint8_t>{});
  }
  // Empty when the cache has nothing for the page; the tests use that to see that the cache was
  // dropped.
  std::vector<uint8_t> Cached(int32_t page) {
    std::vector<uint8_t> bytes;
    ctrl_->Manager()->CopyCachedParam(page, bytes);
    return bytes;
  }
  std::vector<ui::ModalCall> Boxes() const { return modal_.CallsOf(ui::ModalKind::MessageBox); }
  // Qt ignores click() on a disabled button. Asserting the state first turns such a silent miss
  // into a failure with the box's id.
  void Click(int id) {
    auto* box = page_->Item<QCheckBox>(id);
    ASSERT_NE(box, nullptr) << id;
    ASSERT_TRUE(box->isEnabled() && box->isVisible()) << id;
    box->click();
  }
  void ClickSection(backup::Section section) { Click(Page::kFirstSection + static_cast<int>(section)); }
  // The answers are queued in the order the page asks: first the warning, then the file chooser.
  void Export(const fs::path& file) {
    modal_.QueueMessageBoxAnswer(platform::IDOK);  // the password warning
    modal_.QueueFile(file.string());
    page_->OnExport();
  }
  // The records of a file as this device reads them.
  backup::ImportPlan ReadBack(const fs::path& file) {
    platform::ProfileText text;
    EXPECT_TRUE(platform::ProfileText::Load(file.string(), text));
    CCfgManager* m = ctrl_->Manager();
    return backup::ReadFile(
        text, "Cfg", [&](int32_t page) { return Cached(page).size(); },
        [m](const std::vector<uint8_t>& s) {
          return m->CompareCachedParam(backup::kPageSystem, s.data(), static_cast<int32_t>(s.size())) != 0;
        });
  }
  // Keeps only the calls of kind 's', the writes; reads are logged as 'g'.
  std::vector<HostCall> Saves() const {
    std::vector<HostCall> saves;
    for (const HostCall& call : device_->calls()) {
      if (call.kind == 's') saves.push_back(call);
    }
    return saves;
  }

  Page* page_ = nullptr;
  fs::path folder_;
};

TEST_F(DefaultBackupPageTest, TheExportHoldsTheDevicesRecordsAndIsTheOwnersOnly) {
  Start();
  ASSERT_FALSE(page_->Caps().deviceSide);
  std::vector<uint8_t> maintain(20, 0);
  for (size_t i = 0; i < maintain.size(); ++i) maintain[i] = static_cast<uint8_t>(0x30 + i);
  // Put after the page has opened, so the export can hold these bytes only if it fetches the
  // record from the device.
  device_->Put(10, -1, maintain);
  const fs::path file = folder_ / "Config.cfg";
  // An existing file that others may read: the export has to replace its contents and also narrow
  // its permissions, not merely create new files correctly.
  std::ofstream(file) << "[Basic Info]\nan older export=that must not survive\n";
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  // Remembered now because a successful export changes the folder the page starts from.
  const std::string startFolder = page_->LastFolder();
  Export(file);
  ASSERT_EQ(modal_.CallsOf(ui::ModalKind::File).size(), 1u);
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::File)[0].initialPath, startFolder + "Config");
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u) << "the warning only: no message after a good export";
  EXPECT_EQ(boxes[0].caption, "Warning!");
  EXPECT_NE(boxes[0].text.find("passwords"), std::string::npos);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(page_->GetItemText(Page::kPath), folder_.string() + "/");

  const std::string text = tavix::test::ReadFile(file);
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // file begins with the system record, page 15, chunk 00.
  EXPECT_EQ(text.rfind("[Basic Info]\n01Cfg_15_00=", 0), 0u);
  EXPECT_EQ(text.find("older"), std::string::npos);
  const backup::ImportPlan plan = ReadBack(file);
  ASSERT_EQ(plan.outcome, backup::ReadOutcome::Read);
  // A page that is not in the file gives an empty vector, which then fails the comparison with the
  // device's bytes.
  const auto record = [&](int32_t page) {
    auto it = std::find_if(plan.records.begin(), plan.records.end(),
                           [page](const backup::FileRecord& r) { return r.pageCommand == page; });
    return it == plan.records.end() ? std::vector<uint8_t>{} : it->bytes;
  };
  EXPECT_EQ(record(kPageEncode), Stored(kLegacyEncode));
  EXPECT_EQ(record(57), maintain) << "auto maintenance";
  EXPECT_EQ(record(15), Stored(1)) << "system attributes";
  EXPECT_GE(plan.records.size(), 20u);

  // Declining the warning asks for no file and writes nothing; a file that cannot be
  // written says so.
  modal_.ClearCalls();
  modal_.QueueMessageBoxAnswer(platform::IDCANCEL);
  page_->OnExport();
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::File).empty());
  EXPECT_EQ(tavix::test::ReadFile(file), text);
  // The folder does not exist, so the file cannot be opened for writing even though the warning
  // was confirmed.
  Export(folder_ / "no-such-folder" / "Config.cfg");
  EXPECT_EQ(modal_.CallsOf(ui::ModalKind::File).back().initialPath, folder_.string() + "/Config")
      << "the next chooser starts in the folder last used";
  // Three boxes since the calls were cleared: the declined warning, the confirmed warning and the
  // failure message.
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[2].text, "Save lost!");
  EXPECT_EQ(Boxes()[2].caption, "DadavErarer");
  Save(page_, "default-backup");
}

TEST_F(DefaultBackupPageTest, AnImportReplaysTheFilesRecordsAndCachesWhatTheDeviceTook) {
  Start();
  const fs::path file = folder_ / "Config.cfg";
  Export(file);
  const std::vector<uint8_t> exported = Stored(kLegacyEncode);
  ASSERT_FALSE(exported.empty());
  std::vector<uint8_t> changed = exported;
  // XOR with a value other than zero is sure to change the byte, whatever it was. The device now
  // differs from the file, and only the import can bring the old byte back.
  changed[10] ^= 0x5A;
  device_->Put(kLegacyEncode, -1, changed);
  modal_.ClearCalls();
  device_->ClearCalls();

  // An import asks in the opposite order to an export: the file first, then the confirmation.
  modal_.QueueFile(file.string());
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  page_->OnImport();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Sure to save ?");
  EXPECT_EQ(boxes[0].caption, "Warning!");
  EXPECT_EQ(Stored(kLegacyEncode), exported) << "the file's record went back";
  const std::vector<HostCall> saves = Saves();
  // Without any save the loop below would pass without checking anything.
  ASSERT_FALSE(saves.empty());
  for (const HostCall& s : saves) {
    EXPECT_EQ(s.channel, -1) << s.command;
    EXPECT_NE(s.command, 1) << "the system record is not sent";
    EXPECT_NE(s.command, 2) << "the network record is not sent";
  }
  EXPECT_TRUE(std::any_of(saves.begin(), saves.end(), [](const HostCall& c) { return c.command == kLegacyEncode; }));
  EXPECT_EQ(Cached(kPageEncode), exported);
}

TEST_F(DefaultBackupPageTest, UnderATranslatedCfgTheFileKeepsTheFixedKeysAndBothFormsImport) {
  Start(tavix::test::ConfigPageHost::DefaultProfile(), "[String]\nCfg=Konfig\n");
  const fs::path file = folder_ / "Config.cfg";
  Export(file);
  const std::string text = tavix::test::ReadFile(file);
  ASSERT_EQ(text.find("Konfig"), std::string::npos);
  ASSERT_NE(text.find("\n06Cfg_19_00="), std::string::npos);
  // The same records under this language's keys, as an older export wrote them.
  std::string translated = text;
  // Each key such as 06Cfg_19_00 becomes 06Konfig_19_00. The search goes on 6 characters later,
  // just past the inserted word, so replaced text is not scanned again.
  for (size_t at = translated.find("Cfg_"); at != std::string::npos; at = translated.find("Cfg_", at + 6)) {
    translated.replace(at, 3, "Konfig");
  }
  const fs::path older = folder_ / "Older.cfg";
  std::ofstream(older, std::ios::binary) << translated;
  const std::vector<uint8_t> exported = Stored(kLegacyEncode);
  for (const fs::path& source : {older, file}) {
    SCOPED_TRACE(source.filename().string());
    std::vector<uint8_t> changed = exported;
    // The device is changed again in each round; otherwise the second file would pass on what the
    // first one restored.
    changed[10] ^= 0x5A;
    device_->Put(kLegacyEncode, -1, changed);
    modal_.ClearCalls();
    modal_.QueueFile(source.string());
    modal_.QueueMessageBoxAnswer(platform::IDOK);
    page_->OnImport();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Sure to save ?");
    EXPECT_EQ(Stored(kLegacyEncode), exported);
  }
}

TEST_F(DefaultBackupPageTest, AFileOfAnotherDeviceOrWithoutItsSystemRecordSendsNothing) {
  Start();
  const fs::path file = folder_ / "Config.cfg";
  Export(file);
  const backup::ImportPlan plan = ReadBack(file);
  ASSERT_EQ(plan.outcome, backup::ReadOutcome::Read);
  const std::vector<uint8_t> cached = Cached(kPageEncode);
  const std::vector<uint8_t> stored = Stored(kLegacyEncode);
  struct Row {
    const char* name;
    bool keepSystem;
  };
  // Two ways to fail the system check: a record that differs from this device's and no record at
  // all.
  for (const Row row : {Row{"another device type", true}, Row{"no system record", false}}) {
    SCOPED_TRACE(row.name);
    std::vector<backup::FileRecord> records;
    // Each record is taken by value, so the edits stay in the copy and the plan is intact for the
    // second round.
    for (backup::FileRecord r : plan.records) {
      if (r.pageCommand == backup::kPageSystem) {
        if (!row.keepSystem) continue;
        // A single flipped bit in the system record is enough to make the comparison with the
        // cached one fail.
        r.bytes[148] ^= 0x01;
      }
      // The encode record is altered too. If the import went ahead in spite of the check, the
      // change would show in the cache and on the device.
      if (r.pageCommand == kPageEncode) r.bytes[10] ^= 0x5A;
      records.push_back(std::move(r));
    }
    const fs::path other = folder_ / "other.cfg";
    std::ofstream(other, std::ios::binary | std::ios::trunc) << backup::FileText(records);
    modal_.ClearCalls();
    device_->ClearCalls();
    modal_.QueueFile(other.string());
    page_->OnImport();
    const auto boxes = Boxes();
    // The only box is the refusal: the file is judged before the operator is asked to confirm.
    ASSERT_EQ(boxes.size(), 1u) << "no question for a refused file";
    EXPECT_EQ(boxes[0].text, "Load lost!");
    EXPECT_EQ(boxes[0].caption, "DadavErarer");
    EXPECT_TRUE(Saves().empty());
    EXPECT_EQ(Cached(kPageEncode), cached);
    EXPECT_EQ(Stored(kLegacyEncode), stored);
  }
}

TEST_F(DefaultBackupPageTest, CancelOrARefusedSaveLeavesTheCacheAsItWas) {
  Start();
  const fs::path file = folder_ / "Config.cfg";
  Export(file);
  std::vector<backup::FileRecord> records = ReadBack(file).records;
  for (backup::FileRecord& r : records) {
    // The edited file still passes the system check, since only the encode record differs. What
    // stops it below is the cancel or the failed save.
    if (r.pageCommand == kPageEncode) r.bytes[10] ^= 0x5A;
  }
  const fs::path edited = folder_ / "edited.cfg";
  std::ofstream(edited, std::ios::binary) << backup::FileText(records);
  const std::vector<uint8_t> cached = Cached(kPageEncode);

  modal_.QueueFile(edited.string());
  modal_.QueueMessageBoxAnswer(platform::IDCANCEL);
  device_->ClearCalls();
  page_->OnImport();
  EXPECT_TRUE(Saves().empty());
  EXPECT_EQ(Cached(kPageEncode), cached);

  // The device goes away while the operator confirms: every save fails.
  modal_.ClearCalls();
  modal_.QueueFile(edited.string());
  // The answer runs while the confirmation is open. It logs the device out and then agrees, so the
  // import goes on with a connection that is gone.
  modal_.QueueMessageBoxAnswer([this](const ui::ModalCall&) {
    device_->Logout();
    return platform::IDOK;
  });
  page_->OnImport();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Operation failed!");
  // The cache takes a record only once the device has accepted it, so a failed import leaves the
  // old bytes in place.
  EXPECT_EQ(Cached(kPageEncode), cached);
}

TEST_F(DefaultBackupPageTest, RestoringSectionsReachesTheDeviceAndTheNextReadFetchesTheBaseRecordsAgain) {
  Start();
  EXPECT_TRUE(page_->GetDlgItem(Page::kDefault)->isVisible());
  EXPECT_FALSE(page_->GetDlgItem(Page::kDefault)->isEnabled());
  // Select all, GENERAL with NETWORK.
  Click(Page::kSelectAll);
  EXPECT_FALSE(page_->GetDlgItem(Page::kFirstSection)->isEnabled());
  page_->OnDefault();
  // Control 110 carries a four-byte mask with the low byte first. Select all is sent as the top
  // bit alone and not as the sum of the sections.
  EXPECT_EQ(device_->device().lastControl(110), (std::vector<uint8_t>{0, 0, 0, 0x80}));
  page_->OnShowWindow();
  // The tick on Select all is still there after OnShowWindow; this click takes it off and frees
  // the single sections.
  Click(Page::kSelectAll);
  ClickSection(backup::kGeneral);
  ClickSection(backup::kNetwork);
  EXPECT_TRUE(page_->GetDlgItem(Page::kDefault)->isEnabled());
  page_->OnDefault();
  // General and Network together set two bits of the first byte, 0x01 and 0x10, which makes 0x11.
  EXPECT_EQ(device_->device().lastControl(110), (std::vector<uint8_t>{0x11, 0, 0, 0}));
  EXPECT_TRUE(Boxes().empty());

  // The encode section restored: devsim's record is the one it started with.
  page_->OnShowWindow();
  const std::vector<uint8_t> initial = Stored(kLegacyEncode);
  std::vector<uint8_t> changed = initial;
  changed[10] ^= 0x5A;
  device_->Put(kLegacyEncode, -1, changed);
  // General and Network are still ticked from before, so these clicks clear them. With Encode
  // ticked next the mask is 0x02; without them it would be 0x13.
  ClickSection(backup::kGeneral);
  ClickSection(backup::kNetwork);
  ClickSection(backup::kEncode);
  page_->OnDefault();
  EXPECT_EQ(device_->device().lastControl(110), (std::vector<uint8_t>{0x02, 0, 0, 0}));
  EXPECT_EQ(Stored(kLegacyEncode), initial);
  EXPECT_TRUE(Cached(6).empty()) << "the cache was dropped";
  device_->ClearCalls();
  page_->OnShowWindow();
  const std::vector<HostCall> calls = device_->calls();
  // The comparison below takes the first four calls, so there have to be at least that many.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(std::vector<HostCall>(calls.begin(), calls.begin() + 4),
            (std::vector<HostCall>{{'g', 1, -1}, {'g', 202, -1}, {'g', 200, -1}, {'g', 209, -1}}));

  // A restore the device does not take is reported.
  ClickSection(backup::kGeneral);
  device_->Logout();
  page_->OnDefault();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Operation failed!");
}

TEST_F(DefaultBackupPageTest, TheDeviceSideModeTheHostCannotCarrySaysSo) {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  // Function entry 18 switches the page to the mode in which the device handles the transfer
  // itself.
  profile.functionEntries[18] = 1;
  Start(profile);
  ASSERT_TRUE(page_->Caps().deviceSide);
  device_->ClearCalls();
  // In this mode the export asks for a folder instead of a file, and no password warning comes
  // first: the two boxes counted below are both failures.
  modal_.QueueFolder(folder_.string());
  page_->OnExport();
  modal_.QueueFile((folder_ / "Config.cfg").string());
  page_->OnImport();
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Save lost!");
  EXPECT_EQ(boxes[1].text, "Load lost!");
  EXPECT_EQ(boxes[1].caption, "DadavErarer");
  // Both directions use command 108 and are told apart by the channel: -1 for the export and 0 for
  // the import.
  EXPECT_EQ(Saves(), (std::vector<HostCall>{{'s', 108, -1}, {'s', 108, 0}}));
  EXPECT_EQ(page_->GetItemText(Page::kPath), folder_.string() + "/");
}

TEST_F(DefaultBackupPageTest, APerChannelDeviceExportsItsChannelRecordsAndReadsStorageOnTheDevice) {
  devsim::DeviceProfile profile = tavix::test::ConfigPageHost::DefaultProfile();
  profile.channels = 24;
  profile.functionEntries[30] = 1;
  Start(profile);
  ASSERT_TRUE(page_->Caps().perChannel);
  device_->ClearCalls();
  const fs::path file = folder_ / "Config.cfg";
  Export(file);
  ASSERT_EQ(Boxes().size(), 1u);
  const std::vector<HostCall> calls = device_->calls();
  // The storage record is read from the device with command 407 at least once, and the loop below
  // holds each of those reads to the whole device, not to a channel.
  const auto storage = std::count_if(calls.begin(), calls.end(), [](const HostCall& c) { return c.command == 407; });
  EXPECT_GE(storage, 1);
  for (const HostCall& c : calls) {
    if (c.command == 407) {
      EXPECT_EQ(c.channel, -1);
    }
  }
  // The per-channel encode record: 50,304 bytes in three chunks.
  const std::string text = tavix::test::ReadFile(file);
  for (const char* key : {"\n06Cfg_19_00=", "\n06Cfg_19_01=", "\n06Cfg_19_02="}) {
    EXPECT_NE(text.find(key), std::string::npos) << key;
  }
  // The chunks count from 00, so a fourth one would be 03; its absence shows that the record ends
  // with the third.
  EXPECT_EQ(text.find("\n06Cfg_19_03="), std::string::npos);
  const backup::ImportPlan plan = ReadBack(file);
  auto it = std::find_if(plan.records.begin(), plan.records.end(),
                         [](const backup::FileRecord& r) { return r.pageCommand == kPageEncode; });
  ASSERT_NE(it, plan.records.end());
  // The three chunks are joined again on reading, and the full length shows that none was lost or
  // cut.
  EXPECT_EQ(it->bytes.size(), 50304u);
  // The alarm page's parts read the per-channel alarm and detection records for the file.
  for (int32_t page : {79, 80, 81, 82, 83, 84}) {
    EXPECT_TRUE(std::any_of(plan.records.begin(), plan.records.end(),
                            [page](const backup::FileRecord& r) { return r.pageCommand == page; }))
        << page;
  }
}

}  // namespace
}  // namespace default_backup_page_test
}  // namespace tavix::paramdesk::test
