/*
 * Builds the account tree's texts from the device's records, works out which buttons a selection
 * leaves usable, and checks input before a save. No state is kept between calls: each result
 * depends on the arguments alone. TreeItems writes item texts that NameOfItem takes apart, so the
 * two must change together. The checks and hints give English texts for the caller to translate,
 * an empty one meaning there is nothing to say.
 */
#include "controls/paramdesk/model/AccountPageModel.h"

#include <algorithm>

#include "controls/paramdesk/model/PageText.h"

namespace tavix::paramdesk::account {

std::string FieldText(const char* field, size_t width) {
  return pagetext::Utf8FieldToText(reinterpret_cast<const uint8_t*>(field), width);
}

// Cuts at the last space, not the first, so a name may itself hold spaces: "night shift " gives
// "night shift". A text without a space is returned whole.
std::string NameOfItem(const std::string& itemText) {
  const size_t space = itemText.rfind(' ');
  return space == std::string::npos ? itemText : itemText.substr(0, space);
}

std::vector<Item> TreeItems(const std::vector<GroupEntry>& groups, const std::vector<UserEntry>& users, bool showOp,
                            const std::string& reusableMark) {
  std::vector<Item> items;
  for (const GroupEntry& g : groups) {
    // The space is added even though a group has no mark; without it NameOfItem would cut a group
    // name at a space of its own.
    Item group{FieldText(g.name, sizeof g.name) + " ", g.id, {}};
    for (const UserEntry& u : users) {
      // Users are matched by group id, so one whose groupId fits no group does not appear in the
      // tree.
      if (u.groupId != g.id) continue;
      const std::string name = FieldText(u.name, sizeof u.name);
      if (name == "op" && !showOp) continue;
      std::string text = name + " ";
      if (u.userFlags & 1u) text += "[" + reusableMark + "]";
      group.users.push_back({text, u.id, {}});
    }
    items.push_back(std::move(group));
  }
  return items;
}

namespace {

// Must run after the other rules, since it only switches buttons off. Adding and deleting users
// and changing passwords stay as they were decided.
void NoGroupChanges(const Facts& facts, Buttons& b) {
  if (facts.deviceType != kTypeNoGroups) return;
  for (Button off : {kModifyUser, kAddGroup, kModifyGroup, kDeleteGroup}) b.on[off] = false;
}

}  // namespace

Buttons FreshTree(const Facts& facts) {
  Buttons b;
  if (facts.accountRight) {
    b.on[kAddUser] = true;
    b.on[kAddGroup] = facts.groupCount < kMaxGroups;
  }
  NoGroupChanges(facts, b);
  return b;
}

// Without the account right, the operator can change only their own password. With it, the count
// limits are applied first, then the rules of the selected item; a hint explains a refused action.
Buttons Selection(const Facts& facts, Selected kind, const std::string& userName, bool groupHasUsers) {
  Buttons b;
  if (!facts.accountRight) {
    if (kind == Selected::User && userName == facts.loginName) {
      b.on[kModifyPassword] = true;
    } else {
      b.hint = "Please sure yourself have rights to operate this function!";
    }
    return b;
  }
  b.on[kAddUser] = facts.userCount < kMaxUsers;
  b.on[kAddGroup] = facts.groupCount < kMaxGroups;
  if (kind == Selected::User) {
    if ((userName != "default" && userName != facts.loginName) || facts.deleteMyself) {
      b.on[kModifyUser] = b.on[kDeleteUser] = b.on[kModifyPassword] = true;
    } else if (userName == "default") {
      b.hint = "Can't edit reserved user!";
    } else {
      b.on[kModifyPassword] = true;
      b.hint = "Can't edit yourself except the password!";
    }
  } else if (groupHasUsers) {
    b.hint = "Can't delete the group which isn't empty!";
  } else {
    b.on[kDeleteGroup] = true;
  }
  b.on[kModifyGroup] = true;
  // Clears buttons set above, including kModifyGroup, but leaves the hint as chosen.
  NoGroupChanges(facts, b);
  return b;
}

// Gaps are not filled: ids 1, 2 and 7 give 8. An empty list gives 1.
uint32_t NextUserId(const std::vector<UserEntry>& users) {
  uint32_t highest = 0;
  for (const UserEntry& u : users) highest = std::max(highest, u.id);
  return highest + 1;
}

uint32_t NextGroupId(const std::vector<GroupEntry>& groups) {
  uint32_t highest = 0;
  for (const GroupEntry& g : groups) highest = std::max(highest, g.id);
  return highest + 1;
}

// The first failing check decides the text, so differing passwords are reported even when the name
// is empty too.
std::string CheckUser(const std::string& name, bool checkPassword, const std::string& password,
                      const std::string& confirm, bool nameTaken, size_t rightCount) {
  if (checkPassword && password != confirm) return "Password is not matched!";
  if (name.find('&') != std::string::npos) return "Operation failed!Invalid character in username!";
  if (name.empty()) return "The username is requisite!";
  if (nameTaken) return "User name exists!";
  if (rightCount == 0) return "Can't create a user without any rights!";
  return "";
}

std::string CheckGroup(const std::string& name, const std::string& memo, bool nameTaken, size_t rightCount) {
  if (name.empty()) return "The group name is requisite!";
  if (name.find('&') != std::string::npos) return "Operation failed!Invalid character in group name!";
  if (nameTaken) return "Group name exists!";
  if (memo.find('&') != std::string::npos) return "Operation failed!Invalid character in memo!";
  if (rightCount == 0) return "Can't create a group without any rights!";
  return "";
}

namespace {

bool IsAggregate(const std::string& name) { return name == "Monitor" || name == "Replay"; }

// The length test keeps the aggregate itself out: for "Monitor" (7 characters) a right needs a 10
// character name, such as "Monitor_01", and a memo containing "Monitor_".
bool BelongsTo(const Right& right, const std::string& aggregate) {
  return right.name.size() == aggregate.size() + 3 && right.memo.find(aggregate + "_") != std::string::npos;
}

}  // namespace

std::vector<bool> AfterClick(const std::vector<Right>& rights, size_t clicked, bool addUser) {
  std::vector<bool> states;
  for (const Right& r : rights) states.push_back(r.checked);
  // The rights already carry the new state of the clicked one, so an index past the end just
  // returns the states as given.
  if (clicked >= rights.size()) return states;
  const Right& c = rights[clicked];
  if (IsAggregate(c.name)) {
    for (size_t i = clicked + 1; i < rights.size(); ++i) {
      if (BelongsTo(rights[i], c.name)) states[i] = c.checked;
    }
    return states;
  }
  // Outside the add user dialog, checking a channel right leaves its aggregate alone; the loop
  // below can only uncheck, so an aggregate is never checked on its channels' behalf.
  if (!addUser && c.checked) return states;
  for (size_t i = 0; i < rights.size(); ++i) {
    if (IsAggregate(rights[i].name) && BelongsTo(c, rights[i].name)) states[i] = false;
  }
  return states;
}

}  // namespace tavix::paramdesk::account
