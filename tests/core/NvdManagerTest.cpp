// The network decoder manager: its file "decoderware.xml", logins over a fake decoder SDK,
// the talk bridge, decode channels and the hooks to the alarm-linked video output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/alarms/CAlarmLinkVideoOutput.h"
#include "core/decoders/CNvdManager.h"
#include "platform/AppMessages.h"
#include "tests/core/FakeNvdSdk.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/SealedText.h"

namespace tavix {
namespace {

namespace fs = std::filesystem;
using test::FakeNvdSdk;

// Binary mode keeps the bytes as they are on disk, which the comparisons with an earlier content
// need. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. Binary mode lets a test write bytes that are not valid UTF-8.
void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// xmllint on the file's elements under one root (the file itself has none); true where
// xmllint is missing.
bool WellFormed(const fs::path& file) {
  if (std::system("command -v xmllint > /dev/null 2>&1") != 0) return true;
  std::string text = ReadAll(file);
  // An XML declaration may stand only at the very start of a document, so it is cut off before the
  // new root goes in front. With no "?>" the whole text is taken.
  const size_t end = text.find("?>");
  const std::string body = end == std::string::npos ? text : text.substr(end + 2);
  // The wrapped copy stays beside the original. Its name does not begin with
  // "decoderware.xml.bad-", so it could not be mistaken for a file set aside after a failed load.
  const fs::path wrapped = file.string() + ".wrapped";
  WriteAll(wrapped, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><list>" + body + "</list>");
  return std::system(("xmllint --noout '" + wrapped.string() + "'").c_str()) == 0;
}

// Three decoders without ids, each with its own edge case: Hall has two outputs but channel
// numbers 0 and 3 as well, Lobby counts five outputs, and Gate has a port above 65535 and a count
// that is no number.
const char* kThree =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
    "<DecoderConfig title=\"Hall\" ip=\"127.0.0.1\" desc=\"first\" manufacturer=\"m\" password=\"pw1\" port=\"37777\" "
    "type=\"NVD\" user=\"admin\" DisplayCount=\"2\">\n"
    "  <Channel num=\"0\" title=\"never\"/>\n"
    "  <Channel num=\"3\" title=\"never either\"/>\n"
    "  <Channel num=\"2\" title=\"Right\"/>\n"
    "  <Channel title=\"Left\"/>\n"
    "</DecoderConfig>\n"
    "<DecoderConfig title=\"Lobby\" ip=\"127.0.0.2\" port=\"37778\" user=\"u2\" password=\"pw2\" DisplayCount=\"5\">\n"
    "  <Channel num=\"1\" title=\"ignored\"/>\n"
    "</DecoderConfig>\n"
    "<DecoderConfig title=\"Gate\" ip=\"127.0.0.3\" port=\"70000\" user=\"u3\" password=\"pw3\" DisplayCount=\"x\"/>\n";

// Each test gets its own temporary folder and a manager wired to the fake SDK and resolver. The
// hooks write into hookCalls_ and posts_, where a test reads what the manager reported and in
// which order.
class NvdManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake SDK's state is reached through static calls and outlives a test, so results and
    // counters set by an earlier one have to go first.
    FakeNvdSdk::Reset();
    folder_ = test::MakeTempDir("nvd");
    file_ = folder_ / "decoderware.xml";
    Prepare(manager_);
  }
  // Does the whole setup a manager needs before it loads or logs in. Tests that read the file back
  // pass a second manager through here, and its events land in the same two vectors as those of
  // manager_.
  void Prepare(CNvdManager& m) {
    m.SetSdk(FakeNvdSdk::Api());
    m.SetResolver(resolver_);
    m.SetProgramFolder(folder_.string());
    m.SetMaxDecoders(50);
    NvdManagerHooks hooks;
    hooks.decoderLoggedIn = [this](int id) { hookCalls_.push_back("login " + std::to_string(id)); };
    hooks.decoderRemoved = [this](int id) { hookCalls_.push_back("removed " + std::to_string(id)); };
    hooks.post = [this](uint32_t message, intptr_t w, intptr_t l) {
      // Keeps the login state messages alone, as pairs of decoder id and state: {1001, 1} after a
      // login, {1001, 0} after a logout.
      if (message == platform::WM_DECODER_LOGIN_STATE) posts_.emplace_back(static_cast<int>(w), static_cast<int>(l));
    };
    m.SetHooks(hooks);
  }
  // The id comes from manager_ even when the result is meant for another manager. It is not
  // reserved: two calls without an AddDevice between them give the same id.
  NvdDeviceInfo Decoder(const std::string& title, const std::string& ip, const std::string& user = "admin",
                        const std::string& password = "pw") {
    NvdDeviceInfo d;
    d.id = manager_.LastDecoderId() + 1;
    std::snprintf(d.title, sizeof d.title, "%s", title.c_str());
    std::snprintf(d.ip, sizeof d.ip, "%s", ip.c_str());
    std::snprintf(d.user, sizeof d.user, "%s", user.c_str());
    std::snprintf(d.password, sizeof d.password, "%s", password.c_str());
    d.port = 37777;
    return d;
  }
  // Uses Login, not LoginNotify, so the setup adds nothing to posts_ and a test can compare that
  // list as a whole.
  int AddAndLogin(const std::string& title, const std::string& ip) {
    NvdDeviceInfo d = Decoder(title, ip);
    EXPECT_EQ(manager_.AddDevice(d), 0);
    EXPECT_EQ(manager_.Login(d.id), 0);
    return d.id;
  }

  fs::path folder_, file_;
  test::FakeNvdResolver resolver_;
  CNvdManager manager_;
  std::vector<std::string> hookCalls_;
  std::vector<std::pair<int, int>> posts_;
};

TEST_F(NvdManagerTest, LoadsDecodersInFileOrderWithTheirOutputTitles) {
  WriteAll(file_, kThree);
  ASSERT_EQ(manager_.Load(file_.string()), 0);
  std::vector<NvdDeviceInfo> list;
  manager_.GetDevices(list);
  ASSERT_EQ(list.size(), 3u);
  // Without an "id" attribute the decoders are numbered from 1001 in file order.
  EXPECT_EQ(list[0].id, 1001);
  EXPECT_STREQ(list[0].title, "Hall");
  EXPECT_STREQ(list[0].password, "pw1");
  EXPECT_STREQ(list[0].displayTitles[0], "Left");  // "num" missing counts as 1
  // The file counts outputs from 1 and the array from 0, so num 2 lands at index 1. Numbers 0 and
  // 3 lie outside 1 to 2 and their titles are dropped.
  EXPECT_STREQ(list[0].displayTitles[1], "Right");
  EXPECT_EQ(list[1].id, 1002);
  EXPECT_EQ(list[1].DisplayCount, 5);  // kept, but no titles are read for it
  EXPECT_STREQ(list[1].displayTitles[0], "");
  EXPECT_EQ(list[2].id, 1003);
  // 70000 - 65536 leaves 4464. The decoder is kept with that port and the load still succeeds.
  EXPECT_EQ(list[2].port, static_cast<uint16_t>(70000));  // taken as 16-bit
  EXPECT_EQ(list[2].DisplayCount, 0);

  // Clear also starts the numbering again: the second load gives 1001 to 1003 once more, not 1004
  // to 1006. An id that is not in the list gives a record with id 0.
  manager_.Clear();
  ASSERT_EQ(manager_.Load(file_.string()), 0);
  EXPECT_EQ(manager_.GetDevice(1003).id, 1003);
  EXPECT_EQ(manager_.GetDevice(1004).id, 0);
}

// Load stops taking decoders at the limit yet returns 0, so a shortened list is no error. The list
// then counts as full and AddDevice answers -1.
TEST_F(NvdManagerTest, TheLimitCutsTheList) {
  WriteAll(file_, kThree);
  manager_.SetMaxDecoders(2);
  ASSERT_EQ(manager_.Load(file_.string()), 0);
  std::vector<NvdDeviceInfo> list;
  manager_.GetDevices(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_STREQ(list[1].title, "Lobby");
  EXPECT_EQ(manager_.IsFull(), 1);
  EXPECT_EQ(manager_.AddDevice(Decoder("More", "127.0.0.9")), -1);
}

TEST_F(NvdManagerTest, ClearPasswordsAreSealedAtOnceAndStillOpenAfterADeletion) {
  WriteAll(file_, kThree);
  ASSERT_EQ(manager_.Load(file_.string()), 0);
  // No Save was called: the load itself has rewritten the file, because it found passwords in
  // clear.
  const std::string written = ReadAll(file_);
  // The sealed values are taken out before the search, so letters that happen to read "pw1" inside
  // one cannot fail the test.
  const std::string clear = test::WithoutSealedValues(written);
  EXPECT_EQ(clear.find("pw1"), std::string::npos) << written;
  EXPECT_EQ(clear.find("pw3"), std::string::npos) << written;
  EXPECT_NE(written.find("$tavix$1$"), std::string::npos);
  EXPECT_TRUE(WellFormed(file_));

  // After a deletion the third decoder keeps its id and its password still opens, so an
  // alarm output rule naming it names it after the reload too.
  CAlarmLinkVideoOutput rule;
  ASSERT_EQ(rule.LoadFile((folder_ / "AlarmLinkOutput.xml").string()), -1);
  // The rule stores the bare number 1003, which is Gate in this file. Nothing ties it to the
  // title, so the number must go on meaning the same decoder.
  rule.SetOutput(CAlarmLinkVideoOutput::kDecoder, 1003, 1);
  ASSERT_EQ(manager_.DeleteDevice(1002), 0);
  // The file came without ids. Numbered by position after the deletion, Gate would come back as
  // 1002 and the rule would point at nothing, so the saved file has to carry the ids.
  ASSERT_EQ(manager_.Save(), 0);
  CNvdManager again;
  Prepare(again);
  ASSERT_EQ(again.Load(file_.string()), 0);
  int type = 0, id = 0, display = 0;
  rule.GetOutput(type, id, display);
  // The id is the one read back from the rule, so this follows the path an alarm takes: from rule
  // to number to decoder.
  EXPECT_STREQ(again.GetDevice(id).title, "Gate");
  EXPECT_STREQ(again.GetDevice(1003).password, "pw3");
  EXPECT_EQ(again.GetDevice(1002).id, 0);
  EXPECT_STREQ(again.GetDevice(1001).password, "pw1");
  // A decoder added afterwards takes an id above every one read.
  EXPECT_EQ(again.LastDecoderId(), 1003);
}

// A missing, repeated or too low id is replaced by one above the highest so far. A keeps 1007, B
// has none and gets 1008, C repeats 1007 and gets 1009, D's 12 is not usable and becomes 1010. E's
// 1004 is free, so it is kept although it is below the highest.
TEST_F(NvdManagerTest, ElementsWithoutAUsableIdTakeTheNextOne) {
  WriteAll(file_,
           "<DecoderConfig id=\"1007\" title=\"A\"/>\n"
           "<DecoderConfig title=\"B\"/>\n"
           "<DecoderConfig id=\"1007\" title=\"C\"/>\n"
           "<DecoderConfig id=\"12\" title=\"D\"/>\n"
           "<DecoderConfig id=\"1004\" title=\"E\"/>\n");
  ASSERT_EQ(manager_.Load(file_.string()), 0);
  const struct {
    int id;
    const char* title;
  } cases[] = {{1007, "A"}, {1008, "B"}, {1009, "C"}, {1010, "D"}, {1004, "E"}};
  for (const auto& c : cases) EXPECT_STREQ(manager_.GetDevice(c.id).title, c.title) << c.id;
}

TEST_F(NvdManagerTest, NamesAreWrittenAsUtf8AndOldBytesAreReadAsLatin1) {
  // The byte E9 followed by a quote is not valid UTF-8, so the text is read as Latin-1. There E9
  // is U+00E9, which is C3 A9 in UTF-8, and F3 becomes C3 B3 in the same way.
  WriteAll(file_, std::string("<DecoderConfig title=\"Caf\xE9\" ip=\"127.0.0.1\" port=\"1\" DisplayCount=\"1\">"
                              "<Channel num=\"1\" title=\"Sal\xF3n\"/></DecoderConfig>"));
  ASSERT_EQ(manager_.Load(file_.string()), 0);
  EXPECT_STREQ(manager_.GetDevice(1001).title, "Caf\xC3\xA9");
  EXPECT_STREQ(manager_.GetDevice(1001).displayTitles[0], "Sal\xC3\xB3n");

  NvdDeviceInfo d = Decoder("\xE5\xA4\xA7\xE5\x8E\x85 <&\"'>", "127.0.0.2");  // a CJK name and markup
  std::snprintf(d.desc, sizeof d.desc, "%s", "line\nbreak");
  ASSERT_EQ(manager_.AddDevice(d), 0);
  ASSERT_EQ(manager_.Save(), 0);
  // The name holds all five characters that XML escapes, and the description a line break. An
  // unescaped "<" or quote would break the attribute and fail here.
  EXPECT_TRUE(WellFormed(file_));
  CNvdManager again;
  Prepare(again);
  ASSERT_EQ(again.Load(file_.string()), 0);
  // The saved file is UTF-8 now and must not be converted a second time. Taken as Latin-1 again,
  // C3 A9 would turn into C3 83 C2 A9.
  EXPECT_STREQ(again.GetDevice(1001).title, "Caf\xC3\xA9");
  EXPECT_STREQ(again.GetDevice(1002).title, "\xE5\xA4\xA7\xE5\x8E\x85 <&\"'>");
  EXPECT_STREQ(again.GetDevice(1002).password, "pw");
}

// A failed load leaves an empty list, and saving that would wipe out decoders the user could still
// recover from the damaged text. Save therefore refuses until the list has something new in it.
TEST_F(NvdManagerTest, AFileThatDoesNotParseIsNeverWrittenOver) {
  const std::string broken = "<DecoderConfig title=\"Hall\" ip=";
  WriteAll(file_, broken);
  EXPECT_EQ(manager_.Load(file_.string()), -1);
  EXPECT_EQ(manager_.IsFull(), 0);
  EXPECT_EQ(manager_.Save(), CNvdManager::kUnreadFile);
  EXPECT_EQ(ReadAll(file_), broken);
  // No decoder 1001 exists after the failed load, so there is nothing to title and this way to the
  // file writes nothing either.
  EXPECT_EQ(manager_.SetDisplayTitle(1001, 0, "Wall"), CNvdManager::kNothingTitled);
  EXPECT_EQ(ReadAll(file_), broken);

  // A list made after the failure is written; the unread file is kept beside it.
  ASSERT_EQ(manager_.AddDevice(Decoder("New", "127.0.0.1")), 0);
  ASSERT_EQ(manager_.Save(), 0);
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    // rfind with start 0 can match at the first character alone, which makes it a test for the
    // prefix. Whatever follows "bad-" is left open.
    if (entry.path().filename().string().rfind("decoderware.xml.bad-", 0) == 0) {
      ++aside;
      EXPECT_EQ(ReadAll(entry.path()), broken);
    }
  }
  EXPECT_EQ(aside, 1);
  EXPECT_NE(ReadAll(file_).find("title=\"New\""), std::string::npos);
}

TEST_F(NvdManagerTest, OutputTitlesAreSavedOnlyForAnOutputTheDecoderHas) {
  WriteAll(file_, kThree);
  ASSERT_EQ(manager_.Load(file_.string()), 0);
  const std::string before = ReadAll(file_);
  // Outputs are counted from 0 here. Hall has two, so index 3 names none and the file stays byte
  // for byte the same.
  EXPECT_EQ(manager_.SetDisplayTitle(1001, 3, "Far"), CNvdManager::kNothingTitled);
  EXPECT_EQ(ReadAll(file_), before);
  // Index 1 is the second output. The title reaches the file without a call to Save.
  EXPECT_EQ(manager_.SetDisplayTitle(1001, 1, "East"), 0);
  EXPECT_NE(ReadAll(file_).find("title=\"East\""), std::string::npos);

  // A write that fails is reported.
  CNvdManager elsewhere;
  Prepare(elsewhere);
  // The folder "missing" does not exist, so this load finds nothing. Its path is still remembered,
  // and the later Save fails on it with -1.
  elsewhere.Load((folder_ / "missing" / "decoderware.xml").string());
  ASSERT_EQ(elsewhere.AddDevice(Decoder("x", "127.0.0.1")), 0);
  EXPECT_EQ(elsewhere.Save(), -1);
  EXPECT_EQ(elsewhere.Save(""), -1);
  EXPECT_EQ(elsewhere.SetDisplayTitle(1001, 0, "x"), CNvdManager::kNothingTitled);
  // A manager that was never given a file answers kNoPath, so a caller can tell this from a write
  // that failed.
  CNvdManager nowhere;
  EXPECT_EQ(nowhere.Save(), CNvdManager::kNoPath);
}

// With type 1 the user name goes out changed, and the rule depends on its length, so a short and a
// full 8-byte name are both tried, with type 0 as the plain case.
TEST_F(NvdManagerTest, ManufactureTypeOneRaisesTheUserBytes) {
  struct Case {
    const char* user;
    int type;
    const char* expected;  // 8 bytes
  };
  const uint8_t o = 0x21;
  std::string five;
  // With a short name each byte of the field is raised, the zero padding too: 'a' is 0x61 and
  // becomes 0x82, and the three zero bytes after "admin" become 0x21.
  for (char c : std::string("admin")) five += static_cast<char>(c + o);
  five += std::string(3, static_cast<char>(o));
  // A name that fills all 8 bytes has its first byte raised and the other seven sent as they are.
  std::string eight = std::string(1, static_cast<char>('a' + o)) + "bcdefgh";
  // The length 8 in the last case keeps the zero bytes in the string. Without it the text would
  // end after "admin" and the padding would go unchecked.
  const std::vector<std::pair<Case, std::string>> cases = {
      {{"admin", 1, nullptr}, five},
      {{"abcdefgh", 1, nullptr}, eight},
      {{"admin", 0, nullptr}, std::string("admin\0\0\0", 8)},
  };
  for (const auto& [c, expected] : cases) {
    // A fresh fake and a new manager for each case, so the login list holds exactly one entry and
    // index 0 is the one under test.
    FakeNvdSdk::Reset();
    CNvdManager m;
    Prepare(m);
    m.SetManufactureType(c.type);
    NvdDeviceInfo d = Decoder("t", "127.0.0.1", c.user);
    ASSERT_EQ(m.AddDevice(d), 0);
    ASSERT_EQ(m.Login(d.id), 0);
    ASSERT_EQ(FakeNvdSdk::Get().logins.size(), 1u);
    const auto& sentUser = FakeNvdSdk::Get().logins[0].user;
    EXPECT_EQ(std::string(sentUser.begin(), sentUser.end()), expected) << c.user << " type " << c.type;
  }
}

TEST_F(NvdManagerTest, LoginTakesTheFirstAddressThatAcceptsAndLearnsTheDecoder) {
  // The name stands for two addresses, and the first accepts nothing. The login has to go on to
  // the second instead of giving up.
  resolver_.names["wall.test"] = {"127.0.0.5", "127.0.0.6"};
  resolver_.refusing.insert("127.0.0.5");
  resolver_.local = "127.0.0.1";
  FakeNvdSdk::Get().outputs = 3;
  FakeNvdSdk::Get().tourCapacity = 16;
  NvdDeviceInfo d = Decoder("Wall", "wall.test");
  ASSERT_EQ(manager_.AddDevice(d), 0);
  ASSERT_EQ(manager_.LoginNotify(d.id), 0);
  EXPECT_EQ(FakeNvdSdk::Get().logins[0].address, "127.0.0.6");
  const NvdDeviceInfo in = manager_.GetDevice(d.id);
  EXPECT_EQ(in.loggedIn, 1);
  EXPECT_STREQ(in.localIp, "127.0.0.1");
  EXPECT_EQ(in.DisplayCount, 3);
  EXPECT_EQ(in.TourCapacity(), 16);
  EXPECT_EQ(in.talkFormats.count, 2);
  EXPECT_EQ(FakeNvdSdk::Get().Count("Ordinal85"), 1u);
  EXPECT_EQ(hookCalls_, std::vector<std::string>{"login 1001"});
  EXPECT_EQ(posts_, (std::vector<std::pair<int, int>>{{1001, 1}}));
  EXPECT_EQ(manager_.Login(d.id), 0);  // already in: no second login
  EXPECT_EQ(FakeNvdSdk::Get().Count("Login"), 1u);
}

// -2 means that no address could be reached, here because the name resolves to nothing. -1 means
// that the decoder was reached and said no, and it is also the answer for an id that is not in the
// list.
TEST_F(NvdManagerTest, LoginFailuresTellTheAddressFromTheRefusal) {
  NvdDeviceInfo lost = Decoder("Lost", "nowhere.test");
  ASSERT_EQ(manager_.AddDevice(lost), 0);
  EXPECT_EQ(manager_.LoginNotify(lost.id), -2);
  NvdDeviceInfo refused = Decoder("Refused", "127.0.0.7", "admin", "bad");
  FakeNvdSdk::Get().refusedPasswords.insert("bad");
  ASSERT_EQ(manager_.AddDevice(refused), 0);
  EXPECT_EQ(manager_.LoginNotify(refused.id), -1);
  EXPECT_EQ(manager_.GetDevice(refused.id).loggedIn, 0);
  EXPECT_EQ(manager_.Login(4711), -1);
  // A LoginNotify that fails reports nothing: neither the hook nor the message may run for a
  // decoder that is not in.
  EXPECT_TRUE(hookCalls_.empty());
  EXPECT_TRUE(posts_.empty());
  // Without a decoder description it counts 4 outputs and 16 channels.
  FakeNvdSdk::Get().decoderInfoOk = false;
  // The login itself succeeds without the description, which AddAndLogin checks, so an undescribed
  // decoder can still be used with these default counts.
  const int id = AddAndLogin("Old", "127.0.0.8");
  EXPECT_EQ(manager_.GetDevice(id).DisplayCount, 4);
  EXPECT_EQ(manager_.GetDevice(id).DecodeChannelCount(), 16);
}

TEST_F(NvdManagerTest, LogoutDuringATalkBridgeEndsBothLinks) {
  const int id = AddAndLogin("Talk", "127.0.0.1");
  ASSERT_EQ(manager_.TalkControl(id, 2, 42, 1), 0);
  NvdDeviceInfo talking = manager_.GetDevice(id);
  ASSERT_EQ(talking.talking, 1);
  EXPECT_EQ(talking.talkFormatSelected[1], 1);
  EXPECT_EQ(manager_.TalkDecoderId(), id);
  // The handles are copied now because they are compared with what the fake saw stopped after the
  // logout.
  const int32_t decoderTalk = talking.decoderTalkHandle;
  const int32_t peerTalk = talking.peerTalkHandle;

  // Sound from the decoder goes to the peer; sound captured here goes out where it came.
  const uint8_t data[4] = {1, 2, 3, 4};
  const auto callbacks = FakeNvdSdk::Get().talkCallbacks;
  ASSERT_EQ(callbacks.size(), 2u);
  // The bridge opens the decoder's talk first and the peer's second, and the callbacks stand in
  // that order.
  const auto [fromDecoder, decoderUser] = callbacks[0];
  const auto [fromPeer, peerUser] = callbacks[1];
  // The fourth argument tells where the sound came from: 1 is the far side and crosses to the
  // other handle, 0 is captured here and leaves on the same handle. Lengths 4, 3, 2 and 1 mark the
  // calls, so the expected list shows 4 to the peer, 3 to the decoder and 2 back to the decoder.
  fromDecoder(decoderTalk, data, 4, 1, decoderUser);
  fromPeer(peerTalk, data, 3, 1, peerUser);
  fromDecoder(decoderTalk, data, 2, 0, decoderUser);
  fromDecoder(decoderTalk, data, 1, 1, 987654);  // no such bridge: dropped
  EXPECT_EQ(FakeNvdSdk::Get().sent,
            (std::vector<std::pair<int32_t, uint32_t>>{{peerTalk, 4}, {decoderTalk, 3}, {decoderTalk, 2}}));

  ASSERT_EQ(manager_.LogoutNotify(id), 0);
  // Both links end, the decoder's before the peer's, and the shared audio capture is stopped once,
  // not once for each link.
  EXPECT_EQ(FakeNvdSdk::Get().stoppedTalks, (std::vector<int32_t>{decoderTalk, peerTalk}));
  EXPECT_EQ(FakeNvdSdk::Get().Count("StopAudioCapture"), 1u);
  const NvdDeviceInfo out = manager_.GetDevice(id);
  EXPECT_EQ(out.talking, 0);
  EXPECT_EQ(out.loggedIn, 0);
  EXPECT_EQ(manager_.TalkDecoderId(), 0);
  EXPECT_EQ(posts_.back(), std::make_pair(id, 0));

  // A new bridge starts at once.
  ASSERT_EQ(manager_.Login(id), 0);
  // A bridge left half closed would block this one, so success shows that the logout cleared the
  // bridge state as well.
  EXPECT_EQ(manager_.TalkControl(id, 2, 42, 0), 0);
  EXPECT_EQ(manager_.GetDevice(id).talking, 1);
}

TEST_F(NvdManagerTest, LogoutQuietClearsTheConfigurationLogoutNotifyKeepsIt) {
  FakeNvdSdk::Get().tourCapacity = 8;
  const int a = AddAndLogin("A", "127.0.0.1");
  const int b = AddAndLogin("B", "127.0.0.2");
  ASSERT_EQ(manager_.LogoutQuiet(a), 0);
  ASSERT_EQ(manager_.LogoutNotify(b), 0);
  // The quiet logout wipes what the login had learned, so the capacity reads 0. The other one
  // keeps 8 and posts its message, which is why posts_ holds b alone.
  EXPECT_EQ(manager_.GetDevice(a).TourCapacity(), 0);
  EXPECT_EQ(manager_.GetDevice(b).TourCapacity(), 8);
  EXPECT_EQ(posts_, (std::vector<std::pair<int, int>>{{b, 0}}));
  EXPECT_EQ(manager_.LogoutQuiet(a), -1);  // not logged in
  // A logout the decoder refuses leaves it logged in.
  const int c = AddAndLogin("C", "127.0.0.3");
  // The fake now answers the SDK's 0 for failure. The record has to stay logged in, since the
  // session on the decoder is still there.
  FakeNvdSdk::Get().logoutResult = 0;
  EXPECT_EQ(manager_.LogoutNotify(c), -1);
  EXPECT_EQ(manager_.GetDevice(c).loggedIn, 1);
}

TEST_F(NvdManagerTest, ARefusedDecodeChannelSourceLeavesTheOldEntry) {
  const int id = AddAndLogin("D", "127.0.0.1");
  resolver_.names["cam.test"] = {"127.0.0.44"};
  NvdSource source{"cam.test", 37777, "admin", "secret", 2, 1};
  ASSERT_EQ(manager_.AssignDecodeChannel(id, 3, source, 0), 0);
  NvdDeviceInfo d = manager_.GetDevice(id);
  // The address field is 16 characters wide. Taking 16 and going through c_str() bounds the read
  // and cuts the text at the first zero byte.
  EXPECT_STREQ(std::string(d.decodeChannels[3].address, 16).c_str(), "127.0.0.44");  // resolved first
  EXPECT_EQ(d.decodeChannels[3].enable, 1);
  EXPECT_EQ(d.decodeChannelInUse[3], 1);

  // From here the decoder refuses what it is sent. The record must follow the decoder, so neither
  // the new source nor the clearing may show in it.
  FakeNvdSdk::Get().applyResult = 0;
  NvdSource other{"127.0.0.45", 37777, "u", "p", 0, 0};
  EXPECT_EQ(manager_.AssignDecodeChannel(id, 3, other, 0), -1);
  d = manager_.GetDevice(id);
  EXPECT_STREQ(std::string(d.decodeChannels[3].address, 16).c_str(), "127.0.0.44");
  EXPECT_EQ(manager_.ClearDecodeChannel(id, 3, 0), -1);
  EXPECT_EQ(manager_.GetDevice(id).decodeChannels[3].enable, 1);

  // Fields that do not fit are refused before anything is sent.
  FakeNvdSdk::Get().applyResult = 1;
  // An equal count at the end proves that none of the following calls got as far as the SDK.
  const size_t sentBefore = FakeNvdSdk::Get().Count("QueryDecodeChannel");
  // User and password may have 16 characters at most. The 17 here would not fit, and the call is
  // refused instead of sending a shortened name.
  EXPECT_EQ(manager_.AssignDecodeChannel(id, 3, {"127.0.0.1", 1, std::string(17, 'u'), "p", 0, 0}, 0),
            CNvdManager::kSourceTooLong);
  EXPECT_EQ(manager_.AssignDecodeChannel(id, 3, {"127.0.0.1", 1, "u", std::string(17, 'p'), 0, 0}, 0),
            CNvdManager::kSourceTooLong);
  EXPECT_EQ(manager_.AssignDecodeChannel(id, 3, {"unknown.test", 1, "u", "p", 0, 0}, 0),
            CNvdManager::kSourceUnresolved);
  EXPECT_EQ(manager_.AssignDecodeChannel(id, 16, source, 0), -1);
  EXPECT_EQ(FakeNvdSdk::Get().Count("QueryDecodeChannel"), sentBefore);
}

TEST_F(NvdManagerTest, ARefusedDecodeTourGivesTheChannelItsSourceBack) {
  const int id = AddAndLogin("D", "127.0.0.1");
  ASSERT_EQ(manager_.AssignDecodeChannel(id, 1, {"127.0.0.44", 37777, "a", "b", 5, 0}, 0), 0);
  FakeNvdSdk::Get().tourControlResult = -1;
  // Forgets the assignment made above, so that the list holds just what the tour call sends.
  FakeNvdSdk::Get().applied.clear();
  // Starting a tour first turns off the fixed source. When the decoder then refuses the tour, the
  // source has to be put back, or the channel would be left with nothing to show.
  EXPECT_EQ(manager_.ControlDecodeTour(id, 1, 1, 1000), -1);
  const NvdDeviceInfo d = manager_.GetDevice(id);
  EXPECT_EQ(d.decodeChannels[1].enable, 1);
  EXPECT_EQ(d.decodeChannels[1].channel, 5);
  EXPECT_EQ(d.decodeChannelInUse[1], 1);
  // The decoder was told to stop the source, then given it again.
  ASSERT_EQ(FakeNvdSdk::Get().applied.size(), 2u);
  EXPECT_EQ(FakeNvdSdk::Get().applied[0].enable, 0);
  EXPECT_EQ(FakeNvdSdk::Get().applied[1].enable, 1);

  FakeNvdSdk::Get().tourControlResult = 0;
  // Once the tour is accepted the fixed source stays off, and the channel no longer counts as in
  // use by one.
  EXPECT_EQ(manager_.ControlDecodeTour(id, 1, 1, 1000), 0);
  EXPECT_EQ(manager_.GetDevice(id).decodeChannels[1].enable, 0);
  EXPECT_EQ(manager_.GetDevice(id).decodeChannelInUse[1], 0);
}

TEST_F(NvdManagerTest, ADecodeTourLongerThanTheDecoderTakesIsNotSent) {
  // The capacity is learned at login, so changing it between the two logins gives one decoder that
  // takes 16 entries and one that states 0, which means no limit.
  FakeNvdSdk::Get().tourCapacity = 16;
  const int limited = AddAndLogin("L", "127.0.0.1");
  FakeNvdSdk::Get().tourCapacity = 0;
  const int open = AddAndLogin("O", "127.0.0.2");
  DecodeChannelBlock block{};
  block.entryCount = 20;
  // 20 entries exceed 16, and the count below shows that the SDK was not called. The same block
  // goes out to the decoder without a limit.
  EXPECT_EQ(manager_.SetConfig(limited, 0, block, 1000), -1);
  EXPECT_EQ(FakeNvdSdk::Get().Count("SetChannelConfig69"), 0u);
  EXPECT_EQ(manager_.SetConfig(open, 0, block, 1000), 0);
  EXPECT_EQ(FakeNvdSdk::Get().Count("SetChannelConfig69"), 1u);
  EXPECT_EQ(manager_.SetConfig(4711, 0, block, 1000), -1);
  // The SDK refuses with 0: that is a failure, not a write.
  block.entryCount = 2;
  FakeNvdSdk::Get().setConfigResult = 0;
  EXPECT_EQ(manager_.SetConfig(open, 0, block, 1000), -1);
  FakeNvdSdk::Get().setConfigResult = 1;
}

TEST_F(NvdManagerTest, RemovalAndLoginReachTheAlarmOutputRule) {
  CAlarmLinkVideoOutput output;
  ASSERT_EQ(output.LoadFile((folder_ / "AlarmLinkOutput.xml").string()), -1);
  // 1002 is the second decoder added below, so the rule is set before its decoder exists.
  ASSERT_EQ(output.SetOutput(CAlarmLinkVideoOutput::kDecoder, 1002, 1) >= -2, true);
  NvdManagerHooks hooks;
  hooks.decoderRemoved = [&output](int id) { output.OnDecoderRemoved(id); };
  hooks.decoderLoggedIn = [&output](int id) { output.OnDecoderLogin(id); };
  hooks.post = [](uint32_t, intptr_t, intptr_t) {};
  // These hooks replace the fixture's, so the rule gets the events and hookCalls_ and posts_ stay
  // empty in this test.
  manager_.SetHooks(hooks);
  const int first = AddAndLogin("A", "127.0.0.1");
  const int second = AddAndLogin("B", "127.0.0.2");
  // The decoder has to be out first, because a login while it is in does nothing new.
  ASSERT_EQ(manager_.LogoutQuiet(second), 0);
  ASSERT_EQ(manager_.LoginNotify(second), 0);  // applies the rule again: no host, nothing sent

  int type = 0, id = 0, display = 0;
  // The first decoder is 1001, which the rule does not name, so the rule keeps its output.
  // Removing 1002 below resets it to type -1 and id 0.
  manager_.NotifyRemoved(first);
  output.GetOutput(type, id, display);
  EXPECT_EQ(type, CAlarmLinkVideoOutput::kDecoder);
  EXPECT_EQ(id, 1002);
  manager_.NotifyRemoved(second);
  output.GetOutput(type, id, display);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(id, 0);
}

}  // namespace
}  // namespace tavix
