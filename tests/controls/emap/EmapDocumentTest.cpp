// The e-map document: golden round trips, partial loads, the failure codes and texts, the
// picture library and the print buffer's limit.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "controls/emap/XMLMapItem.h"
#include "controls/emap/XMLMapParser.h"
#include "tests/controls/emap/EmapTestData.h"

namespace tavix::emap {
namespace {

using test::Golden;

// Each test drives XMLMapParser from the outside: it loads a document from text or a file, looks
// up or changes maps and pictures, then compares the serialised text, the result code or the error
// text. Saved is the shared way out. It sizes its buffer from ToText plus two bytes, the least
// SaveToString accepts, and returns exactly the reported length. A load's outcome has three parts
// that are checked separately: its code, the partial mark and the error text, which outlives later
// successes.
std::string Saved(XMLMapParser& document) {
  std::vector<char> buffer(document.ToText().size() + 2);
  size_t length = 0;
  EXPECT_EQ(document.SaveToString(buffer.data(), buffer.size(), &length), kMapOk);
  return std::string(buffer.data(), length);
}

// Each golden goes in once as text and once by path, so both routes have to build the same
// document. Byte equality also pins the writer's layout, attribute order and number format, so a
// change to any of these means changing the goldens.
TEST(EmapDocumentTest, GoldenDocumentsRoundTripByteForByte) {
  for (const char* name : {"EMapRootOnly.xml", "EMapEmptyMaps.xml", "EMapAllKinds.xml", "EMapThreeLevels.xml",
                           "EMapLongTexts.xml"}) {
    SCOPED_TRACE(name);
    const std::string golden = Golden(name);
    // The check runs on the golden, not on the output; the byte comparison below then carries the
    // result over to what the parser writes.
    EXPECT_TRUE(test::XmllintAccepts(golden));
    XMLMapParser fromText;
    ASSERT_EQ(fromText.LoadFromString(golden.c_str()), kMapOk) << fromText.GetErrorText();
    // kMapOk alone doesn't mean a complete load, because a load that skipped something returns it
    // too.
    EXPECT_FALSE(fromText.IsPartialLoad());
    EXPECT_EQ(Saved(fromText), golden);
    XMLMapParser fromFile;
    ASSERT_EQ(fromFile.LoadFromFile(test::DataPath(name).c_str()), kMapOk);
    EXPECT_EQ(Saved(fromFile), golden);
  }
}

TEST(EmapDocumentTest, LoadedValuesAreTheDocumentsOwn) {
  XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(Golden("EMapAllKinds.xml").c_str()), kMapOk);
  XMLMapItem* root = document.FindMap(1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parent, nullptr);
  // Negative numbers are ordinary values here: a camera type of -1 and, below, a domain id of -1
  // both survive loading.
  EXPECT_EQ(root->FindCamera("Cam9")->type, -1);
  EXPECT_EQ(root->FindCamera("Cam9")->map, root);
  EXPECT_EQ(root->FindSpotInput("SI1")->changerate, 0.5);
  // XML can't hold a bare & or < in an attribute value, so this title and the domain's below are
  // compared in their decoded form.
  EXPECT_EQ(root->FindAlarmInput("AI1")->title.str(), "Smoke & heat");
  EXPECT_EQ(root->FindDomain(-1)->title.str(), "Branch <South>");
  EXPECT_EQ(document.FindImage(7)->title.str(), "The \"roof\"");
  EXPECT_STREQ(document.GetImageRoot(), "maps/");

  XMLMapParser levels;
  ASSERT_EQ(levels.LoadFromString(Golden("EMapThreeLevels.xml").c_str()), kMapOk);
  XMLMapItem* second = levels.FindMap(1)->FindSubMap(2);
  ASSERT_NE(second, nullptr);
  // A nested map points back to the map that holds it, while the root's parent is null.
  EXPECT_EQ(second->parent, levels.FindMap(1));
  EXPECT_EQ(second->FindSubMap(3)->FindAlarmDev("A1")->pos.str(), "1:2");
  EXPECT_STREQ(second->linkPos.c_str(), "100:100");
}

// A fault inside a nested map costs only the rest of that map. The load still returns kMapOk, so a
// caller has to ask IsPartialLoad to learn that something was dropped.
TEST(EmapDocumentTest, AMissingAttributeDeepInAMapLoadsTheRestAndSaysSo) {
  XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(Golden("EMapMissingAttribute.xml").c_str()), kMapOk);
  EXPECT_TRUE(document.IsPartialLoad());
  // Copied into a string so that the comparison after the second load is with the text of this
  // moment, not with whatever the parser holds by then.
  const std::string error = document.GetErrorText();
  EXPECT_NE(error.find("Not Found Attribute=[direction]"), std::string::npos) << error;
  EXPECT_NE(error.find("Map=[2]"), std::string::npos) << error;
  // Reading map 2 stops at the fault: C2 is kept, while C4, door D1 and the nested maps are
  // absent. Its sibling, map 3, is read in full, down to its own map 6.
  XMLMapItem* broken = document.FindMap(1)->FindSubMap(2);
  EXPECT_TRUE(broken->HasCamera("C2"));
  EXPECT_FALSE(broken->HasCamera("C4"));
  EXPECT_FALSE(broken->HasDoor("D1"));
  EXPECT_EQ(broken->FirstSubMap(), nullptr);
  EXPECT_TRUE(document.FindMap(1)->FindSubMap(3)->HasSubMap(6));
  // The saved form has a golden of its own, since what the partial load dropped isn't written
  // back.
  EXPECT_EQ(Saved(document), Golden("EMapMissingAttribute.saved.xml"));

  // The next complete load clears the mark; the text stays as the last failure left it.
  ASSERT_EQ(document.LoadFromString(Golden("EMapRootOnly.xml").c_str()), kMapOk);
  EXPECT_FALSE(document.IsPartialLoad());
  EXPECT_EQ(document.GetErrorText(), error);
}

// One failing text with the code it returns and the error text it leaves. Some failures, such as a
// missing MapInfo or Maps element, return kMapLoadFailed without setting a text; an empty error
// marks those.
struct FailCase {
  const char* what;
  std::string text;
  int result;
  std::string error;  // empty: as before
};

// A missing attribute on the root map, on Images or on an Image fails the whole load, unlike one
// on an item deep in a nested map. Every case starts from a loaded document and a known error
// text, so both what is cleared and what is left alone can be seen.
TEST(EmapDocumentTest, FailedLoadsGiveTheirCodeAndText) {
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><MapInfo>";
  const std::vector<FailCase> cases = {
      {"unparsable", "<MapInfo>", kMapLoadFailed, kMapErrParse},
      {"empty", "", kMapLoadFailed, kMapErrParse},
      {"no MapInfo", "<Other/>", kMapLoadFailed, ""},
      {"no Images", head + "<Maps/></MapInfo>", kMapNoRootPath, kMapErrNoRootPath},
      {"Images without imgRoot", head + "<Maps/><Images id=\"1\"/></MapInfo>", kMapNoAttribute,
       "Not Found Attribute=[imgRoot]"},
      {"Images without id", head + "<Maps/><Images imgRoot=\"\"/></MapInfo>", kMapNoAttribute,
       "Not Found Attribute=[id]"},
      {"Image without title", head + "<Maps/><Images imgRoot=\"\" id=\"1\"><Image id=\"1\" name=\"n\" image=\"i\"/>"
                                     "</Images></MapInfo>",
       kMapNoAttribute, "Not Found Attribute=[title]"},
      {"no Maps", head + "<Images imgRoot=\"\" id=\"1\"/></MapInfo>", kMapLoadFailed, ""},
      {"root map without linkPos", head + "<Maps><Map id=\"1\"/></Maps><Images imgRoot=\"\" id=\"1\"/></MapInfo>",
       kMapNoAttribute, "Not Found Attribute=[linkPos]"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.what);
    XMLMapParser document;
    ASSERT_EQ(document.LoadFromString(Golden("EMapRootOnly.xml").c_str()), kMapOk);
    // The result is ignored on purpose: the call is here only to set the text that the cases with
    // an empty error must leave unchanged.
    document.LoadFromString("<bad");  // a known text before
    const std::string before = document.GetErrorText();
    EXPECT_EQ(document.LoadFromString(c.text.c_str()), c.result);
    EXPECT_EQ(document.GetErrorText(), c.error.empty() ? before : c.error);
    // A failed load doesn't fall back to the earlier document. The maps loaded just before are
    // gone, and so is a picture read before the fault, as in the case of the Image without a
    // title.
    EXPECT_EQ(document.FirstMap(), nullptr);
    EXPECT_FALSE(document.HasImage(1));
  }

  XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(Golden("EMapRootOnly.xml").c_str()), kMapOk);
  EXPECT_EQ(document.LoadFromString(nullptr), kMapInvalidParam);
  EXPECT_STREQ(document.GetErrorText(), kMapErrInvalidParam);
  EXPECT_TRUE(document.HasMap(1));  // a null argument touches nothing
  EXPECT_EQ(document.LoadFromFile(nullptr), kMapInvalidParam);
  EXPECT_TRUE(document.HasMap(1));

  const auto dir = tavix::test::MakeTempDir("emap");
  tavix::test::WriteFile(dir / "empty.xml", "");
  tavix::test::WriteFile(dir / "bad.xml", "<MapInfo>");
  // An empty file, a malformed one, a missing one and a directory all end in the same code and
  // text. Loading from a file reports kMapErrLoadFile even for bad XML, where loading from text
  // reports kMapErrParse.
  for (const auto& path : {dir / "empty.xml", dir / "bad.xml", dir / "missing.xml", dir}) {
    SCOPED_TRACE(path.string());
    EXPECT_EQ(document.LoadFromFile(path.c_str()), kMapLoadFailed);
    EXPECT_STREQ(document.GetErrorText(), kMapErrLoadFile);
  }
}

// The first map is the first in document order, not the one with the lowest id: the text lists 2
// before 1, and 2 is the one kept.
TEST(EmapDocumentTest, OnlyTheFirstRootMapIsReadAndWritten) {
  const std::string text =
      "<MapInfo><Maps><Map id=\"2\" linkPos=\"0:0\"/><Map id=\"1\" linkPos=\"0:0\"/></Maps>"
      "<Images imgRoot=\"\" id=\"1\"/></MapInfo>";
  XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(text.c_str()), kMapOk);
  EXPECT_TRUE(document.HasMap(2));
  EXPECT_FALSE(document.HasMap(1));
  document.AddMap(9, "1:1");
  document.AddMap(5, "1:1");
  // Several root maps can live in memory, but the saved text has map 2 and not the added map 5.
  EXPECT_NE(Saved(document).find("<Map id=\"2\""), std::string::npos);
  EXPECT_EQ(Saved(document).find("<Map id=\"5\""), std::string::npos);
  std::vector<int32_t> order;
  for (XMLMapItem* m = document.FirstMap(); m; m = document.NextMap()) order.push_back(m->id);
  // The walk follows the ids, not the order of adding: 9 was added before 5.
  EXPECT_EQ(order, (std::vector<int32_t>{2, 5, 9}));
  EXPECT_EQ(document.AddMap(3, nullptr), nullptr);
  // Removing a root map that isn't there counts as success, whereas RemoveSubMap on a map answers
  // -1 for an unknown id.
  EXPECT_EQ(document.RemoveMap(42), kMapOk);
}

// Overlong values are shortened without failing the load, and each field has its own limit: 127
// characters for the image root, 255 for a door title and 31 for a camera id.
TEST(EmapDocumentTest, LongValuesAreCutToTheirFields) {
  const std::string title(300, 'd');
  const std::string root = std::string(199, 'r') + "é";
  const std::string text = "<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\"><Door id=\"D\" physicalid=\"p\" title=\"" +
                           title + "\" pos=\"1:1\" type=\"1\" num=\"1\"/></Map></Maps><Images imgRoot=\"" + root +
                           "\" id=\"1\"/></MapInfo>";
  XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(text.c_str()), kMapOk);
  EXPECT_EQ(std::string(document.GetImageRoot()), std::string(127, 'r'));
  EXPECT_EQ(document.FindMap(1)->FindDoor("D")->title.str(), std::string(255, 'd'));

  // A loaded item is keyed by the id it keeps, so the saved document reads back the same.
  const std::string longId(40, 'c');
  const std::string cameras = "<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\"><Camera id=\"" + longId +
                              "\" type=\"1\" direction=\"1\" pos=\"1:1\"/></Map></Maps><Images imgRoot=\"\" id=\"1\"/>"
                              "</MapInfo>";
  ASSERT_EQ(document.LoadFromString(cameras.c_str()), kMapOk);
  // The 40-character id is found under its first 31 characters. AddCamera differs: it keys by the
  // whole text it is given.
  EXPECT_NE(document.FindMap(1)->FindCamera(std::string(31, 'c').c_str()), nullptr);
  const std::string saved = document.ToText();
  ASSERT_EQ(document.LoadFromString(saved.c_str()), kMapOk);
  EXPECT_EQ(document.ToText(), saved);
}

// The next id is one above the highest in use. With picture 7 loaded it is 8, after adding 8 it is
// 9, and adding 3 by hand leaves it at 9. An emptied library starts again at 1.
TEST(EmapDocumentTest, PictureLibraryIds) {
  XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(Golden("EMapAllKinds.xml").c_str()), kMapOk);
  EXPECT_EQ(document.NextImageId(), 8);
  EXPECT_EQ(document.AddImage("n", "t", "i.jpg"), 8);
  EXPECT_EQ(document.NextImageId(), 9);
  // AddImage returns either the new id or an error code through the same int, so callers have to
  // compare the result with kMapInvalidParam before using it as an id.
  EXPECT_EQ(document.AddImage(nullptr, "t", "i"), kMapInvalidParam);
  EXPECT_EQ(document.AddImageWithId(3, "n", nullptr, "i"), nullptr);
  ASSERT_NE(document.AddImageWithId(3, "new", "t", "i"), nullptr);
  EXPECT_EQ(document.FindImage(3)->name.str(), "new");
  EXPECT_EQ(document.NextImageId(), 9);
  EXPECT_EQ(document.RemoveImage(99), kMapOk);
  document.ClearImages();
  EXPECT_EQ(document.AddImage("n", "t", "i"), 1);
}

// For a text of 100 bytes, a size of 101 is refused although the text and its NUL would fit, and
// 102 is accepted. Bytes 0 to 99 then hold the text, byte 100 the NUL, and byte 101 stays as it
// was.
TEST(EmapDocumentTest, SaveNeedsRoomForTheTextItsNulAndOneByteMore) {
  XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(Golden("EMapThreeLevels.xml").c_str()), kMapOk);
  const std::string text = document.ToText();
  // The filler shows which bytes were written: after the refusal the first is still z, so the size
  // is checked before anything is copied.
  std::vector<char> buffer(text.size() + 2, 'z');
  size_t length = 0;
  EXPECT_EQ(document.SaveToString(buffer.data(), text.size() + 1, &length), kMapLoadFailed);
  EXPECT_STREQ(document.GetErrorText(), kMapErrToString);
  EXPECT_EQ(buffer[0], 'z');
  ASSERT_EQ(document.SaveToString(buffer.data(), text.size() + 2, &length), kMapOk);
  EXPECT_EQ(length, text.size());
  EXPECT_EQ(buffer[text.size() + 1], 'z');  // the last byte is never written
  // Building the string without a length stops at the first NUL, which proves that the terminator
  // is in place. The reported length doesn't count it.
  EXPECT_EQ(std::string(buffer.data()), text);
  EXPECT_EQ(document.SaveToString(nullptr, 100, &length), kMapInvalidParam);
  EXPECT_STREQ(document.GetErrorText(), kMapErrInvalidParam);
}

TEST(EmapDocumentTest, NumbersPrintTheSameInEveryLocale) {
  // A locale with a decimal comma, where the system has one.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // Where this locale isn't installed, setlocale returns null and changes nothing, so the test
  // still runs, only under the locale already set.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  XMLMapParser document;
  XMLMapItem* map = document.AddMap(1, "0:0");
  map->AddSpotInput("s", "p", "t", "1:1", 1, 1, 1, 0.5, -2.25, 1e6, 0);
  const std::string text = document.ToText();
  EXPECT_NE(text.find("changerate=\"0.500000\" level1=\"-2.250000\" level2=\"1000000.000000\" level3=\"0.000000\""),
            std::string::npos)
      << text;
  XMLMapParser reread;
  // Read back while the comma locale is still set, so parsing is tested as well as printing. A
  // reader that followed the locale could stop at the point in -2.250000 and give -2.
  ASSERT_EQ(reread.LoadFromString(text.c_str()), kMapOk);
  EXPECT_EQ(reread.FindMap(1)->FindSpotInput("s")->level1, -2.25);
  // The locale belongs to the whole process, so it is put back for the tests that follow. The name
  // was copied into a string earlier because a later setlocale call may overwrite the text it
  // returned.
  std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace tavix::emap
