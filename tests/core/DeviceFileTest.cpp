// The device file: hand-written fixtures (tests/core/data) load as the format says; saves
// keep every device, seal passwords, set a broken file aside and write atomically.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <tuple>

#include "core/CDeviceManager.h"
#include "core/DevicePasswords.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/SecretBox.h"
#include "tests/BuildPaths.h"
#include "tests/support/TestEnvironment.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::MakeTempDir;
using test::ReadFile;
using test::WriteFile;

// Fixtures are found from the source tree, so the working directory of the run does not matter.
// Tests load a copy and not this path, because a load may itself rewrite the file it opens.
fs::path DataFile(const std::string& name) { return fs::path(TAVIX_SOURCE_DIR) / "tests" / "core" / "data" / name; }

// Collects warnings while it lives.
class LogCapture {
 public:
  // The sink captures this object, so it must not outlive it. Tests declare the capture before the
  // load or save they want to watch; a warning logged earlier is not counted.
  LogCapture() {
    previous_ = platform::SetLogSink([this](platform::LogLevel level, const std::string& line) {
      // Levels below Warning are dropped before the lock is taken, so lines_ holds warnings and
      // worse.
      if (level < platform::LogLevel::Warning) return;
      std::lock_guard<std::mutex> guard(mutex_);
      lines_.push_back(line);
    });
  }
  // Putting the old sink back in the destructor body means it is replaced before mutex_ and lines_
  // are destroyed; a later log line would otherwise reach a dead object.
  ~LogCapture() { platform::SetLogSink(previous_); }
  // Counts lines, not matches: a line that holds the part twice adds 1. Lines pile up over the
  // whole life of the capture, across all managers a test creates.
  int Count(const std::string& part) {
    std::lock_guard<std::mutex> guard(mutex_);
    int n = 0;
    for (const std::string& line : lines_) n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  platform::LogSink previous_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A second parser besides tinyxml2 judges the file. The result is true only for exit code 0, so a
// machine without xmllint fails these tests instead of skipping the check.
bool XmllintAccepts(const fs::path& file) {
  const std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
  return std::system(command.c_str()) == 0;
}

// Masks off the file type bits, so a regular file with mode 0600 compares equal to plain 0600. A
// failed stat gives -1, which no real mode can equal.
int FileMode(const fs::path& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// Takes the direct Device children of Organization in file order, which lets tests check positions
// by index. The pointers belong to doc and die when it is destroyed or loads again. Without a root
// the list is empty.
std::vector<const tinyxml2::XMLElement*> Devices(const tinyxml2::XMLDocument& doc) {
  std::vector<const tinyxml2::XMLElement*> out;
  const auto* root = doc.FirstChildElement("Organization");
  for (auto* d = root ? root->FirstChildElement("Device") : nullptr; d; d = d->NextSiblingElement("Device")) {
    out.push_back(d);
  }
  return out;
}

// An absent attribute and an absent element both give "<missing>", so a test can tell them from an
// empty value and can pass the result of FirstChildElement unchecked.
std::string Attr(const tinyxml2::XMLElement* e, const char* name) {
  const char* v = e ? e->Attribute(name) : nullptr;
  return v ? v : "<missing>";
}

// A program folder with the device file copied in from the data folder.
struct Folder {
  fs::path dir;
  fs::path file;
  // An empty fixture name leaves the folder without a device file, for tests that write their own;
  // file still names where it would be. Tests with two folders pass different stems.
  explicit Folder(const std::string& fixture, const std::string& stem = "program") {
    dir = MakeTempDir(stem);
    file = dir / "device.xml";
    if (!fixture.empty()) fs::copy_file(DataFile(fixture), file);
  }
};

// The password follows from the id: 1001 gives "pw1" and 1500 gives "pw0". Channel slots count
// from 0 but names from 1, so slot 0 is "Cam 1". Alarm counts are left for the caller to set, and
// channels must not exceed the size of the channel table.
DeviceInfo MakeDevice(int id, const std::string& title, const std::string& type, int channels) {
  DeviceInfo d;
  d.id = id;
  SetText(d.title, title);
  SetText(d.type, type);
  SetText(d.ip, "127.0.0.1");
  SetText(d.user, "admin");
  SetText(d.password, "pw" + std::to_string(id % 100));
  d.channelCount = channels;
  for (int c = 0; c < channels; ++c) {
    d.channels[c].key = MakeChannelKey(id, kChannelVideo, c);
    SetText(d.channels[c].name, "Cam " + std::to_string(c + 1));
  }
  return d;
}

// The relative name with a backslash must resolve inside the program folder, which is why that
// folder is set before the load.
TEST(DeviceFile, HandWrittenEdgeCasesLoadAsTheFormatSays) {
  Folder folder("device-edge-cases.xml");
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  ASSERT_EQ(m.LoadOrganization(".\\device.xml"), 0);
  EXPECT_EQ(m.FilePath(), folder.file.string());
  EXPECT_EQ(m.DeviceCount(), 3);
  EXPECT_EQ(m.MaxDeviceIdForTesting(), 1007);

  const DeviceInfo cut = m.GetDevice(1003);
  EXPECT_EQ(GetText(cut.title), "01234567890123456789012345678901") << "cut to 32";
  EXPECT_EQ(cut.alarmOutCount, 0) << "65 outputs are none";
  EXPECT_EQ(GetText(cut.alarmOuts[0].name), "");

  const DeviceInfo low = m.GetDevice(1006);  // id 12 becomes MaxDeviceId + 1
  ASSERT_EQ(low.id, 1006);
  EXPECT_EQ(low.useDdns, 1) << "UseDDNS 5";
  EXPECT_EQ(low.ddnsPort, 7071);
  EXPECT_EQ(GetText(low.ddnsDevName), "gate");
  EXPECT_EQ(low.port, 37778);
  EXPECT_EQ(GetText(low.cardSn), "SN-12");
  EXPECT_EQ(GetText(low.password), "demo");
  EXPECT_EQ(low.multiPlay, 1);
  ASSERT_EQ(low.channelCount, 4);
  struct ChannelCase {
    int index;
    const char* name;
    // The keys read as the device id followed by four digits: 1006 and 0002 for video slot 2, and
    // further down 1006 and 4001 for alarm output slot 1. They carry the new id, not the 12 from
    // the file. A slot nothing was loaded into keeps an empty name and key 0.
    int key;
  } channels[] = {{0, "No num", 10060000}, {1, "", 0}, {2, "Third", 10060002}, {3, "", 0}};
  for (const ChannelCase& c : channels) {
    EXPECT_EQ(GetText(low.channels[c.index].name), c.name) << c.index;
    EXPECT_EQ(low.channels[c.index].key, c.key) << c.index;
  }
  EXPECT_EQ(GetText(low.alarmIns[1].name), "Door & <Hall>");
  EXPECT_EQ(GetText(low.alarmIns[0].name), "");
  ASSERT_EQ(low.alarmOutCount, 2);
  EXPECT_EQ(GetText(low.alarmOuts[0].name), "") << "the child without num is skipped";
  EXPECT_EQ(GetText(low.alarmOuts[1].name), "Siren");
  EXPECT_EQ(low.alarmOuts[1].key, 10064001);

  // A device without an id gets the next one (as one with a low id does).
  EXPECT_EQ(m.GetDevice(0).id, 0);
  const DeviceInfo noId = m.GetDevice(1007);
  EXPECT_EQ(GetText(noId.title), "No id");
  EXPECT_EQ(noId.port, 37779);
  // Fields are byte capacities, cut at a character boundary: 32 bytes of model would end
  // inside the eleventh "\xC3\xA4".
  std::string model = "Tor S\xC3\xBC" "d: a";
  // The start is 5 + 2 + 4 = 11 bytes, and ten two-byte characters make 31. An eleventh would need
  // bytes 32 and 33, so the cut drops it whole. The literal above is split because a "d" right
  // after \xBC would be read as part of the hex escape.
  for (int i = 0; i < 10; ++i) model += "\xC3\xA4";
  EXPECT_EQ(GetText(noId.model), model);
  // The single leading byte puts every two-byte character at an odd offset, so a cut at an even
  // capacity would land inside one. The expected text is 1 + 20 * 2 = 41 bytes.
  std::string desc = "a";
  for (int i = 0; i < 20; ++i) desc += "\xC3\xA4";
  EXPECT_EQ(GetText(noId.desc), desc);

  // Written back with every device, UseDDNS 5 as "1".
  ASSERT_EQ(m.SaveToXml(""), 0);
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile(folder.file.c_str()), tinyxml2::XML_SUCCESS);
  const auto devices = Devices(doc);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(Attr(devices[0], "id"), "1003");
  EXPECT_EQ(Attr(devices[1], "id"), "1006");
  // A save writes the element anew from the record, where 5 was already turned into 1. The load
  // alone leaves the "5" in the file, as the plain password test checks.
  EXPECT_EQ(Attr(devices[1], "UseDDNS"), "1");
  EXPECT_EQ(Attr(devices[2], "id"), "1007");
  EXPECT_EQ(Attr(devices[2], "title"), "No id");
  EXPECT_EQ(Attr(doc.FirstChildElement("Organization"), "MaxDeviceId"), "1007");
  EXPECT_TRUE(XmllintAccepts(folder.file));
}

TEST(DeviceFile, WrittenFileHasTheFormatsLayout) {
  Folder folder("");
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  // This list decides what is written for a type, so it has to be set before the save.
  m.SetDonotRealMonitorDevTypes({"SVR"});
  DeviceInfo ipc = MakeDevice(1001, "Camera", "IPC", 1);
  DeviceInfo nvr = MakeDevice(1002, "Recorder <1> & \"2\"", "NVR", 1);
  DeviceInfo svr = MakeDevice(1003, "Server", "SVR", 16);
  // The server gets 16 channels and 2 alarm inputs so that the zeros expected below prove they
  // were left out, not that there was nothing to write.
  svr.alarmInCount = 2;
  nvr.alarmOutCount = 1;
  SetText(nvr.alarmOuts[0].name, "Siren");
  nvr.alarmOuts[0].key = MakeChannelKey(1002, kChannelAlarmOut, 0);
  // The devices are added with the highest id first, yet the file is expected in id order. The
  // indices 0, 1 and 2 below stand for 1001, 1002 and 1003 because of that.
  for (DeviceInfo* d : {&svr, &ipc, &nvr}) ASSERT_EQ(m.AddDevice(*d), 0);
  ASSERT_EQ(m.SaveToXml(folder.file.string()), 0);
  EXPECT_EQ(m.FilePath(), "") << "a save leaves the file path";
  EXPECT_TRUE(XmllintAccepts(folder.file));
  EXPECT_EQ(FileMode(folder.file), 0600);
  // The save had to create the key file, since the folder started empty. It must be as private as
  // the device file, because it opens the passwords sealed there.
  EXPECT_EQ(FileMode(folder.dir / "DeviceKey.dat"), 0600);

  const std::string text = ReadFile(folder.file);
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  EXPECT_EQ(Attr(doc.FirstChildElement("Organization"), "grade"), "1");
  const auto devices = Devices(doc);
  ASSERT_EQ(devices.size(), 3u);
  std::vector<std::string> names;
  // tinyxml2 hands out attributes in the order they stand in the file, so the comparison fixes
  // their order as well as their names.
  for (auto* a = devices[1]->FirstAttribute(); a != nullptr; a = a->Next()) names.push_back(a->Name());
  const std::vector<std::string> order = {"id", "title", "desc", "UseDDNS", "DDNSIP", "DDNSPort", "DDNSDevName",
                                          "ip", "port", "manufacturer", "type", "model", "user", "password",
                                          "logintype", "cardsn", "rights", "alertout", "channel", "multiplay",
                                          "alarm", "AlarmOutputChnlCnt"};
  EXPECT_EQ(names, order);
  EXPECT_EQ(Attr(devices[0]->FirstChildElement("Channel"), "camera"), "10") << "an IPC with one channel";
  EXPECT_EQ(Attr(devices[1]->FirstChildElement("Channel"), "camera"), "0") << "an NVR with one channel";
  EXPECT_EQ(Attr(devices[1], "AlarmOutputChnlCnt"), "1");
  EXPECT_EQ(Attr(devices[1]->FirstChildElement("AlarmOutputChnl"), "title"), "Siren");
  EXPECT_EQ(Attr(devices[0], "AlarmOutputChnlCnt"), "0");
  // The type that is not shown live keeps no channel names.
  EXPECT_EQ(Attr(devices[2], "channel"), "0");
  EXPECT_EQ(Attr(devices[2], "alarm"), "0");
  EXPECT_EQ(devices[2]->Attribute("multiplay"), nullptr);
  EXPECT_EQ(devices[2]->FirstChildElement(), nullptr);
  // No password is in the clear.
  for (const auto* d : devices) {
    EXPECT_TRUE(platform::IsSealedText(Attr(d, "password"))) << Attr(d, "id");
    EXPECT_EQ(text.find("\"pw" + Attr(d, "id").substr(2) + "\""), std::string::npos);
  }

  // The second manager shares nothing with the first but the folder. Passwords that come back
  // equal show that the key file and the sealed values on disk are enough.
  CDeviceManager back;
  back.SetProgramFolder(folder.dir.string());
  ASSERT_EQ(back.LoadOrganization(folder.file.string()), 0);
  for (int id : {1001, 1002, 1003}) {
    const DeviceInfo was = m.GetDevice(id);
    const DeviceInfo now = back.GetDevice(id);
    EXPECT_EQ(GetText(now.title), GetText(was.title));
    EXPECT_EQ(GetText(now.password), GetText(was.password)) << id;
  }
  // The server had 16 channels in memory, but "0" was written, so a reload cannot bring them back.
  EXPECT_EQ(back.GetDevice(1003).channelCount, 0);
  EXPECT_EQ(GetText(back.GetDevice(1001).channels[0].name), "Cam 1");
}

// Devices that do not fit the table, or whose id is already taken, are kept as elements beside it
// and written out after it. Without that, a save would lose them.
TEST(DeviceFile, DevicesOverTheLimitAndRepeatedIdsSurviveEverySave) {
  Folder folder("");
  {
    // The counter in the file is 1000, below every id that follows, so the 1060 expected after the
    // load can only come from the ids themselves.
    std::string text = "<?xml version=\"1.0\"?>\n<Organization grade=\"1\" MaxDeviceId=\"1000\">\n";
    for (int i = 1; i <= 60; ++i) {
      text += "<Device id=\"" + std::to_string(1000 + i) + "\" title=\"D" + std::to_string(i) +
              "\" password=\"p" + std::to_string(i) + "\"/>\n";
    }
    text += "</Organization>\n";
    ASSERT_TRUE(WriteFile(folder.file, text));
  }
  LogCapture log;
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  // The limit counts when a file is loaded. With 50, the first 50 elements in file order (1001 to
  // 1050) enter the table and 1051 to 1060 are kept.
  m.SetMaxDevices(50);
  ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
  EXPECT_EQ(m.DeviceCount(), 50);
  EXPECT_EQ(m.GetDevice(1050).id, 1050);
  EXPECT_EQ(m.GetDevice(1051).id, 0) << "not loaded";
  EXPECT_EQ(m.KeptDeviceCount(), 10);
  EXPECT_EQ(m.MaxDeviceIdForTesting(), 1060) << "kept ids stay taken";
  EXPECT_EQ(log.Count("over the device limit"), 10);

  // The second round saves what was loaded from the first round's output, so a kept device lost or
  // moved by one save and load cycle would show up here.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(m.SaveToXml(""), 0);
    EXPECT_TRUE(XmllintAccepts(folder.file));
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.LoadFile(folder.file.c_str()), tinyxml2::XML_SUCCESS);
    const auto devices = Devices(doc);
    ASSERT_EQ(devices.size(), 60u) << round;
    for (int i = 0; i < 60; ++i) EXPECT_EQ(Attr(devices[static_cast<size_t>(i)], "id"), std::to_string(1001 + i));
    EXPECT_TRUE(platform::IsSealedText(Attr(devices[59], "password"))) << "kept devices are sealed too";
    ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
    EXPECT_EQ(m.DeviceCount(), 50);
  }
  // With a higher limit the kept devices load, their passwords intact.
  m.SetMaxDevices(100);
  // Raising the limit does not move kept devices into the table by itself; the load does. Device
  // 1060 was sealed while it was only kept, and its password must still open.
  ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
  EXPECT_EQ(m.DeviceCount(), 60);
  EXPECT_EQ(GetText(m.GetDevice(1060).password), "p60");

  // A repeated id: the first element loads, the repeat is kept in its place after the table.
  Folder repeated("device-repeated-id.xml", "repeated");
  CDeviceManager r;
  r.SetProgramFolder(repeated.dir.string());
  ASSERT_EQ(r.LoadOrganization(repeated.file.string()), 0);
  EXPECT_EQ(r.DeviceCount(), 2);
  EXPECT_EQ(GetText(r.GetDevice(1001).title), "First");
  EXPECT_EQ(log.Count("repeats an id"), 1);
  ASSERT_EQ(r.SaveToXml(""), 0);
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile(repeated.file.c_str()), tinyxml2::XML_SUCCESS);
  std::vector<std::string> titles;
  for (const auto* d : Devices(doc)) titles.push_back(Attr(d, "title"));
  // Saving writes the table first, "First" and "Third", and then the kept repeat. As the repeat
  // stays behind the element that owns the id, the same one wins at the next load.
  EXPECT_EQ(titles, (std::vector<std::string>{"First", "Third", "Second"}));
  ASSERT_EQ(r.LoadOrganization(repeated.file.string()), 0);
  EXPECT_EQ(GetText(r.GetDevice(1001).title), "First") << "stable over save and load";
}

// One manager is dirtied in memory and reloaded, then compared field by field with a new manager
// that reads the same file.
TEST(DeviceFile, AReloadLeavesNothingOfTheRecordsBeforeIt) {
  Folder folder("");
  {
    CDeviceManager writer;
    writer.SetProgramFolder(folder.dir.string());
    for (int id : {1001, 1002, 1003}) {
      DeviceInfo d = MakeDevice(id, "D" + std::to_string(id), "DVR", 4);
      d.alarmInCount = 2;
      SetText(d.alarmIns[1].name, "Door");
      ASSERT_EQ(writer.AddDevice(d), 0);
    }
    ASSERT_EQ(writer.SaveToXml(folder.file.string()), 0);
  }
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
  // Run-time state, renames and stale slots in every record, one device gone, one added.
  for (int id : {1001, 1003}) {
    // The changes are made to a copy and reach the table through SetDevice. Nothing is saved, so
    // the file still holds the original values.
    DeviceInfo d = m.GetDevice(id);
    d.loggedIn = 1;
    d.loginHandle = id;
    d.diskCount = 3;
    d.lastError = 4;
    d.offlineTime = 12345;
    d.talkFormats.count = 2;
    // Slots 9, 7 and 200 lie beyond the four channels of the device. A reload that cleared just
    // the channels it fills would leave them behind.
    d.recordState[9] = 1;
    d.alarmState.motion[7] = 1;
    d.alarmState.motionTime[7] = 99;
    SetText(d.password, "changed");
    SetText(d.channels[0].name, "renamed");
    SetText(d.channels[200].name, "stale");
    d.channels[200].key = 5;
    d.alarmOuts[3].state = 1;
    ASSERT_EQ(m.SetDevice(id, d), 0);
  }
  ASSERT_EQ(m.RemoveDevice(1002), 0);
  // With 1002 gone and 1500 added, the table no longer matches the file record by record, so the
  // reload cannot rely on old records sitting in the right place.
  DeviceInfo extra = MakeDevice(1500, "Extra", "DVR", 1);
  ASSERT_EQ(m.AddDevice(extra), 0);

  ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
  CDeviceManager fresh;
  fresh.SetProgramFolder(folder.dir.string());
  ASSERT_EQ(fresh.LoadOrganization(folder.file.string()), 0);
  EXPECT_EQ(m.DeviceCount(), 3);
  EXPECT_EQ(m.GetDevice(1500).id, 0);
  for (int id : {1001, 1002, 1003}) {
    SCOPED_TRACE(id);
    const DeviceInfo a = m.GetDevice(id);
    const DeviceInfo b = fresh.GetDevice(id);
    ASSERT_EQ(a.id, id);
    EXPECT_EQ(GetText(a.title), GetText(b.title));
    EXPECT_EQ(GetText(a.password), GetText(b.password));
    EXPECT_EQ(std::make_tuple(a.loggedIn, a.loginHandle, a.diskCount, a.lastError, a.offlineTime, a.talkFormats.count,
                              a.channelCount, a.alarmInCount, a.port),
              std::make_tuple(b.loggedIn, b.loginHandle, b.diskCount, b.lastError, b.offlineTime, b.talkFormats.count,
                              b.channelCount, b.alarmInCount, b.port));
    // Runs to the capacity and not to channelCount, so that stale slots past the loaded channels
    // are compared too.
    for (int c = 0; c < kMaxDeviceChannels; ++c) {
      EXPECT_EQ(GetText(a.channels[c].name), GetText(b.channels[c].name)) << c;
      EXPECT_EQ(a.channels[c].key, b.channels[c].key) << c;
      EXPECT_EQ(a.recordState[c], b.recordState[c]) << c;
      EXPECT_EQ(a.alarmState.motion[c], b.alarmState.motion[c]) << c;
      EXPECT_EQ(a.alarmState.motionTime[c], b.alarmState.motionTime[c]) << c;
    }
    for (int i = 0; i < kMaxAlarmInputs; ++i) EXPECT_EQ(GetText(a.alarmIns[i].name), GetText(b.alarmIns[i].name)) << i;
    for (int o = 0; o < kMaxAlarmOutputs; ++o) EXPECT_EQ(a.alarmOuts[o].state, b.alarmOuts[o].state) << o;
  }
  // Fixed values as well, because the comparison above would pass if both managers loaded the same
  // wrong thing.
  EXPECT_EQ(GetText(m.GetDevice(1001).channels[0].name), "Cam 1");
  EXPECT_EQ(GetText(m.GetDevice(1001).password), "pw1");
}

TEST(DeviceFile, NextDeviceIdSkipsTheIdsOfKeptDevices) {
  Folder folder("");
  ASSERT_TRUE(WriteFile(folder.file, "<?xml version=\"1.0\"?>\n<Organization MaxDeviceId=\"10000\">\n"
                                     "<Device id=\"10000\" title=\"A\"/>\n<Device id=\"1001\" title=\"B\"/>\n"
                                     "<Device id=\"1002\" title=\"C\"/>\n</Organization>\n"));
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  // With room for two, 10000 and 1001 enter the table and 1002 is kept. The counter stands at
  // 10000, so the next id is searched again from the low end: 1001 and 1002 are taken, which
  // leaves 1003.
  m.SetMaxDevices(2);
  ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
  ASSERT_EQ(m.KeptDeviceCount(), 1);
  // After the wrap, 1001 is in the table and 1002 is kept in the file.
  EXPECT_EQ(m.NextDeviceId(), 1003);
}

TEST(DeviceFile, PlainPasswordIsRewrittenSealedAndTheGoldenVectorOpens) {
  Folder folder("device-edge-cases.xml");
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
  EXPECT_EQ(GetText(m.GetDevice(1006).password), "demo");
  // The load itself rewrote the value and numbered the devices without a usable id;
  // nothing else of the elements changed.
  const std::string text = ReadFile(folder.file);
  EXPECT_EQ(text.find("\"demo\""), std::string::npos);
  EXPECT_EQ(FileMode(folder.file), 0600);
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  const auto devices = Devices(doc);
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(Attr(devices[1], "id"), "1006");
  // The load changes the password and a missing or unusable id in place. It does not write the
  // whole record, so the 5 is still there.
  EXPECT_EQ(Attr(devices[1], "UseDDNS"), "5");
  EXPECT_EQ(Attr(devices[2], "id"), "1007");
  EXPECT_EQ(Attr(devices[2], "title"), "No id");
  platform::SecretKey key;
  ASSERT_EQ(ReadDeviceKeyFile(DeviceKeyFile(folder.dir.string() + "/"), key), platform::KeyFileResult::Ok);
  std::string opened;
  // A sealed value opens only with the id it was sealed under. That "1006" works here shows the
  // device was numbered before its password was sealed; the other order would leave a value that
  // no longer opens.
  ASSERT_EQ(platform::OpenSealedText(key, Attr(devices[1], "password"), "1006", opened), platform::OpenResult::Ok);
  EXPECT_EQ(opened, "demo");
  EXPECT_TRUE(XmllintAccepts(folder.file));

  // The golden vector, under a key file written by hand.
  Folder golden("device-golden.xml", "golden");
  // The key file must be in place before the load, which then uses it. If the sealed format or the
  // key file format changed, this fixture would stop opening, and so would files already saved.
  fs::copy_file(DataFile("DeviceKey-counting.dat"), golden.dir / "DeviceKey.dat");
  CDeviceManager g;
  g.SetProgramFolder(golden.dir.string());
  ASSERT_EQ(g.LoadOrganization(golden.file.string()), 0);
  EXPECT_EQ(GetText(g.GetDevice(1001).password), "demo");
}

// Devices written by hand without ids, before and after one with an id above the file's
// counter: each gets an id of its own above every id of the file, at once in the file, and
// its clear password, sealed under that id, opens again after a reload.
TEST(DeviceFile, DevicesWithoutIdsAreNumberedInTheFileAndKeepTheirPasswords) {
  Folder folder("");
  WriteFile(folder.file, "<?xml version=\"1.0\"?>\n<Organization MaxDeviceId=\"1001\">\n"
                         "<Device title=\"First\" ip=\"127.0.0.1\" port=\"37001\" user=\"admin\" password=\"one\"/>\n"
                         "<Device id=\"1009\" title=\"Numbered\" ip=\"127.0.0.1\" port=\"37002\"/>\n"
                         "<Device title=\"Second\" ip=\"127.0.0.1\" port=\"37003\" user=\"admin\" password=\"two\"/>\n"
                         "</Organization>\n");
  // Each pass uses a new manager, so the second one knows just what the first wrote to disk. The
  // highest id is 1009, above the counter of 1001, so "First" becomes 1010 and "Second" 1011, and
  // both must keep those ids on the reload.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first load" : "reload");
    CDeviceManager m;
    m.SetProgramFolder(folder.dir.string());
    ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
    EXPECT_EQ(m.DeviceCount(), 3);
    EXPECT_EQ(m.GetDevice(0).id, 0);
    EXPECT_EQ(GetText(m.GetDevice(1009).title), "Numbered");
    EXPECT_EQ(GetText(m.GetDevice(1010).title), "First");
    EXPECT_EQ(GetText(m.GetDevice(1010).password), "one");
    EXPECT_EQ(GetText(m.GetDevice(1011).title), "Second");
    EXPECT_EQ(GetText(m.GetDevice(1011).password), "two");
    EXPECT_EQ(m.MaxDeviceIdForTesting(), 1011);
  }
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile(folder.file.c_str()), tinyxml2::XML_SUCCESS);
  const auto devices = Devices(doc);
  ASSERT_EQ(devices.size(), 3u);
  // The elements were numbered where they stood: file order is unchanged, with 1009 still between
  // the two new ids.
  EXPECT_EQ(Attr(devices[0], "id"), "1010");
  EXPECT_EQ(Attr(devices[2], "id"), "1011");
}

TEST(DeviceFile, FileFromAnotherProgramFolderLoadsEmptyPasswordsUntilItsSetIsImported) {
  Folder home("", "home");
  CDeviceManager m;
  m.SetProgramFolder(home.dir.string());
  DeviceInfo d = MakeDevice(1001, "Gate", "DVR", 2);
  SetText(d.password, "secret");
  ASSERT_EQ(m.AddDevice(d), 0);
  ASSERT_EQ(m.SaveToXml(home.file.string()), 0);

  Folder other("", "elsewhere");
  // The device file is copied without DeviceKey.dat, so the new folder has no key that opens the
  // password.
  fs::copy_file(home.file, other.file);
  LogCapture log;
  CDeviceManager o;
  o.SetProgramFolder(other.dir.string());
  ASSERT_EQ(o.LoadOrganization(".\\device.xml"), 0);
  EXPECT_EQ(GetText(o.GetDevice(1001).password), "") << "no key at hand opens it";
  EXPECT_EQ(GetText(o.GetDevice(1001).title), "Gate");
  EXPECT_EQ(log.Count("device 1001 \"Gate\" opens with no key"), 1);
  // A save keeps the sealed value for a key that may come later.
  tinyxml2::XMLDocument copied;
  ASSERT_EQ(copied.LoadFile(other.file.c_str()), tinyxml2::XML_SUCCESS);
  // Taken before the save, to check that the very same sealed text is written back although the
  // record in memory holds an empty password.
  const std::string sealed = Attr(Devices(copied)[0], "password");
  ASSERT_TRUE(platform::IsSealedText(sealed));
  ASSERT_EQ(o.SaveToXml(""), 0);
  EXPECT_NE(ReadFile(other.file).find(sealed), std::string::npos);

  // The import hook: the set's key comes along; its passwords are rewritten under the local key.
  platform::SecretKey foreign;
  ASSERT_EQ(ReadDeviceKeyFile(DeviceKeyFile(home.dir.string() + "/"), foreign), platform::KeyFileResult::Ok);
  // Opens each value with the foreign key and seals it again under the key of the target folder.
  // The result is 1 for the one password rewritten.
  EXPECT_EQ(RewriteDeviceFilePasswords(other.file.string(), foreign, other.dir.string() + "/"), 1);
  EXPECT_EQ(FileMode(other.file), 0600);
  // The rewrite works on the file, so the manager goes on holding the empty password until it
  // loads again.
  ASSERT_EQ(o.LoadOrganization(".\\device.xml"), 0);
  EXPECT_EQ(GetText(o.GetDevice(1001).password), "secret");
  EXPECT_EQ(ReadFile(other.file).find(sealed), std::string::npos);
  platform::SecretKey local;
  ASSERT_EQ(ReadDeviceKeyFile(DeviceKeyFile(other.dir.string() + "/"), local), platform::KeyFileResult::Ok);
  // The import seals anew under the folder's own key and does not take over the foreign one.
  EXPECT_FALSE(local == foreign);
}

TEST(DeviceFile, BrokenFileIsSetAsideAndNeverSavedOver) {
  Folder folder("device-broken.xml");
  const std::string broken = ReadFile(folder.file);
  LogCapture log;
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  EXPECT_EQ(m.LoadOrganization(folder.file.string()), -1);
  EXPECT_EQ(m.DeviceCount(), 0);
  EXPECT_EQ(log.Count("cannot be parsed"), 1);
  EXPECT_FALSE(fs::exists(folder.file));
  fs::path aside;
  for (const auto& entry : fs::directory_iterator(folder.dir)) {
    // The rest of the name after "device.xml.bad-" is not known here, so the folder is searched
    // for the prefix.
    if (entry.path().filename().string().rfind("device.xml.bad-", 0) == 0) aside = entry.path();
  }
  ASSERT_FALSE(aside.empty());
  EXPECT_EQ(ReadFile(aside), broken);

  DeviceInfo d = MakeDevice(1001, "New", "DVR", 0);
  ASSERT_EQ(m.AddDevice(d), 0);
  // The empty path still means the file of the failed load. Since the broken one was moved away,
  // the save creates a new file and overwrites nothing.
  ASSERT_EQ(m.SaveToXml(""), 0);
  EXPECT_TRUE(XmllintAccepts(folder.file));
  EXPECT_EQ(ReadFile(aside), broken) << "the set-aside copy stays";

  // Something there that cannot be read (here a pipe) is left alone, and saves refuse to
  // replace it.
  Folder unreadable("", "unreadable");
  // Opening a pipe for reading normally waits for a writer, and none comes here. The load must
  // find out what it is without such a wait, or the test would hang.
  ASSERT_EQ(mkfifo(unreadable.file.c_str(), 0600), 0);
  CDeviceManager u;
  u.SetProgramFolder(unreadable.dir.string());
  EXPECT_EQ(u.LoadOrganization(unreadable.file.string()), 0);
  EXPECT_EQ(log.Count("cannot be read"), 1);
  // The device is in the table, so the two failures below come from the file and not from an
  // unknown id.
  ASSERT_EQ(u.AddDevice(d), 0);
  EXPECT_EQ(u.SaveToXml(""), -1);
  EXPECT_EQ(u.UpdateDeviceInFile(1001), -1);
  EXPECT_TRUE(fs::is_fifo(unreadable.file));
}

TEST(DeviceFile, FailedWritesReturnMinusOneAndLeaveTheFile) {
  Folder folder("device-repeated-id.xml");
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
  // Saving once first puts the file into the layout a save produces, so before differs from the
  // next save just by the change made below.
  ASSERT_EQ(m.SaveToXml(""), 0);
  const std::string before = ReadFile(folder.file);
  DeviceInfo d = m.GetDevice(1002);
  SetText(d.alarmIns[0].name, "Renamed");
  d.alarmInCount = 1;
  // Without a change in memory, a write that wrongly went through could leave the same text and
  // pass unnoticed.
  ASSERT_EQ(m.SetDevice(1002, d), 0);
  for (const char* step : {"create", "write", "sync", "rename"}) {
    SCOPED_TRACE(step);
    // The hook returns an errno value for the step to fail and 0 for the others, so each round
    // breaks the write at one point: ENOSPC at "create", then at "write", and so on.
    platform::SetAtomicWriteHookForTesting([step](platform::AtomicWriteStep s, int, const std::string&) {
      return std::string(platform::AtomicWriteStepName(s)) == step ? ENOSPC : 0;
    });
    EXPECT_EQ(m.SaveToXml(""), -1);
    EXPECT_EQ(m.UpdateDeviceInFile(1002), -1);
    // The hook is global and would break the writes of later tests. The checks before this line
    // are EXPECT and not ASSERT, so a failure cannot skip the reset.
    platform::SetAtomicWriteHookForTesting({});
    EXPECT_EQ(ReadFile(folder.file), before);
  }
  // Saving with no path and no loaded file writes nothing.
  CDeviceManager empty;
  empty.SetProgramFolder(folder.dir.string());
  // A missing path has its own code, -2, so callers can tell it from a write that failed with -1.
  EXPECT_EQ(empty.SaveToXml(""), -2);
}

TEST(DeviceFile, UpdateRewritesOneElementInPlace) {
  Folder folder("");
  {
    std::string text = "<?xml version=\"1.0\"?>\n<Organization grade=\"1\" MaxDeviceId=\"1000\">\n";
    for (int i = 1; i <= 4; ++i) {
      // Each element carries an attribute the format does not know and one named alarm input of
      // two, and has no password. All three show later whether an element was edited in place or
      // written anew.
      text += "<Device id=\"" + std::to_string(1000 + i) + "\" title=\"D" + std::to_string(i) +
              "\" extra=\"kept\" channel=\"0\" alarm=\"2\"><Alarm num=\"1\" title=\"In 1\"/></Device>\n";
    }
    text += "</Organization>\n";
    ASSERT_TRUE(WriteFile(folder.file, text));
  }
  CDeviceManager m;
  m.SetProgramFolder(folder.dir.string());
  m.SetMaxDevices(3);  // the table is full; the fourth device is kept aside
  ASSERT_EQ(m.LoadOrganization(folder.file.string()), 0);
  ASSERT_TRUE(m.IsFull());
  DeviceInfo d = m.GetDevice(1002);
  SetText(d.alarmIns[1].name, "Renamed");
  SetText(d.password, "pw");
  ASSERT_EQ(m.SetDevice(1002, d), 0);
  ASSERT_EQ(m.UpdateDeviceInFile(1002), 0);
  EXPECT_TRUE(XmllintAccepts(folder.file));
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.LoadFile(folder.file.c_str()), tinyxml2::XML_SUCCESS);
  const auto devices = Devices(doc);
  ASSERT_EQ(devices.size(), 4u);
  const auto* alarm = devices[1]->FirstChildElement("Alarm");
  ASSERT_NE(alarm, nullptr);
  // The file had an element for the first input alone. Naming slot 1 in the record makes the
  // update add a second Alarm after it.
  EXPECT_EQ(Attr(alarm->NextSiblingElement("Alarm"), "title"), "Renamed");
  EXPECT_EQ(Attr(devices[1], "extra"), "kept") << "attributes of its own stay";
  EXPECT_TRUE(platform::IsSealedText(Attr(devices[1], "password")));
  // A save of the whole table would have given this element a password attribute, so its absence
  // shows that just 1002 was rewritten.
  EXPECT_EQ(devices[0]->Attribute("password"), nullptr) << "other elements are untouched";
  EXPECT_EQ(Attr(devices[3], "title"), "D4");

  const std::string before = ReadFile(folder.file);
  EXPECT_EQ(m.UpdateDeviceInFile(4242), -1);
  EXPECT_EQ(ReadFile(folder.file), before) << "nothing saved for a device not in the table";

  // A device added since the load has no element: the whole table is written.
  m.SetMaxDevices(10);
  DeviceInfo added = MakeDevice(1005, "Added", "DVR", 0);
  // The higher limit makes room at once for a new device, but 1004 stays kept because there was no
  // reload. The order at the end follows from that: the table with 1005 first, then 1004.
  ASSERT_EQ(m.AddDevice(added), 0);
  ASSERT_EQ(m.UpdateDeviceInFile(1005), 0);
  // Loading again frees the old tree, so devices and alarm from above must not be used past this
  // point.
  ASSERT_EQ(doc.LoadFile(folder.file.c_str()), tinyxml2::XML_SUCCESS);
  std::vector<std::string> ids;
  for (const auto* e : Devices(doc)) ids.push_back(Attr(e, "id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"1001", "1002", "1003", "1005", "1004"}));
}

}  // namespace
}  // namespace tavix
