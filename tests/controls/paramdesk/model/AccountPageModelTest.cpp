// The account page's rules over hand-written entries: tree items, buttons, new ids and
// the checks before an operation is sent.
#include <gtest/gtest.h>

#include <cstring>

#include "controls/paramdesk/model/AccountPageModel.h"

namespace tavix::paramdesk::account {
namespace account_page_model_test {
namespace {

// The entry starts zeroed, and strncpy stops at the width of the field; a name that fills it would
// have no terminator.
GroupEntry Group(uint32_t id, const char* name) {
  GroupEntry g{};
  g.id = id;
  std::strncpy(g.name, name, sizeof g.name);
  return g;
}

// Copies at most the field's width and adds no terminator. Shorter names end in the zeros of the
// empty entry, while "sixteen-bytes-xx" fills all 16 bytes, the case the tree test needs.
UserEntry User(uint32_t id, uint32_t group, const char* name, uint32_t flags = 0) {
  UserEntry u{};
  u.id = id;
  u.groupId = group;
  std::memcpy(u.name, name, std::min(std::strlen(name), sizeof u.name));
  u.userFlags = flags;
  return u;
}

// Group 2 holds three users, but with the third argument false "op" is left out and two remain;
// with true all three are listed.
TEST(AccountPageModel, TheTreeListsEachGroupsUsersAndHidesOpUnlessAsked) {
  const std::vector<GroupEntry> groups = {Group(1, "admin"), Group(2, "user")};
  const std::vector<UserEntry> users = {User(1, 1, "admin"), User(2, 2, "op"), User(3, 2, "guest", 1),
                                        User(4, 2, "sixteen-bytes-xx")};
  const auto items = TreeItems(groups, users, false, "Reuseable");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "admin ");
  ASSERT_EQ(items[1].users.size(), 2u);
  // Flag 1 adds the given word in brackets; the other users get a single trailing space instead.
  EXPECT_EQ(items[1].users[0].text, "guest [Reuseable]");
  EXPECT_EQ(items[1].users[0].id, 3u);
  EXPECT_EQ(items[1].users[1].text, "sixteen-bytes-xx ");  // a full field without its end
  EXPECT_EQ(TreeItems(groups, users, true, "R")[1].users.size(), 3u);
  // The way back from item text to name: it takes off the bracketed word or the trailing space,
  // but keeps a space inside the name.
  EXPECT_EQ(NameOfItem("guest [Reuseable]"), "guest");
  EXPECT_EQ(NameOfItem("my name "), "my name");
}

TEST(AccountPageModel, ButtonsFollowTheRightTheSelectionAndTheDeviceType) {
  Facts f;
  f.accountRight = true;
  f.groupCount = 2;
  f.userCount = 3;
  f.loginName = "admin";
  // The list named on is complete: a button not in it must be off.
  struct Case {
    const char* what;
    Selected kind;
    std::string name;
    bool hasUsers;
    uint8_t type;
    bool right;
    std::vector<Button> on;
    std::string hint;
  };
  // The guest rows show what the device type does: with type 16 the same selection loses
  // kModifyUser, kAddGroup and kModifyGroup. Without the account right, changing one's own
  // password is all that is left.
  const Case cases[] = {
      {"other user", Selected::User, "guest", false, 5, true,
       {kAddUser, kModifyUser, kDeleteUser, kModifyPassword, kAddGroup, kModifyGroup}, ""},
      {"reserved", Selected::User, "default", false, 5, true, {kAddUser, kAddGroup, kModifyGroup}, "Can't edit reserved user!"},
      {"oneself", Selected::User, "admin", false, 5, true, {kAddUser, kModifyPassword, kAddGroup, kModifyGroup},
       "Can't edit yourself except the password!"},
      {"group in use", Selected::Group, "", true, 5, true, {kAddUser, kAddGroup, kModifyGroup},
       "Can't delete the group which isn't empty!"},
      {"empty group", Selected::Group, "", false, 5, true, {kAddUser, kAddGroup, kModifyGroup, kDeleteGroup}, ""},
      {"type 16", Selected::User, "guest", false, 16, true, {kAddUser, kDeleteUser, kModifyPassword}, ""},
      {"no right, oneself", Selected::User, "admin", false, 5, false, {kModifyPassword}, ""},
      {"no right", Selected::Group, "", false, 5, false, {}, "Please sure yourself have rights to operate this function!"},
  };
  for (const Case& c : cases) {
    // A copy for each case, because f is used again after the loop with its own type and right.
    Facts facts = f;
    facts.deviceType = c.type;
    facts.accountRight = c.right;
    const Buttons b = Selection(facts, c.kind, c.name, c.hasUsers);
    for (int i = 0; i < kButtons; ++i) {
      // Each button is checked both ways, so one that is wrongly on fails just like one that is
      // wrongly off.
      const bool wanted = std::find(c.on.begin(), c.on.end(), static_cast<Button>(i)) != c.on.end();
      EXPECT_EQ(b.on[i], wanted) << c.what << " button " << i;
    }
    EXPECT_EQ(b.hint, c.hint) << c.what;
  }
  // A full group list blocks adding groups alone; with 3 users, adding a user stays possible.
  f.groupCount = kMaxGroups;
  EXPECT_FALSE(FreshTree(f).on[kAddGroup]);
  EXPECT_TRUE(FreshTree(f).on[kAddUser]);
}

// The highest id counts, not the last in the list: groups 5 and 2 give 6. An empty list starts at
// 1.
TEST(AccountPageModel, ANewIdIsOneAboveTheHighestInUse) {
  // Users 1 and 3 after user 2 was deleted: the count plus one (3) would collide.
  EXPECT_EQ(NextUserId({User(1, 1, "a"), User(3, 1, "c")}), 4u);
  EXPECT_EQ(NextUserId({}), 1u);
  EXPECT_EQ(NextGroupId({Group(5, "x"), Group(2, "y")}), 6u);
}

// The first failing check gives the message, and an empty text means the operation may be sent.
// The first CheckUser call has unequal passwords, an empty name and no rights, and the passwords
// win. The first CheckGroup call breaks all four group rules, and the empty name wins.
TEST(AccountPageModel, ChecksComeInTheirOrder) {
  EXPECT_EQ(CheckUser("", true, "a", "b", false, 0), "Password is not matched!");
  EXPECT_EQ(CheckUser("a&b", true, "", "", false, 1), "Operation failed!Invalid character in username!");
  EXPECT_EQ(CheckUser("", true, "", "", false, 1), "The username is requisite!");
  EXPECT_EQ(CheckUser("x", true, "", "", true, 1), "User name exists!");
  EXPECT_EQ(CheckUser("x", true, "", "", false, 0), "Can't create a user without any rights!");
  EXPECT_EQ(CheckUser("x", true, "p", "p", false, 1), "");
  EXPECT_EQ(CheckGroup("", "&", true, 0), "The group name is requisite!");
  EXPECT_EQ(CheckGroup("g", "m&", false, 1), "Operation failed!Invalid character in memo!");
  EXPECT_EQ(CheckGroup("g", "", true, 1), "Group name exists!");
  EXPECT_EQ(CheckGroup("g", "", false, 0), "Can't create a group without any rights!");
}

// AfterClick gets the states as they are once the clicked box has changed, and returns the states
// of all rights with the dependent boxes adjusted.
TEST(AccountPageModel, AggregateRightsKeepTheirChannelRightsInStep) {
  // Monitor, two of its channel rights, a right that only looks like one, Replay and one
  // of its channel rights.
  const auto rights = [](std::vector<bool> s) {
    // Needs six values, in this order. Monitorxyz shares the prefix but not the underscore form of
    // a channel right, so clicks on Monitor must leave it alone.
    return std::vector<Right>{{"Monitor", "", s[0]},      {"Monitor_01", "Monitor_1", s[1]}, {"Monitor_02", "Monitor_2", s[2]},
                              {"Monitorxyz", "other", s[3]}, {"Replay", "", s[4]},           {"Replay_01", "Replay_1", s[5]}};
  };
  using B = std::vector<bool>;
  struct Case {
    const char* what;
    B before;  // after the click
    size_t clicked;
    bool addUser;
    B after;
  };
  // The direction depends on addUser. Checking a channel while adding a user clears Monitor:
  // {1,1,1,...} with index 2 clicked gives {0,1,1,...}. Unchecking a channel otherwise clears its
  // own aggregate: index 5 clears Replay at index 4 and leaves Monitor set.
  const Case cases[] = {
      {"checking Monitor checks its channels", {1, 0, 0, 0, 0, 0}, 0, true, {1, 1, 1, 0, 0, 0}},
      {"unchecking Monitor unchecks them", {0, 1, 1, 1, 1, 1}, 0, false, {0, 0, 0, 1, 1, 1}},
      {"a channel unchecked unchecks Monitor", {1, 0, 1, 0, 1, 1}, 1, false, {0, 0, 1, 0, 1, 1}},
      {"a channel checked leaves Monitor", {0, 1, 0, 0, 0, 0}, 1, false, {0, 1, 0, 0, 0, 0}},
      {"adding: a channel checked unchecks Monitor", {1, 1, 1, 0, 0, 0}, 2, true, {0, 1, 1, 0, 0, 0}},
      {"Replay's channel leaves Monitor", {1, 1, 1, 0, 1, 0}, 5, false, {1, 1, 1, 0, 0, 0}},
      {"an ordinary right changes nothing", {1, 1, 1, 0, 0, 0}, 3, true, {1, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(AfterClick(rights(c.before), c.clicked, c.addUser), c.after) << c.what;
}

}  // namespace
}  // namespace account_page_model_test
}  // namespace tavix::paramdesk::account
