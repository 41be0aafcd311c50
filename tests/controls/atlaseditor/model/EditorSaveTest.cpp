// The texts "Save" and "DelMap" hand over: the buffer limit, the emptied copy, domain titles.
#include <gtest/gtest.h>

#include <string>

#include "controls/emap/XMLMapItem.h"
#include "controls/atlaseditor/model/CMapDataAdapter.h"
#include "controls/atlaseditor/model/EditorSave.h"
#include "tests/controls/atlaseditor/model/ModelTestData.h"

namespace tavix::atlaseditor {
namespace {

using test::ReadData;

// Checks the texts printed from an e-map document. PrintDocument writes the given folder as
// imgRoot and fails once the text outgrows the save buffer; PrintEmptiedDocument prints the
// document without its maps and images while leaving it untouched. RefreshDomainTitles works on
// the document itself, taking titles from the adapter's device records, so the organisation has to
// be added first.
TEST(EditorSaveTest, TheTextMustFitTheSaveBuffer) {
  emap::XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(ReadData("EMap.xml").c_str()), 0);
  std::string text;
  ASSERT_TRUE(PrintDocument(document, "/srv/maps/", &text));
  EXPECT_NE(text.find("imgRoot=\"/srv/maps/\""), std::string::npos);
  emap::XMLMapParser reread;
  EXPECT_EQ(reread.LoadFromString(text.c_str()), 0);
  // Grow the document past one MiB with cameras.
  emap::XMLMapItem* map = document.FindMap(1);
  // Printing the whole document for each camera would be slow, so its size is taken at every
  // thousandth one. The bound of 100000 ends the loop even if the text never reaches the limit.
  for (int i = 0; text.size() < kSaveBufferSize && i < 100000; ++i) {
    map->AddCamera(("cam" + std::to_string(i)).c_str(), 1, 0, "1:1");
    if (i % 1000 == 0) text = document.ToText();
  }
  EXPECT_FALSE(PrintDocument(document, "/srv/maps/", &text));
  // The string still held the last printed text before the call, so this shows that a failed print
  // empties it.
  EXPECT_TRUE(text.empty());
}

TEST(EditorSaveTest, TheEmptiedCopyLeavesTheDocumentAlone) {
  emap::XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(ReadData("EMap.xml").c_str()), 0);
  const std::string before = document.ToText();
  std::string text;
  ASSERT_TRUE(PrintEmptiedDocument(document, "maps/", &text));
  // This must be compared before the document is really cleared below, as that changes the
  // document for good.
  EXPECT_EQ(document.ToText(), before);
  EXPECT_EQ(text.find("<Map "), std::string::npos);
  EXPECT_EQ(text.find("<Image "), std::string::npos);
  // The same text the document prints once it is cleared.
  document.ClearMaps();
  document.ClearImages();
  std::string cleared;
  ASSERT_TRUE(PrintDocument(document, "maps/", &cleared));
  EXPECT_EQ(text, cleared);
}

// The document is parsed on its own here. Loaded through the adapter's AddMapDataXML, domain 8
// would be removed for having no organisation entry, and there would be no title left to compare.
TEST(EditorSaveTest, DomainTitlesFollowTheOrganisation) {
  CMapDataAdapter adapter;
  adapter.AddDeviceDataXML(ReadData("Organisation.xml"));
  emap::XMLMapParser document;
  ASSERT_EQ(document.LoadFromString(ReadData("EMap.xml").c_str()), 0);
  RefreshDomainTitles(document, adapter.DeviceRecords());
  EXPECT_EQ(document.FindMap(1)->FindDomain(7)->title.str(), "Branch");
  EXPECT_EQ(document.FindMap(1)->FindDomain(8)->title.str(), "Gone");  // no record: unchanged
}

}  // namespace
}  // namespace tavix::atlaseditor
