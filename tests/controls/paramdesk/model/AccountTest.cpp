/*
 * Runs the account store against a hand-built account record, with a fake host in place of a
 * device. The fixture builds the record's bytes and puts them into the host under 500, and the
 * store reads them through the manager. A test that edits the record in place has to call
 * DropAll() on the manager before it asks the store again. The cases cover rights, counts and
 * lookups, oversized values, the login name and the shared instance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "tests/controls/paramdesk/model/FakeParamHost.h"

namespace tavix::paramdesk {
namespace account_test {
namespace {

using test::FakeParamHost;

// Rights 1 Account, 2 GeneralConfig, 3 Monitor; groups "admin" (1, rights 1..3), "user"
// (2, right 2) and "empty" (3); users "admin" (group 1, rights 1..3) and "guest" (group 2,
// right 3 only: the group's right 2 is not the user's).
template <typename Entry>
void Grant(Entry& entry, std::initializer_list<uint32_t> ids) {
  // Sets the count and fills the ids from the front, leaving later slots as they were. The list
  // has to fit the entry's id array; nothing checks it here.
  entry.rightCount = static_cast<uint32_t>(ids.size());
  std::copy(ids.begin(), ids.end(), entry.rightIds);
}

// Returns the record as raw bytes, the form in which the host holds it. It is built on the heap
// because room for 200 users with 100 right ids each is a lot for the stack, and zeroed so that
// unused entries are empty.
std::vector<uint8_t> AccountFixture() {
  auto record = std::make_unique<AccountRecord>();
  std::memset(record.get(), 0, sizeof(AccountRecord));
  const char* rights[] = {"Account", "GeneralConfig", "Monitor"};
  record->rightCount = 3;
  for (uint32_t i = 0; i < 3; ++i) {
    record->rights[i].id = i + 1;
    std::strcpy(record->rights[i].name, rights[i]);
  }
  record->groupCount = 3;
  const char* groups[] = {"admin", "user", "empty"};
  for (uint32_t i = 0; i < 3; ++i) {
    record->groups[i].id = i + 1;
    std::strcpy(record->groups[i].name, groups[i]);
  }
  Grant(record->groups[0], {1, 2, 3});
  Grant(record->groups[1], {2});
  record->userCount = 2;
  UserEntry& admin = record->users[0];
  admin.id = 10;
  admin.groupId = 1;
  std::strcpy(admin.name, "admin");
  Grant(admin, {1, 2, 3});
  UserEntry& guest = record->users[1];
  guest.id = 11;
  guest.groupId = 2;
  std::strcpy(guest.name, "guest");
  // Both ids are written and the count is then cut to 1, which leaves id 2 in the second slot. The
  // test with oversized counts relies on it being there.
  Grant(guest, {3, 2});
  guest.rightCount = 1;  // right 2 lies behind its count: not held
  record->maxNameLength = 15;
  record->maxPasswordLength = 12;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record.get());
  return std::vector<uint8_t>(bytes, bytes + sizeof(AccountRecord));
}

struct AccountTest : ::testing::Test {
  FakeParamHost host;
  CCfgManager manager;
  // Declared after manager, because it is built with a pointer to it and members are destroyed in
  // reverse order.
  CAccountStore store{&manager};

  void SetUp() override {
    manager.SetControl(&host);
    test::PutBaseRecords(host, 16, 8);
    host.records[500] = AccountFixture();
  }
  // A view into the host's own bytes, so edits change what the host hands out next, not what the
  // manager has read already.
  AccountRecord& Record() { return *reinterpret_cast<AccountRecord*>(host.records[500].data()); }
};

// Names are compared exactly: a capital letter or a stray byte at the end makes another, unknown
// user, who has no listed right.
TEST_F(AccountTest, RightsFollowTheLoginUsersOwnList) {
  struct Row {
    const char* login;
    const char* right;
    bool granted;
  };
  const Row rows[] = {
      {"", "GeneralConfig", false},     // no login name: no listed right
      {"", "Unlisted", true},           // rights the device does not list are not restricted
      {"admin", "GeneralConfig", true}, {"admin", "Account", true},
      {"guest", "GeneralConfig", false},  // the group holds it, the user does not
      {"guest", "Monitor", true},       {"nobody", "Monitor", false}, {"nobody", "Unlisted", true},
      {"Admin", "Account", false},      {"admin\xC3", "Account", false},
  };
  for (const Row& row : rows) {
    store.SetLoginName(row.login);
    EXPECT_EQ(store.HasRight(row.right), row.granted) << row.login << " " << row.right;
  }
  // A device without rights restricts nothing; an unreadable record grants nothing.
  Record().rightCount = 0;
  manager.DropAll();
  store.SetLoginName("guest");
  EXPECT_TRUE(store.HasRight("GeneralConfig"));
  host.failGets = {500};
  manager.DropAll();
  // "Unlisted" was granted above while the record could be read, so the refusal here comes from
  // the failed read.
  EXPECT_FALSE(store.HasRight("Unlisted"));
  EXPECT_EQ(store.GetUserCount(), 0);
  int name = 0;
  int password = 0;
  store.GetLengthLimits(name, password);
  // Without a record both limits fall back to 6.
  EXPECT_EQ(name, 6);
  EXPECT_EQ(password, 6);
}

TEST_F(AccountTest, CountsAndLookupsStayInsideTheRecord) {
  EXPECT_EQ(store.GetRightCount(), 3);
  EXPECT_EQ(store.GetGroupCount(), 3);
  EXPECT_EQ(store.GetUserCount(), 2);
  EXPECT_EQ(store.GetEmptyGroupNames(), std::vector<std::string>{"empty"});
  EXPECT_EQ(store.CountUsersInGroup(1), 1);
  UserEntry user{};
  // 0x01000001 cut to 24 bits is index 1, the second user.
  ASSERT_TRUE(store.GetUser(0x01000001, user));  // only the low 24 bits count
  EXPECT_STREQ(user.name, "guest");
  // GetUser takes an index, so 2 is the first one past the two users; FindUserById takes ids, here
  // 10 and 11.
  EXPECT_FALSE(store.GetUser(2, user));
  GroupEntry group{};
  ASSERT_TRUE(store.FindGroupById(3, group));
  EXPECT_STREQ(group.name, "empty");
  EXPECT_FALSE(store.FindUserById(12, user));
  int name = 0;
  int password = 0;
  store.GetLengthLimits(name, password);
  EXPECT_EQ(name, 15);
  EXPECT_EQ(password, 12);

  // Counts beyond the record's widths and names without a terminator.
  Record().rightCount = 5000;
  Record().groupCount = 21;
  Record().userCount = 0xFFFFFFFF;
  // Fills the whole name field, leaving no terminator; the name must then be read as exactly 16
  // characters.
  std::memset(Record().users[1].name, 'g', 16);
  Record().users[1].rightCount = 1000;
  manager.DropAll();
  // Each count is cut to the record's room: 5000 to 100, 21 to 20 and 0xFFFFFFFF to 200.
  EXPECT_EQ(store.GetRightCount(), 100);
  EXPECT_EQ(store.GetGroupCount(), 20);
  EXPECT_EQ(store.GetUserCount(), 200);
  RightEntry right{};
  EXPECT_FALSE(store.GetRight(100, right));
  store.SetLoginName(std::string(16, 'g'));
  EXPECT_TRUE(store.HasRight("Monitor"));
  EXPECT_TRUE(store.HasRight("GeneralConfig"));  // within the 100 ids the entry can hold
}

// Each character takes two bytes in UTF-8, so 300 of them are 600 bytes, and the 255 kept are 510.
// The limit counts characters, not bytes.
TEST_F(AccountTest, LoginNameKeepsItsFirst255Characters) {
  std::string name;
  for (int i = 0; i < 300; ++i) name += "\xC3\xA9";
  store.SetLoginName(name);
  EXPECT_EQ(store.LoginName(), name.substr(0, 510));
}

// Two Acquire calls need two Release calls. The login name survives the first release; after the
// second the instance is gone and both pointers are dead.
TEST(AccountSharedTest, TheStoreIsSharedByReferenceCount) {
  CAccountStore* first = CAccountStore::Acquire();
  first->SetLoginName("admin");
  CAccountStore* second = CAccountStore::Acquire();
  EXPECT_EQ(first, second);
  CAccountStore::Release();
  ASSERT_EQ(CAccountStore::GetInstance(), second);
  EXPECT_EQ(second->LoginName(), "admin");
  CAccountStore::Release();
  EXPECT_EQ(CAccountStore::GetInstance(), nullptr);
}

}  // namespace
}  // namespace account_test
}  // namespace tavix::paramdesk
