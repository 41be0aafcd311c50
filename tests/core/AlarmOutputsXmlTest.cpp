// The alarm outputs of a device element: count bounds, skipped children and the round trip.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

#include "core/CDeviceManager.h"

namespace tavix {
namespace {

// The table of alarm outputs in DeviceInfo is checked in both directions: read from handwritten
// XML, written to an element, and sent through printed text and back. On reading, the one-based
// num attribute picks the slot, so num="2" fills alarmOuts[1] whatever the order of the children.
// A count that is negative or 65 yields no outputs on reading and leaves the element untouched on
// writing.
TEST(AlarmOutputsXmlTest, ReadKeepsToTheCountAndSkipsUnusableChildren) {
  struct Case {
    const char* xml;
    int count;
    const char* name0;
    const char* name1;
  };
  const Case cases[] = {
      {R"(<Device AlarmOutputChnlCnt="2"><AlarmOutputChnl num="2" id="7" title="B"/><AlarmOutputChnl num="1" id="6" title="A"/></Device>)",
       2, "A", "B"},
      {R"(<Device AlarmOutputChnlCnt="65"><AlarmOutputChnl num="1" id="6" title="A"/></Device>)", 0, "", ""},
      {R"(<Device AlarmOutputChnlCnt="-1"><AlarmOutputChnl num="1" id="6" title="A"/></Device>)", 0, "", ""},
      {R"(<Device><AlarmOutputChnl num="1" id="6" title="A"/></Device>)", 0, "", ""},
      {R"(<Device AlarmOutputChnlCnt="2"><AlarmOutputChnl id="6" title="X"/><AlarmOutputChnl num="3" title="Y"/><AlarmOutputChnl num="0" title="Z"/><AlarmOutputChnl num="2" title="B"/></Device>)",
       2, "", "B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(c.xml), tinyxml2::XML_SUCCESS);
    DeviceInfo d;
    d.alarmOuts[0].state = 1;
    EXPECT_EQ(CDeviceManager::ReadAlarmOutputs(doc.FirstChildElement("Device"), d), 0);
    EXPECT_EQ(d.alarmOutCount, c.count);
    // In the last case the count of 2 stands although one child is usable: those without num, with
    // 3 and with 0 are skipped, so slot 0 keeps its empty name.
    EXPECT_EQ(GetText(d.alarmOuts[0].name), c.name0);
    EXPECT_EQ(GetText(d.alarmOuts[1].name), c.name1);
    EXPECT_EQ(GetText(d.alarmOuts[2].name), "");
  }
}

TEST(AlarmOutputsXmlTest, WriteThenReadGivesTheOutputsBack) {
  DeviceInfo d;
  d.alarmOutCount = 3;
  for (int i = 0; i < 3; ++i) {
    d.alarmOuts[i].key = MakeChannelKey(1001, kChannelAlarmOut, i);
    // Angle brackets, ampersand, quotes and a non-ASCII letter make the name depend on correct
    // escaping when printed and parsed.
    SetText(d.alarmOuts[i].name, "Out <" + std::to_string(i) + "> & \"ü\"");
    d.alarmOuts[i].state = 1;
  }
  tinyxml2::XMLDocument doc;
  tinyxml2::XMLElement* element = doc.NewElement("Device");
  doc.InsertEndChild(element);
  EXPECT_EQ(CDeviceManager::WriteAlarmOutputs(d, element), 3);
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  tinyxml2::XMLDocument back;
  ASSERT_EQ(back.Parse(printer.CStr()), tinyxml2::XML_SUCCESS);
  DeviceInfo read;
  CDeviceManager::ReadAlarmOutputs(back.FirstChildElement("Device"), read);
  EXPECT_EQ(read.alarmOutCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.alarmOuts[i].key, d.alarmOuts[i].key);
    EXPECT_EQ(GetText(read.alarmOuts[i].name), GetText(d.alarmOuts[i].name));
    // The state was 1 before writing and is 0 here: key and name travel through the XML, the state
    // does not.
    EXPECT_EQ(read.alarmOuts[i].state, 0);
  }
}

TEST(AlarmOutputsXmlTest, WriteLeavesCountsOutsideTheTableAlone) {
  for (int count : {0, -1, 65}) {
    SCOPED_TRACE(count);
    DeviceInfo d;
    d.alarmOutCount = count;
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* element = doc.NewElement("Device");
    EXPECT_EQ(CDeviceManager::WriteAlarmOutputs(d, element), 0);
    EXPECT_EQ(element->Attribute("AlarmOutputChnlCnt"), nullptr);
    EXPECT_EQ(element->FirstChildElement(), nullptr);
    // The element was never inserted into the document's tree, so it is released explicitly.
    doc.DeleteNode(element);
  }
}

}  // namespace
}  // namespace tavix
