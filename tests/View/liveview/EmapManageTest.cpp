// The e-map configuration dialog over a fake editor: what it points the editor at, and the
// map the editor saves: its UTF-8 bytes replace the file atomically, with a notice, a log
// row and a reload of the page; a failed write keeps the old file and logs no row.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "config/CLogDb.h"
#include "platform/AtomicFile.h"
#include "tests/View/liveview/EmapFixture.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::test {
namespace {

using Strings = std::vector<std::string>;

class EmapManageTest : public EmapFixture {
 protected:
  void TearDown() override {
    platform::SetAtomicWriteHookForTesting({});
    ::chmod((program_ + "op").c_str(), 0755);
    EmapFixture::TearDown();
  }
  // The operation-log rows of this month, once the core's writer wrote what it queued.
  std::vector<LogEntry> LogRows() {
    CLogDb& db = core_->LogDb();
    db.Close();
    const time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    LogQuery query;
    query.year = local.tm_year + 1900;
    query.month = local.tm_mon + 1;
    EXPECT_EQ(db.Query(query), 0);
    return query.results;
  }
  void Save(const std::string& text) {
    editor->FireEvent(CAtlaseditorctrl::kOnSaveMapXmlData, {text, static_cast<int64_t>(text.size())});
  }
  size_t Reloads() {
    size_t n = 0;
    for (const std::string& line : TakeViewerLog()) n += line.rfind("LoadXMLFile(", 0) == 0 ? 1 : 0;
    return n;
  }
};

TEST_F(EmapManageTest, TheEditorIsPointedAtTheOperatorsFiles) {
  MakeCore();
  CEmapManageDlg& dialog = MakeManage();
  dialog.ReloadMapControl();
  EXPECT_EQ(editorLog, (Strings{"SetFileRootPath(" + program_ + "op/EMapImages/LocalDomain)",
                                "SetLoginFileName(" + program_ + "English.lng,0)",
                                "LoadDeviceXML(" + program_ + "op/device.xml)",
                                "LoadMapXML(" + program_ + "op/EMap.XML)"}));
}

TEST_F(EmapManageTest, ASavedMapIsWrittenAsItsUtf8BytesThenShownOnThePage) {
  MakeCore();
  MakePage();
  MakeManage();
  ASSERT_TRUE(WriteFile(config_->EMapFile, "<old map that is longer than the new one/>"));
  const std::string map = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Map name=\"Caf\xC3\xA9\"/>";
  Save(map);
  EXPECT_EQ(ReadFile(config_->EMapFile), map);
  ASSERT_FALSE(config_->EmapMge.Title.Text.empty());
  const std::string notice = Tr("Save succeed!") + " " + Tr(config_->EmapMge.Title.Text);
  EXPECT_EQ(emapHost_.notices, (Strings{Tr("Prompt:") + "|" + notice + "|0"}));
  const std::vector<LogEntry> rows = LogRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].logType, 0);
  EXPECT_EQ(rows[0].subType, 2);
  EXPECT_EQ(rows[0].information, "");
  EXPECT_EQ(rows[0].otherInfo, notice);
  EXPECT_EQ(Reloads(), 1u);
  // No temporary file is left beside it.
  for (const auto& entry : fs::directory_iterator(program_ + "op")) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
}

TEST_F(EmapManageTest, AMapThatCannotBeWrittenKeepsTheOldFileAndLogsNoRow) {
  MakeCore();
  MakePage();
  MakeManage();
  const std::string old = "<Map name=\"old\"/>";
  ASSERT_TRUE(WriteFile(config_->EMapFile, old));
  // A read-only folder; root passes permission checks, so its refusal is injected too.
  ASSERT_EQ(::chmod((program_ + "op").c_str(), 0555), 0);
  if (::geteuid() == 0) {
    platform::SetAtomicWriteHookForTesting([](platform::AtomicWriteStep step, int, const std::string&) {
      return step == platform::AtomicWriteStep::Create ? EACCES : 0;
    });
  }
  Save("<Map name=\"Caf\xC3\xA9\"/>");
  EXPECT_EQ(ReadFile(config_->EMapFile), old);
  EXPECT_TRUE(LogRows().empty());
  EXPECT_EQ(emapHost_.notices,
            (Strings{Tr("Prompt:") + "|" + Tr("Save failed!") + " " + Tr(config_->EmapMge.Title.Text) + "|0"}));
  EXPECT_EQ(Reloads(), 0u);
}

TEST_F(EmapManageTest, ADeletedMapReloadsThePage) {
  MakeCore();
  MakePage();
  MakeManage();
  editor->FireEvent(CAtlaseditorctrl::kOnDelMap, {});
  EXPECT_EQ(Reloads(), 1u);
  // The editor's other two events are ignored.
  editor->FireEvent(CAtlaseditorctrl::kOnSaveData, {});
  editor->FireEvent(CAtlaseditorctrl::kOnEditImages, {});
  EXPECT_EQ(Reloads(), 0u);
  EXPECT_TRUE(emapHost_.notices.empty());
}

TEST_F(EmapManageTest, DialogPictures) {
  MakeCore();
  CEmapManageDlg& dialog = MakeManage();
  EXPECT_EQ(dialog.Editor().Widget()->geometry(), QRect(16, 40, dialog.width() - 32, dialog.height() - 60));
  SavePng(dialog, "emap-manage.png");
  manage_.reset();
  ui::UnregisterControlClass(CAtlaseditorctrl::kClassId);
  CEmapManageDlg& missing = MakeManage();
  EXPECT_FALSE(missing.Editor().Installed());
  EXPECT_EQ(missing.Editor().LoadMapXML(config_->EMapFile), 0);
  EXPECT_EQ(missing.Editor().SetFileRootPath(config_->EMapImageDir), -1);
  SavePng(missing, "emap-manage-not-installed.png");
}

}  // namespace
}  // namespace tavix::test
