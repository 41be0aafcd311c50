/*
 * XML text and a fixture are loaded into alarm link stores, the devices and type settings inside
 * are edited in memory, and the outcome is saved, reloaded or compared. Return codes are checked
 * together with what the store holds afterwards, because a load that stops on a bad attribute
 * still leaves the devices read up to that point. Three helpers carry the data: one loads inline
 * XML through a temporary file, one builds policy entries, and one flattens a policy list into
 * short strings so that order and content are compared together.
 */
#include <gtest/gtest.h>

#include "config/CAlarmLinkConfig.h"
#include "tests/config/XmlStoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

using test::CanonicalXmlFile;
using test::CopyFixture;
using test::MakeTempDir;
using test::WriteFile;

// The XML declaration is added here, so body must hold the root element and no declaration of its
// own. The return value is Load's code, unchanged.
int LoadText(CAlarmLinkConfig& store, const std::string& body) {
  auto path = MakeTempDir("link") / "AlarmLink.xml";
  WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body);
  return store.Load(path.string());
}

// Argument order differs from field order: window goes into second and preset into first. The stay
// field keeps whatever NewPolicy gave it.
AlarmLinkEntry Policy(const std::string& camera, uint8_t window, int32_t action, uint8_t preset = 255) {
  AlarmLinkEntry entry = AlarmLinkEntry::NewPolicy();
  entry.cameraId = camera;
  entry.second = window;
  entry.policyAction = action;
  entry.first = preset;
  return entry;
}

// Flattens entries to "camera/window/action" in list order, so Policy("A", 2, 1) becomes "A/2/1".
// Preset and stay are left out, which is why the replace test reads first directly.
std::vector<std::string> Cameras(const std::vector<AlarmLinkEntry>& list) {
  std::vector<std::string> out;
  for (const auto& e : list) out.push_back(e.cameraId + "/" + std::to_string(e.second) + "/" + std::to_string(e.policyAction));
  return out;
}

TEST(AlarmLinkStore, FixtureRoundTripsWithEveryElement) {
  auto source = CopyFixture("AlarmLink.xml");
  CAlarmLinkConfig store;
  ASSERT_EQ(store.Load(source.string()), 0);
  ASSERT_EQ(store.Devices().size(), 3u);
  AlarmLinkDevice* dev = store.FindDevice("10010000");
  ASSERT_NE(dev, nullptr);
  // Type 3 is the MotionDetect element: the inline XML in the next test is read back under the
  // same number.
  AlarmLinkTypeConfig* motion = dev->GetTypeConfig(3);
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->resumeTask, 1);
  EXPECT_EQ(motion->popVideo, 1);
  EXPECT_EQ(motion->SoundFile(), "/opt/tavix/sound/motion.wav");
  AlarmLinkEntry entry;
  ASSERT_EQ(motion->FirstPolicy(entry), 0);
  // Braced entries are ordered camera, first (prePoint), second (window), stay, policyAction. The
  // next one, {"10010001", 5, 2, 60, 1}, is therefore preset 5 in window 2 for a stay of 60 with
  // action 1.
  EXPECT_EQ(entry, (AlarmLinkEntry{"10010000", 255, 0, 10, 0}));
  ASSERT_EQ(motion->NextPolicy(entry), 0);
  EXPECT_EQ(entry, (AlarmLinkEntry{"10010001", 5, 2, 60, 1}));
  EXPECT_EQ(motion->NextPolicy(entry), -1);
  ASSERT_EQ(motion->FirstAction(entry), 0);
  EXPECT_EQ(entry.cameraId, "10020003");
  EXPECT_EQ(entry.first, 3);
  EXPECT_EQ(entry.second, 1);
  EXPECT_EQ(entry.stay, 20);
  // A stay of 65535 must come back whole, so the field needs at least 16 unsigned bits.
  EXPECT_EQ(dev->GetTypeConfig(1)->Policies()[0].stay, 65535);
  EXPECT_TRUE(dev->GetTypeConfig(1)->SoundFile().empty());
  EXPECT_TRUE(store.FindDevice("10020000")->TypeConfigs().empty());

  auto saved = MakeTempDir("link-out") / "AlarmLink.xml";
  ASSERT_EQ(store.Save(saved.string()), 0);
  // Canonical forms are compared, so the saved file need not repeat the source byte for byte.
  EXPECT_EQ(CanonicalXmlFile(saved), CanonicalXmlFile(source));

  CAlarmLinkConfig copy;
  ASSERT_EQ(copy.CopyFrom(&store), 0);
  EXPECT_TRUE(copy.SameContent(store));
  // The added policy goes to the copy alone. If the two stores shared their type settings, the
  // original would change too and SameContent would still be true.
  copy.FindDevice("10010000")->GetTypeConfig(3)->AddPolicy(Policy("1", 0, 0));
  EXPECT_FALSE(copy.SameContent(store));  // deep copy
  EXPECT_EQ(copy.CopyFrom(nullptr), -1);
}

// The code tells which sort of attribute failed: -402 for a missing or overlong id or cameraId,
// -401 for a missing numeric attribute, -201 for a wrong root element. A root without devices is
// valid and gives 0.
TEST(AlarmLinkStore, MissingAttributesGiveTheirCodes) {
  const std::string ok = "<AlarmDevice id=\"1\"/>";
  // Left open on purpose: the cases add a child and the closing tag. It carries the required
  // attributes itself, so an error can come only from the child.
  const std::string type = "<MotionDetect resumeTask=\"0\" notice=\"0\" view=\"0\">";
  struct Case {
    const char* name;
    std::string body;
    int rc;
    // Devices in the store after Load. A device is added once its id is read, before its children:
    // "no view" leaves 2, the good device and the one whose type failed, while "no id" leaves 1.
    size_t devices;
  };
  // The limit for a device key is 31 characters, so the key of 32 ones is one too long and gets
  // the same -402 as a missing id.
  const std::vector<Case> cases = {
      {"no root", "<AlarmLinks/>", -201, 0},
      {"no devices", "<AlarmLink/>", 0, 0},
      {"no id", "<AlarmLink>" + ok + "<AlarmDevice/></AlarmLink>", -402, 1},
      {"key too long", "<AlarmLink>" + ok + "<AlarmDevice id=\"" + std::string(32, '1') + "\"/></AlarmLink>", -402, 1},
      {"no view", "<AlarmLink>" + ok + "<AlarmDevice id=\"2\"><VideoLost resumeTask=\"0\" notice=\"0\"/></AlarmDevice></AlarmLink>", -401, 2},
      {"no resumeTask", "<AlarmLink>" + ok + "<AlarmDevice id=\"2\"><VideoLost view=\"0\" notice=\"0\"/></AlarmDevice></AlarmLink>", -401, 2},
      {"policy without cameraId", "<AlarmLink><AlarmDevice id=\"2\">" + type + "<Policy window=\"0\" prePoint=\"1\" stay=\"1\"/></MotionDetect></AlarmDevice></AlarmLink>", -402, 1},
      {"policy without window", "<AlarmLink><AlarmDevice id=\"2\">" + type + "<Policy cameraId=\"5\" prePoint=\"1\" stay=\"1\"/></MotionDetect></AlarmDevice></AlarmLink>", -401, 1},
      {"policy without prePoint", "<AlarmLink><AlarmDevice id=\"2\">" + type + "<Policy cameraId=\"5\" window=\"0\" stay=\"1\"/></MotionDetect></AlarmDevice></AlarmLink>", -401, 1},
      {"policy without stay", "<AlarmLink><AlarmDevice id=\"2\">" + type + "<Policy cameraId=\"5\" window=\"0\" prePoint=\"1\"/></MotionDetect></AlarmDevice></AlarmLink>", -401, 1},
      {"action without auto", "<AlarmLink><AlarmDevice id=\"2\">" + type + "<Action cameraId=\"5\" action=\"0\" stay=\"1\"/></MotionDetect></AlarmDevice></AlarmLink>", -401, 1},
      {"action without cameraId", "<AlarmLink><AlarmDevice id=\"2\">" + type + "<Action auto=\"0\" action=\"0\" stay=\"1\"/></MotionDetect></AlarmDevice></AlarmLink>", -402, 1},
      {"action without stay", "<AlarmLink><AlarmDevice id=\"2\">" + type + "<Action cameraId=\"5\" auto=\"0\" action=\"0\"/></MotionDetect></AlarmDevice></AlarmLink>", -401, 1},
  };
  for (const Case& c : cases) {
    CAlarmLinkConfig store;
    // A device from before the load must be gone in each case, even after -201: once the file
    // parses, the old content is cleared before the root element is judged.
    store.AddDevice("old");
    EXPECT_EQ(LoadText(store, c.body), c.rc) << c.name;
    EXPECT_EQ(store.Devices().size(), c.devices) << c.name;
    EXPECT_EQ(store.FindDevice("old"), nullptr) << c.name;
  }
  // A policy without "action" and a type without "popVideo" read as 0.
  CAlarmLinkConfig store;
  ASSERT_EQ(LoadText(store, "<AlarmLink><AlarmDevice id=\"2\">" + type +
                                "<Policy cameraId=\"5\" window=\"1\" prePoint=\"7\" stay=\"9\"/></MotionDetect>"
                                "</AlarmDevice></AlarmLink>"),
            0);
  const AlarmLinkTypeConfig* config = store.FindDevice("2")->GetTypeConfig(3);
  EXPECT_EQ(config->popVideo, 0);
  // The attributes do not follow the order of the fields: prePoint 7 lands in first and window 1
  // in second.
  EXPECT_EQ(config->Policies()[0], (AlarmLinkEntry{"5", 7, 1, 9, 0}));
}

TEST(AlarmLinkStore, UnreadableFileKeepsTheStore) {
  CAlarmLinkConfig store;
  store.AddDevice("keep");
  // A file that cannot be read is noticed before the store is cleared, unlike the parse errors
  // above, so the earlier device survives. An empty path has its own code, -101, for both Load and
  // Save.
  EXPECT_EQ(store.Load((MakeTempDir("link") / "none.xml").string()), -102);
  EXPECT_NE(store.FindDevice("keep"), nullptr);
  EXPECT_EQ(store.Load(""), -101);
  EXPECT_EQ(store.Save(""), -101);
}

// A page row is matched by camera, action and, for a show row, window: a record row (its
// window 0) never reaches a show row of the same camera, whatever their windows.
TEST(AlarmLinkStore, RowPolicyMatchesCameraWindowAndAction) {
  AlarmLinkTypeConfig base(3);
  for (const auto& p : {Policy("A", 0, 1), Policy("A", 0, 0), Policy("A", 1, 0), Policy("B", 0, 1)}) {
    ASSERT_EQ(base.AddPolicy(p), 0);
  }
  struct Case {
    int window, action;
    std::vector<std::string> afterRemove;
  };
  const std::vector<Case> cases = {
      {0, 1, {"A/0/0", "A/1/0", "B/0/1"}},  // the record row only
      {0, 0, {"A/0/1", "A/1/0", "B/0/1"}},  // the show row of window "1" only
      {1, 0, {"A/0/1", "A/0/0", "B/0/1"}},
      {5, 1, {"A/0/0", "A/1/0", "B/0/1"}},  // a record row whatever window it carries
  };
  for (const Case& c : cases) {
    // The copy must own its policy list. Otherwise the removal in one case would shorten base for
    // the cases after it.
    AlarmLinkTypeConfig removed = base;
    EXPECT_EQ(removed.RemoveRowPolicy("A", c.window, c.action), 0);
    EXPECT_EQ(Cameras(removed.Policies()), c.afterRemove) << c.window << "/" << c.action;
  }
  AlarmLinkTypeConfig replaced = base;
  // The replacement is written in place: index 1 is the show row A/0/0 and gets preset 7, while
  // the record row at index 0 keeps 255.
  ASSERT_EQ(replaced.ReplaceRowPolicy("A", 0, 0, Policy("A", 0, 0, 7)), 0);
  EXPECT_EQ(replaced.Policies()[0].first, 255);  // the record row is untouched
  EXPECT_EQ(replaced.Policies()[1].first, 7);
  EXPECT_EQ(replaced.RemoveRowPolicy("A", 3, 0), -1);
  // Replacing a row that does not exist gives -1 and does not add the new policy.
  EXPECT_EQ(replaced.ReplaceRowPolicy("Z", 0, 1, Policy("Z", 0, 1)), -1);
  AlarmLinkTypeConfig sound(2);
  EXPECT_TRUE(sound.SetSoundFile("a.wav"));
  // A sound file name of 256 characters is refused as a whole rather than cut, and the earlier
  // name stays.
  EXPECT_FALSE(sound.SetSoundFile(std::string(256, 's')));
  EXPECT_EQ(sound.SoundFile(), "a.wav");
}

// The filter arguments mean different things to the two methods, so three copies of one list are
// changed separately and the complete remaining order is compared.
TEST(AlarmLinkStore, PolicySelection) {
  AlarmLinkTypeConfig config(3);
  for (const auto& p : {Policy("A", 0, 0), Policy("B", 2, 1), Policy("A", 2, 1), Policy("A", 2, 0), Policy("A", 3, 1)}) {
    ASSERT_EQ(config.AddPolicy(p), 0);
  }
  EXPECT_EQ(config.AddPolicy(Policy(std::string(32, '1'), 0, 0)), -1);

  AlarmLinkTypeConfig first = config;
  // With -1 for the window, only the first policy of the camera goes: A/0/0 is removed and the
  // three entries A/2/1, A/2/0 and A/3/1 are cut down by none.
  EXPECT_EQ(first.RemoveCameraPolicies("A", -1, -1), 0);
  EXPECT_EQ(Cameras(first.Policies()), (std::vector<std::string>{"B/2/1", "A/2/1", "A/2/0", "A/3/1"}));

  AlarmLinkTypeConfig window = config;
  // With a window given, all policies of the camera in that window go: both A/2/1 and A/2/0 here.
  EXPECT_EQ(window.RemoveCameraPolicies("A", 2, 0), 0);  // the action is not compared
  EXPECT_EQ(Cameras(window.Policies()), (std::vector<std::string>{"A/0/0", "B/2/1", "A/3/1"}));

  AlarmLinkTypeConfig action = config;
  // For UpdatePolicy a window of -1 matches any window, while action 1 is compared. A/2/1 and
  // A/3/1 both become A/9/1, and A/0/0 and A/2/0 stay as they were.
  EXPECT_EQ(action.UpdatePolicy("A", Policy("A", 9, 1), -1, 1), 0);
  EXPECT_EQ(Cameras(action.Policies()), (std::vector<std::string>{"A/0/0", "B/2/1", "A/9/1", "A/2/0", "A/9/1"}));
  EXPECT_EQ(action.UpdatePolicy("Z", Policy("Z", 0, 0), -1, -1), -1);
  EXPECT_EQ(action.RemoveCameraPolicies("Z", -1, -1), -1);

  AlarmLinkTypeConfig empty(1);
  AlarmLinkEntry entry;
  EXPECT_EQ(empty.FirstPolicy(entry), -1);
  EXPECT_EQ(empty.FirstAction(entry), -1);
  EXPECT_EQ(empty.RemoveCameraAction("A"), -1);
}

// An action's camera id is held to what the loader takes, so every saved file reads back.
TEST(AlarmLinkStore, ActionCameraIdsAreHeldToWhatTheFileReadsBack) {
  std::string longest;
  // The limit counts characters, not bytes. Each of these takes three bytes in UTF-8, so 31 of
  // them pass at 93 bytes, while adding one "x" makes 32 characters and is refused.
  for (size_t i = 0; i < kAlarmLinkIdMax; ++i) longest += "摄";  // 31 characters, 93 bytes
  CAlarmLinkConfig store;
  AlarmLinkTypeConfig* config = store.AddDevice("10010000")->AddTypeConfig(3);
  AlarmLinkEntry action = AlarmLinkEntry::NewAction();
  action.first = 4;
  for (const std::string& id : {std::string(kAlarmLinkIdMax + 1, '7'), longest + "x"}) {
    action.cameraId = id;
    // An action with an overlong id is refused with -3, where AddPolicy gives -1 for the same
    // reason.
    EXPECT_EQ(config->AddAction(action), -3) << id;
  }
  EXPECT_TRUE(config->Actions().empty());
  for (const std::string& id : {longest, std::string(kAlarmLinkIdMax, '9')}) {
    action.cameraId = id;
    ASSERT_EQ(config->AddAction(action), 0) << id;
  }
  auto path = MakeTempDir("link") / "AlarmLink.xml";
  ASSERT_EQ(store.Save(path.string()), 0);
  CAlarmLinkConfig again;
  ASSERT_EQ(again.Load(path.string()), 0);
  EXPECT_TRUE(again.SameContent(store));
  EXPECT_EQ(again.FindDevice("10010000")->GetTypeConfig(3)->Actions()[0].cameraId, longest);
}

TEST(AlarmLinkStore, DeletedCameraLeavesNoPolicyOrActionBehind) {
  CAlarmLinkConfig store;
  for (const char* key : {"10010000", "10021000"}) {
    AlarmLinkDevice* dev = store.AddDevice(key);
    for (int type : {3, 1, 2}) {
      AlarmLinkTypeConfig* config = dev->AddTypeConfig(type);
      config->AddPolicy(Policy("10050001", 0, 0));
      config->AddPolicy(Policy("10010002", 1, 0));
      // This policy and the next are neighbours with the same camera, so a removal loop that skips
      // the entry after an erased one would leave one of them behind.
      config->AddPolicy(Policy("10050001", 1, 1));
      config->AddPolicy(Policy("10050001", 2, 0));
      AlarmLinkEntry action = AlarmLinkEntry::NewAction();
      action.cameraId = "10050001";
      config->AddAction(action);
      // The same action is added twice so that a removal stopping at the first match would show
      // up.
      config->AddAction(action);
    }
  }
  // The store-wide call clears the camera from all devices and types, unlike the call on one type
  // with -1 arguments, which drops just the first match.
  ASSERT_EQ(store.RemoveCameraPolicies("10050001"), 0);
  ASSERT_EQ(store.RemoveCameraActions("10050001"), 0);
  for (const auto& [key, dev] : store.Devices()) {
    for (const auto& [type, config] : dev->TypeConfigs()) {
      EXPECT_EQ(Cameras(config->Policies()), (std::vector<std::string>{"10010002/1/0"})) << key << " " << int(type);
      EXPECT_TRUE(config->Actions().empty()) << key << " " << int(type);
    }
  }
}

TEST(AlarmLinkStore, TruncatedFilesGiveTheirCodes) {
  auto results = test::TruncationSweep("AlarmLink.xml", -102, [](const std::string& path) {
    // A new store for each cut keeps the result of one load from influencing the next.
    CAlarmLinkConfig store;
    return store.Load(path);
  });
  // A cut file may fail to parse or lack its root, but it must not get as far as the attribute
  // codes -401 and -402.
  for (const auto& [rc, count] : results) EXPECT_TRUE(rc == 0 || rc == -102 || rc == -201) << rc;
}

}  // namespace
}  // namespace tavix
