// The extra monitors' files: first load, reading back, checks against the stores, a file
// that cannot be parsed, refreshing against the attached displays.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>

#include "config/CMonitorSchemeStore.h"
#include "core/liveview/CExtScreenConfig.h"
#include "tests/support/FakeMonitorEnumerator.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// Runs CExtScreenConfig against real files in a temporary directory and displays that the tests
// set by hand. A test fills enumerator_->displays, gets a configuration from Make() and calls
// Load(), which brings the configuration file and the last-state file together with those
// displays. The outcome is read through GetMonitors() or from the files themselves. Configurations
// made in one test share the fixture's paths, enumerator and scheme store, so a later one finds
// what an earlier one wrote. Displays have to be set before the Load() or RefreshMonitors() that
// should see them.
ExtScreenDisplay Display(const std::string& id, int x) { return {id, "Maker " + id, {x, 0, x + 800, 600}}; }

class ExtScreenConfigTest : public ::testing::Test {
 protected:
  // The last state gets a subdirectory of its own, which must exist before a test writes a broken
  // file there. The scheme store loads from a path where no file exists yet and starts empty.
  void SetUp() override {
    dir_ = MakeTempDir("extcfg");
    cfgPath_ = (dir_ / "ExtScrCfg.xml").string();
    lastPath_ = (dir_ / "user" / "ExtScrLastState.xml").string();
    fs::create_directories(dir_ / "user");
    enumerator_ = std::make_shared<FakeMonitorEnumerator>();
    ASSERT_EQ(schemes_.Load((dir_ / "MonitorScheme.xml").string()), 0);
  }
  // Every call gives a fresh configuration with nothing loaded, so a second Make() in a test can
  // only know what reached the files. The lookup points at schemes_, which the fixture keeps alive
  // longer than the test body's configuration.
  CExtScreenConfig Make() {
    CExtScreenConfig cfg(enumerator_);
    cfg.SetLastStatePath(lastPath_);
    ExtScreenLookup lookup;
    // Device 1001 has channels 0 to 3 and device 1003 only channel 0; any other id gives -1, which
    // stands for a device that does not exist.
    lookup.channelCount = [](int id) { return id == 1001 ? 4 : id == 1003 ? 1 : -1; };
    lookup.schemes = &schemes_;
    cfg.SetLookup(lookup);
    return cfg;
  }
  // Looks at dir_ itself and not below it, so a last-state file set aside in "user" is not counted
  // here.
  std::vector<std::string> BadFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename().string().find(".bad-") != std::string::npos) out.push_back(e.path().string());
    }
    return out;
  }

  fs::path dir_;
  std::string cfgPath_, lastPath_;
  std::shared_ptr<FakeMonitorEnumerator> enumerator_;
  CMonitorSchemeStore schemes_;
};

TEST_F(ExtScreenConfigTest, FirstLoadWritesBothFilesFromTheDisplays) {
  enumerator_->displays = {Display("HDMI-2", 1920), Display("DP-1", 2720)};
  CExtScreenConfig cfg = Make();
  ASSERT_EQ(cfg.Load(cfgPath_), 0);
  // Written by hand from the file format.
  EXPECT_EQ(ReadFile(cfgPath_),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<TavixExtendScreenConfig>\n"
            "    <ExtendScreenConfig Index=\"1\" Name=\"Extend Screen 1\" Enable=\"1\">\n"
            "        <SystemMonitor Name=\"Maker HDMI-2\" Id=\"HDMI-2\"/>\n"
            "    </ExtendScreenConfig>\n"
            "    <ExtendScreenConfig Index=\"2\" Name=\"Extend Screen 2\" Enable=\"1\">\n"
            "        <SystemMonitor Name=\"Maker DP-1\" Id=\"DP-1\"/>\n"
            "    </ExtendScreenConfig>\n"
            "</TavixExtendScreenConfig>\n");
  // The chosen output is kept only in this file: each monitor has a Task element even before
  // anything is chosen, while the configuration file above has none.
  EXPECT_EQ(ReadFile(lastPath_),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<TavixExtendScreenConfig>\n"
            "    <ExtendScreenConfig Index=\"1\" Name=\"Extend Screen 1\" Enable=\"1\">\n"
            "        <SystemMonitor Name=\"Maker HDMI-2\" Id=\"HDMI-2\"/>\n"
            "        <Task Name=\"\" Id=\"-200\" WndCount=\"4\"/>\n"
            "    </ExtendScreenConfig>\n"
            "    <ExtendScreenConfig Index=\"2\" Name=\"Extend Screen 2\" Enable=\"1\">\n"
            "        <SystemMonitor Name=\"Maker DP-1\" Id=\"DP-1\"/>\n"
            "        <Task Name=\"\" Id=\"-200\" WndCount=\"4\"/>\n"
            "    </ExtendScreenConfig>\n"
            "</TavixExtendScreenConfig>\n");
  ASSERT_EQ(cfg.GetMonitors().size(), 2u);
  // The rectangle is in neither file; it comes from the enumerated display: left 2720, right 2720
  // + 800 = 3520.
  EXPECT_EQ(cfg.GetMonitors()[1].rect, (ExtScreenRect{2720, 0, 3520, 600}));
}

TEST_F(ExtScreenConfigTest, AFourthDisplayIsAddedDisabledAndRepeatedIdsGiveOneMonitor) {
  enumerator_->displays = {Display("A", 0), Display("B", 800), Display("B", 900), Display("C", 1600),
                           Display("D", 2400)};
  CExtScreenConfig cfg = Make();
  cfg.Load(cfgPath_);
  std::vector<int> enables;
  for (const ExtScreenMonitor& m : cfg.GetMonitors()) enables.push_back(m.enable);
  // Five displays give four monitors because B is listed twice. The first three are enabled and D,
  // the fourth, is not.
  EXPECT_EQ(enables, (std::vector<int>{1, 1, 1, 0}));
  EXPECT_EQ(cfg.GetMonitors()[3].index, 4);
  // Re-enumerated later with a new display first: the kept ones take their new positions.
  enumerator_->displays.insert(enumerator_->displays.begin(), Display("E", 3200));
  cfg.RefreshMonitors(true);
  ASSERT_EQ(cfg.GetMonitors().size(), 5u);
  EXPECT_EQ(cfg.GetMonitors()[0].systemId, "E");
  EXPECT_EQ(cfg.GetMonitors()[0].enable, 0);  // three are enabled already
  // Indexes follow the position in the new list: A had index 1 and gets 2 now that E stands before
  // it.
  EXPECT_EQ(cfg.GetMonitors()[1].index, 2);
  // Without adding new ones an unlisted display is left out; an absent one disappears.
  enumerator_->displays = {Display("A", 0), Display("F", 800)};
  cfg.RefreshMonitors(false);
  ASSERT_EQ(cfg.GetMonitors().size(), 1u);
  EXPECT_EQ(cfg.GetMonitors()[0].systemId, "A");
}

TEST_F(ExtScreenConfigTest, OutputsReadBackAndAreCheckedAgainstTheStores) {
  enumerator_->displays = {Display("A", 0), Display("B", 800), Display("C", 1600), Display("D", 2400)};
  MonitorTask stored;
  stored.windowCount = 4;
  ASSERT_EQ(schemes_.AddTask("Lobby", stored), 0);
  MonitorProject project;
  // The entry refers to the task by id, so the task has to be in the store first.
  project.entries.push_back(TimedEntry{stored.id, 0, 5});
  ASSERT_EQ(schemes_.SetProject("Night", project), 0);
  {
    // The block ends this configuration before the next one loads, leaving the files as the only
    // way for the outputs to get across.
    CExtScreenConfig cfg = Make();
    cfg.Load(cfgPath_);
    std::vector<ExtScreenMonitor> list = cfg.GetMonitors();
    list[0].output.id = kExtOutputTask;
    list[0].output.name = "view";
    list[0].output.windowCount = 9;
    // Only the first channel survives: device 1009 is unknown, and channel 4 of device 1001 is one
    // past its last, 3.
    list[0].output.windows[0] = {{1001, 3, 1, 10, 255}, {1009, 0, 0, 5, 255}, {1001, 4, 0, 5, -1}};
    list[0].output.windows[2] = {{1003, 0, 0, 0, 7}};
    list[0].output.windows[5] = {{1009, 0, 0, 0, 7}};  // deleted device: the window goes
    list[1].output.id = kExtOutputProject;
    list[1].output.name = "Night";
    list[2].output.id = stored.id;
    list[2].output.name = "Lobby";
    list[2].output.windows[1] = {{1001, 0, 0, 0, 0}};  // a reference keeps no windows
    list[3].output.id = kExtOutputProject;
    list[3].output.name = "Gone";
    ASSERT_EQ(cfg.SetMonitors(list), 0);
  }
  CExtScreenConfig again = Make();
  again.Load(cfgPath_);
  const auto& m = again.GetMonitors();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].output.id, 0);
  EXPECT_EQ(m[0].output.windowCount, 9);
  // Windows 0 and 2 remain under their own numbers; they are not moved up when window 5 goes.
  EXPECT_EQ(m[0].output.windows.size(), 2u);
  EXPECT_EQ(m[0].output.windows.at(0), (std::vector<MonitorTaskChannel>{{1001, 3, 1, 10, 255}}));
  EXPECT_EQ(m[0].output.windows.at(2), (std::vector<MonitorTaskChannel>{{1003, 0, 0, 0, 7}}));
  EXPECT_EQ(m[1].output.id, kExtOutputProject);
  EXPECT_EQ(m[1].output.name, "Night");
  EXPECT_EQ(m[2].output.id, stored.id);
  EXPECT_TRUE(m[2].output.windows.empty());
  EXPECT_EQ(m[3].output.id, kExtOutputNone);  // the project no longer exists
  // The file is checked as well as the memory: after the second load the missing project's name is
  // not on disk either.
  EXPECT_EQ(ReadFile(lastPath_).find("Gone"), std::string::npos);
}

TEST_F(ExtScreenConfigTest, AnUnparsableConfigurationIsSetAsideNotOverwritten) {
  enumerator_->displays = {Display("A", 0)};
  // Cut off inside a start tag, so the parser fails on the document as a whole and not on one
  // element.
  const std::string broken = "<TavixExtendScreenConfig><ExtendScreenConfig Index=\"1\" Name=\"Mine\"";
  ASSERT_TRUE(WriteFile(cfgPath_, broken));
  CExtScreenConfig cfg = Make();
  cfg.Load(cfgPath_);
  const std::vector<std::string> bad = BadFiles();
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(ReadFile(bad[0]), broken);
  // A new file is written beside it.
  tinyxml2::XMLDocument doc;
  EXPECT_EQ(doc.LoadFile(cfgPath_.c_str()), tinyxml2::XML_SUCCESS);
}

TEST_F(ExtScreenConfigTest, AnUnparsableLastStateIsSetAsideToo) {
  enumerator_->displays = {Display("A", 0)};
  // This load leaves a valid configuration file behind, so the next one meets a broken last state
  // only.
  CExtScreenConfig first = Make();
  first.Load(cfgPath_);
  const std::string broken = "<TavixExtendScreenConfig><ExtendScreenConfig";
  ASSERT_TRUE(WriteFile(lastPath_, broken));
  CExtScreenConfig cfg = Make();
  cfg.Load(cfgPath_);
  ASSERT_EQ(cfg.GetMonitors().size(), 1u);
  // The monitor itself comes from the intact configuration; only its output is lost.
  EXPECT_EQ(cfg.GetMonitors()[0].output, NoExtScreenOutput());
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir_ / "user")) {
    if (e.path().filename().string().find(".bad-") != std::string::npos) {
      ++aside;
      EXPECT_EQ(ReadFile(e.path()), broken);
    }
  }
  EXPECT_EQ(aside, 1);
}

// `kept` tells whether the element's own values should survive the load.
struct BadElementCase {
  const char* name;
  const char* element;
  bool kept;
};

TEST_F(ExtScreenConfigTest, MonitorElementsThatFailToReadAreSkipped) {
  enumerator_->displays = {Display("A", 0)};
  // The rejected elements fail for the reason in their label. A SystemMonitor without a Name is no
  // such reason, as the next test loads one. "1a" must not pass as 1.
  const BadElementCase cases[] = {
      {"complete", R"(<ExtendScreenConfig Index="1" Name="N" Enable="0"><SystemMonitor Name="s" Id="A"/></ExtendScreenConfig>)", true},
      {"no SystemMonitor", R"(<ExtendScreenConfig Index="1" Name="N" Enable="0"/>)", false},
      {"Index not a number", R"(<ExtendScreenConfig Index="x1" Name="N" Enable="0"><SystemMonitor Id="A"/></ExtendScreenConfig>)", false},
      {"Enable missing", R"(<ExtendScreenConfig Index="1" Name="N"><SystemMonitor Id="A"/></ExtendScreenConfig>)", false},
      {"Index with a tail", R"(<ExtendScreenConfig Index="1a" Name="N" Enable="0"><SystemMonitor Id="A"/></ExtendScreenConfig>)", false},
  };
  for (const BadElementCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(cfgPath_, std::string("<TavixExtendScreenConfig>") + c.element + "</TavixExtendScreenConfig>"));
    CExtScreenConfig cfg = Make();
    cfg.Load(cfgPath_);
    // The count is 1 in every case, since display A is attached and a skipped element is replaced
    // by a new monitor; only the values below tell the cases apart.
    ASSERT_EQ(cfg.GetMonitors().size(), 1u);
    // A kept monitor keeps its name and Enable 0; a skipped one comes back as new.
    EXPECT_EQ(cfg.GetMonitors()[0].name == "N", c.kept);
    EXPECT_EQ(cfg.GetMonitors()[0].enable, c.kept ? 0 : 1);
  }
}

TEST_F(ExtScreenConfigTest, ATaskThatFailsToReadGivesNoOutputAndLongTextsAreCut) {
  enumerator_->displays = {Display("A", 0)};
  const std::string longName(80, 'n');
  ASSERT_TRUE(WriteFile(cfgPath_, "<TavixExtendScreenConfig><ExtendScreenConfig Index=\"1\" Name=\"" + longName +
                                      "\" Enable=\"1\"><SystemMonitor Id=\"A\"/></ExtendScreenConfig></TavixExtendScreenConfig>"));
  // presetPos="x" is the one unreadable value. Device 1001 has a channel 0, so the lookup would
  // accept it, and a single bad attribute costs the whole task.
  ASSERT_TRUE(WriteFile(lastPath_,
                        "<TavixExtendScreenConfig><ExtendScreenConfig Index=\"1\"><SystemMonitor Id=\"A\"/>"
                        "<Task Name=\"t\" Id=\"0\" WndCount=\"4\"><Window Index=\"0\"><Channel Id=\"1001\" "
                        "Index=\"0\" subStream=\"0\" presetPos=\"x\" timeSpan=\"1\"/></Window></Task>"
                        "</ExtendScreenConfig></TavixExtendScreenConfig>"));
  CExtScreenConfig cfg = Make();
  cfg.Load(cfgPath_);
  ASSERT_EQ(cfg.GetMonitors().size(), 1u);
  EXPECT_EQ(cfg.GetMonitors()[0].output, NoExtScreenOutput());
  // The 80 characters are cut to the first 49, and the monitor is kept.
  EXPECT_EQ(cfg.GetMonitors()[0].name, std::string(49, 'n'));
}

TEST_F(ExtScreenConfigTest, AMonitorWhoseTextDoesNotFitIsLeftOut) {
  enumerator_->displays = {Display("A", 0), Display("B", 800)};
  CExtScreenConfig cfg = Make();
  cfg.Load(cfgPath_);
  std::vector<ExtScreenMonitor> list = cfg.GetMonitors();
  list[0].output.id = kExtOutputProject;
  list[0].output.name = std::string(1024, 'x');  // no project of that name either way
  list[1].systemName = std::string(1030, 'y');
  cfg.SetMonitors(list);
  // This is the configuration file, which holds the system name but no output. The long output
  // name therefore does not affect A, while the 1030-character system name costs B its element.
  const std::string text = ReadFile(cfgPath_);
  EXPECT_NE(text.find("Id=\"A\""), std::string::npos);
  EXPECT_EQ(text.find("Id=\"B\""), std::string::npos);
}

TEST_F(ExtScreenConfigTest, NoDisplayEmptiesBothFiles) {
  enumerator_->displays = {Display("A", 0)};
  CExtScreenConfig cfg = Make();
  cfg.Load(cfgPath_);
  // The configuration holds the same enumerator, so its next Load() sees the emptied list.
  enumerator_->displays.clear();
  cfg.Load(cfgPath_);
  EXPECT_TRUE(cfg.GetMonitors().empty());
  EXPECT_EQ(ReadFile(cfgPath_), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TavixExtendScreenConfig/>\n");
}

// Notes the left edge and number of each call in order; the left edge is enough to tell the
// displays apart, as they stand at different x.
class RecordingOverlay : public IExtScreenOverlay {
 public:
  void ShowMonitorNumber(const ExtScreenRect& rect, int index) override { shown.emplace_back(rect.left, index); }
  std::vector<std::pair<int, int>> shown;
};

TEST_F(ExtScreenConfigTest, NumbersAreShownOnOneOrAllMonitors) {
  enumerator_->displays = {Display("A", 0), Display("B", 800)};
  CExtScreenConfig cfg = Make();
  RecordingOverlay overlay;
  cfg.SetOverlay(&overlay);
  cfg.Load(cfgPath_);
  cfg.ShowMonitorNumbers(-1);
  cfg.ShowMonitorNumbers(1);
  cfg.ShowMonitorNumbers(2);  // not in the list
  // -1 gives both monitors, {0, 1} and {800, 2}. The argument 1 is a position counted from zero,
  // so it shows number 2 again, and 2 adds nothing.
  EXPECT_EQ(overlay.shown, (std::vector<std::pair<int, int>>{{0, 1}, {800, 2}, {800, 2}}));
}

}  // namespace
}  // namespace tavix::test
