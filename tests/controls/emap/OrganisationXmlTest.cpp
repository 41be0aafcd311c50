// The organisation document: golden round trips, the reader's codes, the rights grammar,
// buffer limits and the device password.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/emap/CFLDepartment.h"
#include "controls/emap/CFLDeviceNodes.h"
#include "controls/emap/CFLOrganization.h"
#include "tests/controls/emap/EmapTestData.h"

namespace tavix::emap {
namespace {

using test::Golden;

// Builds a one-root document around `body`. The root attributes can be replaced because a root
// without `grade` is refused with kCFLNoNumber, which one reader case needs.
std::string Doc(const std::string& body, const std::string& rootAttributes = "grade=\"1\"") {
  return "<?xml version=\"1.0\"?><Organization " + rootAttributes + ">" + body + "</Organization>";
}

// Left open on purpose: the tag has no closing bracket, so a test can append more attributes, "/>"
// or ">...</Device>". It already carries the attributes the reader asks for, so a failure in a
// case comes from what that case adds.
const std::string kDevice =
    "<Device id=\"d\" type=\"t\" model=\"m\" manufacturer=\"x\" ip=\"127.0.0.1\" title=\"T\" desc=\"\" "
    "channel=\"1\" rights=\"9001:1\"";

// The comparison is on bytes, so attribute order, spacing and line ends in the writer are all part
// of the contract. A change to the writer's layout needs new golden files.
TEST(OrganisationXmlTest, GoldenDocumentsRoundTripByteForByte) {
  for (const char* name : {"OrganizationFull.xml", "OrganizationGradeOnly.xml"}) {
    SCOPED_TRACE(name);
    const std::string golden = Golden(name);
    CFLOrganization root;
    ASSERT_EQ(root.fromStream(golden.c_str()), kCFLOk);
    EXPECT_EQ(root.toText(), golden);
    EXPECT_TRUE(test::XmllintAccepts(root.toText()));
  }
  CFLOrganization root;
  ASSERT_EQ(root.fromStream(Golden("OrganizationFull.xml").c_str()), kCFLOk);
  CFLDepartment* hq = root.findDepartment(2);
  ASSERT_NE(hq, nullptr);
  CFLDevice* entrance = hq->findDevice("10");
  ASSERT_NE(entrance, nullptr);
  EXPECT_EQ(entrance->findChannel(3)->title.str(), "Yard");  // num 4
  EXPECT_EQ(entrance->getChannelCount(), 2u);                // whatever `channel` says
  EXPECT_EQ(root.findPEDevice("pe1")->findSpotInput("si1")->index, -1);
  // Department ids are unsigned 32-bit numbers, and the top value is an ordinary id. Do not use it
  // as a "none" marker.
  EXPECT_NE(root.findDepartment(4294967295u), nullptr);
}

// The two halves differ by `user`. With a user the writer still emits a password attribute, but an
// empty one. Without a user it emits no password attribute at all.
TEST(OrganisationXmlTest, ThePasswordIsNeitherKeptNorWrittenBack) {
  CFLOrganization root;
  ASSERT_EQ(root.fromStream(Doc(kDevice + " user=\"admin\" password=\"s3cret\" />").c_str()), kCFLOk);
  const std::string text = root.toText();
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  EXPECT_NE(text.find("user=\"admin\" password=\"\""), std::string::npos);

  CFLOrganization noUser;
  ASSERT_EQ(noUser.fromStream(Doc(kDevice + " password=\"s3cret\" />").c_str()), kCFLOk);
  EXPECT_EQ(noUser.toText().find("password"), std::string::npos);
}

// One document and its outcome. `devicesKept` counts the devices directly under the root once
// reading has ended, whatever the result code was.
struct ReadCase {
  const char* what;
  std::string text;
  int result;
  size_t devicesKept;
};

// Reading is not all or nothing: the reader stops at the first error, and elements that were
// completed before it stay in the root. Callers that get an error code must therefore not assume
// an empty organisation.
TEST(OrganisationXmlTest, ReaderResultsAndWhatStays) {
  // An element joins its parent only once it has read whole. With two devices of one id, the first
  // is in place when the second is refused, so one stays. A device with a bad channel, alarm or
  // alarm output is itself dropped, so none stays. In the spot input case the device was closed
  // before the PEDevice failed, so it stays. Text that does not parse gives kCFLInvalid, while
  // well-formed XML with another root gives kCFLFailed.
  const std::vector<ReadCase> cases = {
      {"empty text", "", kCFLInvalid, 0},
      {"unparsable", "<Organization", kCFLInvalid, 0},
      {"no Organization", "<?xml version=\"1.0\"?><Other grade=\"1\"/>", kCFLFailed, 0},
      {"root without grade", Doc(kDevice + " />", "x=\"1\""), kCFLNoNumber, 0},
      {"device without rights",
       Doc("<Device id=\"d\" type=\"t\" model=\"m\" manufacturer=\"x\" ip=\"i\" title=\"T\" desc=\"\" channel=\"1\"/>"),
       kCFLFailed, 0},
      {"device without model", Doc("<Device id=\"d\" type=\"t\" rights=\"\"/>"), kCFLNoText, 0},
      {"device without channel",
       Doc("<Device id=\"d\" type=\"t\" model=\"m\" manufacturer=\"x\" ip=\"i\" title=\"T\" desc=\"\" rights=\"\"/>"),
       kCFLNoNumber, 0},
      {"second device with the same id", Doc(kDevice + "/>" + kDevice + "/>"), kCFLFailed, 1},
      {"channel without camera fails the device with -1",
       Doc(kDevice + "><Channel num=\"1\" id=\"c\" title=\"t\"/></Device>"), kCFLFailed, 0},
      {"two channels with one num", Doc(kDevice + "><Channel num=\"1\" id=\"c\" camera=\"k\" title=\"t\"/>"
                                                  "<Channel num=\"1\" id=\"c\" camera=\"k\" title=\"t\"/></Device>"),
       kCFLFailed, 0},
      {"alarm without title", Doc(kDevice + "><Alarm num=\"1\"/></Device>"), kCFLNoText, 0},
      {"alarmout without alertdev", Doc(kDevice + "><Alarmout alerttype=\"1\" num=\"1\" title=\"t\"/></Device>"),
       kCFLNoNumber, 0},
      {"spot input without level2",
       Doc(kDevice + "/><PEDevice id=\"p\" title=\"t\" coding=\"c\" mcdserverid=\"m\" physicalid=\"p\" "
                     "manufacturer=\"x\" model=\"m\" type=\"1\" ip=\"i\" port=\"1\" desc=\"\" inputnum=\"1\" "
                     "outputnum=\"1\" virtualport=\"1\" rights=\"\"><SpotInput id=\"s\" physicalid=\"p\" title=\"t\" "
                     "type=\"1\" storespantime=\"1\" changerate=\"1\" level1=\"1\" level3=\"1\"/></PEDevice>"),
       kCFLNoReal, 1},
      {"decoder channel without num", Doc("<Decoders id=\"x\" type=\"t\" title=\"t\" rights=\"\"><Channel/></Decoders>"),
       kCFLNoNumber, 0},
      {"a failing department discards its devices and stops the reading",
       Doc("<Department id=\"1\" type=\"t\" name=\"n\">" + kDevice + "/><Domain id=\"x\"/></Department>" + kDevice +
           "/>"),
       kCFLNoText, 0},
      {"ids alike in their first 31 characters are one key",
       Doc("<Domain id=\"" + std::string(31, 'i') + "1\" title=\"t\" desc=\"\"/><Domain id=\"" + std::string(31, 'i') +
           "2\" title=\"t\" desc=\"\"/>"),
       kCFLFailed, 0},
      {"other names and attributes are skipped", Doc("<Camera id=\"x\"/>" + kDevice + " colour=\"red\"/>"), kCFLOk, 1},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    CFLOrganization root;
    EXPECT_EQ(root.fromStream(c.text.c_str()), c.result);
    EXPECT_EQ(root.getDeviceCount(), c.devicesKept);
    // Holds for the whole table because the only case with a department fails inside it. That case
    // also puts a device after the department, and its device count of 0 shows that reading did
    // not go on.
    EXPECT_EQ(root.getDepartmentCount(), 0u);
  }
  CFLOrganization root;
  // A null pointer gets the same code as an empty text.
  EXPECT_EQ(root.fromStream(nullptr), kCFLInvalid);
}

// The files are well-formed, which xmllint confirms, so each code comes from the reader's own
// rules and not from the parser. The domain and device counts show how far reading got before it
// stopped.
TEST(OrganisationXmlTest, GoldenFailuresStopWhereTheyAre) {
  struct Case {
    const char* file;
    int result;
    size_t domains;
    size_t devices;
  };
  for (const Case& c : {Case{"OrganizationNoGrade.xml", kCFLNoNumber, 0, 0}, Case{"OrganizationNoText.xml", kCFLNoText, 1, 0},
                        Case{"OrganizationNoReal.xml", kCFLNoReal, 1, 0}, Case{"OrganizationTakenId.xml", kCFLFailed, 1, 1}}) {
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(test::XmllintAccepts(Golden(c.file)));
    CFLOrganization root;
    EXPECT_EQ(root.fromFile(test::DataPath(c.file).c_str()), c.result);
    EXPECT_EQ(root.getDomainCount(), c.domains);
    EXPECT_EQ(root.getDeviceCount(), c.devices);
    EXPECT_EQ(root.getDepartmentCount(), 0u);
    EXPECT_EQ(root.getPEDeviceCount(), 0u);
  }
}

// fromStream adds to what the root already holds and does not clear it first. On the second pass
// the domain "a" comes first in the text and collides at once, so the device is not reached and
// both counts stay at 1.
TEST(OrganisationXmlTest, ReadingTwiceWithoutClearStopsAtTheFirstTakenId) {
  const std::string text = Doc("<Domain id=\"a\" title=\"t\" desc=\"\"/>" + kDevice + "/>");
  CFLOrganization root;
  ASSERT_EQ(root.fromStream(text.c_str()), kCFLOk);
  EXPECT_EQ(root.fromStream(text.c_str()), kCFLFailed);
  EXPECT_EQ(root.getDomainCount(), 1u);
  EXPECT_EQ(root.getDeviceCount(), 1u);
}

// What one rights text must give: the (code, channel) pairs granted, the codes whose flag is set,
// the value of Present(), and the text Format() writes back, which may differ from the input.
struct RightsCase {
  const char* text;
  std::vector<std::pair<int32_t, int32_t>> granted;  // code, channel
  std::vector<int32_t> flags;
  int32_t present;
  const char* written;
};

// In the grammar `$` separates entries, `:` separates a code from its channels, and `,` separates
// the channels. Empty entries are skipped, and parts that do not fit are dropped without failing
// the rest.
TEST(OrganisationXmlTest, RightsGrammar) {
  // Take "9001:256,1$9008:32,33$9099:1". Both channels of 9001 count and are written in ascending
  // order, 9008 keeps 32 but not 33, and 9099 leaves nothing, which gives "9001:1,256$9008:32".
  // 9005 is a flag only, so its channels vanish. 9011 and 9017 are granted but not written, so a
  // text made by Format() does not carry them.
  const std::vector<RightsCase> cases = {
      {"9001:1,3$9005$9008", {{9001, 1}, {9001, 3}}, {9001, 9005, 9008}, 1, "9001:1,3$9005$9008"},
      {"9001:256,1$9008:32,33$9099:1", {{9001, 256}, {9001, 1}, {9008, 32}}, {9001, 9008}, 1, "9001:1,256$9008:32"},
      {"9001:12345,6", {{9001, 6}}, {9001}, 1, "9001:6"},
      {"$$9005$", {}, {9005}, 1, "9005"},
      {"", {}, {}, 0, ""},
      {"$$", {}, {}, 0, ""},
      {"9005:1,2", {}, {9005}, 1, "9005"},
      {"9011:4$9017:1", {{9011, 4}, {9017, 1}}, {9011, 9017}, 1, ""},
      {"9002:0,-1,x,257,2", {{9002, 2}}, {9002}, 1, "9002:2"},
      {"900100000000000000:1$9003", {}, {9003}, 1, "9003"},
  };
  for (const RightsCase& c : cases) {
    SCOPED_TRACE(c.text);
    const CFLRights rights = CFLRights::Parse(c.text);
    EXPECT_EQ(rights.Present(), c.present);
    // Counts every grant over codes 9001 to 9017 and channels 1 to 256. An equal total together
    // with the check of each expected pair proves that the set is exact: a surplus channel would
    // raise the count even though all expected pairs were found.
    int grantedCount = 0;
    for (int32_t code = 9001; code <= 9017; ++code) {
      const bool flagged = std::find(c.flags.begin(), c.flags.end(), code) != c.flags.end();
      EXPECT_EQ(rights.Flag(code), flagged) << code;
      for (int32_t channel = 1; channel <= 256; ++channel) grantedCount += rights.Granted(code, channel) ? 1 : 0;
    }
    EXPECT_EQ(grantedCount, static_cast<int>(c.granted.size()));
    for (const auto& [code, channel] : c.granted) EXPECT_TRUE(rights.Granted(code, channel)) << code << ":" << channel;
    EXPECT_EQ(rights.Format(), c.written);
  }
}

// The department name is cut from 300 to 255 characters without an error, and the id "-1" wraps to
// 4294967295, which is also how it is written back.
TEST(OrganisationXmlTest, FieldsAreCutAndSpecialValuesWriteBack) {
  const std::string longTitle(300, 't');
  CFLOrganization root;
  ASSERT_EQ(root.fromStream(Doc("<Department id=\"-1\" type=\"t\" name=\"" + longTitle +
                                "\"/><Decoders id=\"x\" type=\"t\" title=\"t\" desc=\"dropped\" rights=\"\"/>")
                                .c_str()),
            kCFLOk);
  ASSERT_NE(root.findDepartment(4294967295u), nullptr);
  EXPECT_EQ(root.findDepartment(4294967295u)->name.str(), std::string(255, 't'));
  const std::string text = root.toText();
  // The writer uses its own attribute order, here id, name, type, although the input had id, type,
  // name.
  EXPECT_NE(text.find("<Department id=\"4294967295\" name=\"" + std::string(255, 't') + "\" type=\"t\" />"),
            std::string::npos);
  // The reader accepts `desc` on Decoders but does not keep its value, so the attribute comes back
  // empty.
  EXPECT_NE(text.find("<Decoders id=\"x\" type=\"t\" title=\"t\" desc=\"\" rights=\"\" />"), std::string::npos);

  // The largest index writes its `num` as the 32 bits wrap and reads back to itself.
  CFLOrganization wide;
  ASSERT_EQ(wide.fromStream(Doc(kDevice + "><Channel num=\"2147483648\" id=\"c\" camera=\"k\" title=\"t\"/></Device>").c_str()),
            kCFLOk);
  const std::string wideText = wide.toText();
  // The index is `num` minus one: 2147483648 gives 2147483647, the largest signed 32-bit value.
  // Writing adds one again, which wraps to -2147483648, and reading that text subtracts one and
  // lands on 2147483647 once more.
  EXPECT_NE(wideText.find("num=\"-2147483648\""), std::string::npos);
  CFLOrganization reread;
  ASSERT_EQ(reread.fromStream(wideText.c_str()), kCFLOk);
  EXPECT_NE(reread.findDevice("d")->findChannel(2147483647), nullptr);
}

// A buffer of size() + 1 would hold the text and a terminating zero, yet it is refused. Callers
// must allow size() + 2.
TEST(OrganisationXmlTest, ToStreamNeedsTwoBytesBeyondTheText) {
  CFLOrganization root;
  ASSERT_EQ(root.fromStream(Golden("OrganizationFull.xml").c_str()), kCFLOk);
  const std::string text = root.toText();
  // The 'z' fill and the odd start value of `length` make it visible what a refused call touches:
  // the length is set to 0 and the first byte stays as it was.
  std::vector<char> buffer(text.size() + 2, 'z');
  size_t length = 77;
  EXPECT_EQ(root.toStream(buffer.data(), text.size() + 1, &length), kCFLFileFailed);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(buffer[0], 'z');
  ASSERT_EQ(root.toStream(buffer.data(), text.size() + 2, &length), kCFLOk);
  EXPECT_EQ(length, text.size());
  // Building the string from the bare pointer reads up to the first zero, so this also checks that
  // the text is terminated.
  EXPECT_EQ(std::string(buffer.data()), text);
  EXPECT_EQ(root.toStream(nullptr, 100, &length), kCFLInvalid);
}

TEST(OrganisationXmlTest, FilesReadAndWriteWhole) {
  const auto dir = tavix::test::MakeTempDir("org");
  const std::string path = (dir / "org.xml").string();
  CFLOrganization root;
  ASSERT_EQ(root.fromFile(test::DataPath("OrganizationFull.xml").c_str()), kCFLOk);
  ASSERT_EQ(root.toFile(path.c_str()), kCFLOk);
  EXPECT_EQ(tavix::test::ReadFile(path), Golden("OrganizationFull.xml"));

  CFLOrganization other;
  EXPECT_EQ(other.fromFile(nullptr), kCFLInvalid);
  // A missing file, a folder and a file that does not parse all give kCFLFileFailed. The same
  // broken text passed to fromStream gives kCFLInvalid, so the code depends on the way in.
  EXPECT_EQ(other.fromFile((dir / "missing.xml").c_str()), kCFLFileFailed);
  EXPECT_EQ(other.fromFile(dir.c_str()), kCFLFileFailed);  // a folder
  tavix::test::WriteFile(dir / "bad.xml", "<Organization");
  EXPECT_EQ(other.fromFile((dir / "bad.xml").c_str()), kCFLFileFailed);
  EXPECT_EQ(other.toFile(nullptr), kCFLInvalid);
  // toFile does not create missing folders.
  EXPECT_EQ(other.toFile((dir / "no" / "such" / "folder.xml").c_str()), kCFLFileFailed);
}

}  // namespace
}  // namespace tavix::emap
