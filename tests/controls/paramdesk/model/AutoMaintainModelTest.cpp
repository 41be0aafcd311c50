// The auto maintenance fields over hand-written records.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/paramdesk/model/AutoMaintainModel.h"

namespace tavix::paramdesk::maintain {
namespace auto_maintain_model_test {
namespace {

// The day, hour and day count sit at bytes 4 to 6; the other bytes get distinct fillers, so a
// store that touches one fails the byte compare. The copy takes sizeof r bytes, so the record must
// not outgrow these 20.
AutoMaintainRecord Record(uint8_t day, uint8_t hour, uint8_t days) {
  uint8_t bytes[20] = {0xA1, 0xA2, 0xA3, 0xA4, day, hour, days, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3};
  AutoMaintainRecord r;
  std::memcpy(&r, bytes, sizeof r);
  return r;
}

TEST(AutoMaintainModel, RecordsShowAsTheListsOfferThem) {
  struct Case {
    uint8_t day, hour, days;
    Fields shown;
  };
  const Case cases[] = {
      {2, 3, 0, {2, 3, false, 0}},
      {0, 23, 7, {0, 23, true, 7}},
      {1, 0, 45, {1, 0, true, 31}},  // more than 31 days shows 31
      {9, 24, 31, {0, 0, true, 31}},  // outside the lists: the first item
  };
  for (const Case& c : cases) EXPECT_EQ(Show(Record(c.day, c.hour, c.days)), c.shown) << int(c.day);
}

TEST(AutoMaintainModel, AStoreWritesTheThreeBytesAndKeepsTheRest) {
  const AutoMaintainRecord before = Record(0, 0, 45);
  struct Case {
    Fields fields;
    uint8_t day, hour, days;
  };
  // Switched off, the days byte becomes 0 although 9 was entered. Switched on, 45 is cut to 31 and
  // 0 is raised to 1, because a stored 0 would read back as off.
  const Case cases[] = {
      {{2, 3, false, 9}, 2, 3, 0},
      {{1, 0, true, 45}, 1, 0, 31},
      {{0, 5, true, 0}, 0, 5, 1},
  };
  for (const Case& c : cases) {
    AutoMaintainRecord r = before;
    Store(c.fields, r);
    AutoMaintainRecord expected = Record(c.day, c.hour, c.days);
    EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0) << c.fields.day << " " << c.fields.days;
  }
}

}  // namespace
}  // namespace auto_maintain_model_test
}  // namespace tavix::paramdesk::maintain
