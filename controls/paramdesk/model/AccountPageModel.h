#pragma once
// The account page and its dialogs without a window: the tree's items, which buttons the
// operator may use, new ids, and the checks of a user or group before it is sent.
// Qt-free.
#include <cstdint>
#include <string>
#include <vector>

#include "controls/paramdesk/model/AccountRecords.h"

namespace tavix::paramdesk::account {

inline constexpr int kMaxGroups = 20;
inline constexpr int kMaxUsers = 200;
inline constexpr uint8_t kTypeNoGroups = 16;  // a device type whose groups and user rights stay

// A fixed name field as text (to its NUL, valid UTF-8 only).
std::string FieldText(const char* field, size_t width);
// The user or group name of a tree item's text: up to its last space.
std::string NameOfItem(const std::string& itemText);

struct Item {
  std::string text;
  uint32_t id = 0;
  std::vector<Item> users;  // groups only
};
// Groups in record order with their users; "op" only when showOp.
std::vector<Item> TreeItems(const std::vector<GroupEntry>& groups, const std::vector<UserEntry>& users, bool showOp,
                            const std::string& reusableMark);

enum Button { kAddUser, kModifyUser, kDeleteUser, kModifyPassword, kAddGroup, kModifyGroup, kDeleteGroup, kButtons };
struct Buttons {
  bool on[kButtons] = {};
  std::string hint;  // a text to translate, or empty
};

struct Facts {
  bool accountRight = false;
  int groupCount = 0;
  int userCount = 0;
  uint8_t deviceType = 255;
  std::string loginName;
  bool deleteMyself = false;  // the host's "FUNC_User_Del_Myself"
};
Buttons FreshTree(const Facts& facts);
enum class Selected { User, Group };
// userName: the selected user's name (users only); groupHasUsers: groups only.
Buttons Selection(const Facts& facts, Selected kind, const std::string& userName, bool groupHasUsers);

// One above the highest id in use (so a deletion never makes an id collide).
uint32_t NextUserId(const std::vector<UserEntry>& users);
uint32_t NextGroupId(const std::vector<GroupEntry>& groups);

// The checks of a new or changed user, in the dialogs' order; empty when it may be sent.
// password and confirm are compared only when checkPassword.
std::string CheckUser(const std::string& name, bool checkPassword, const std::string& password,
                      const std::string& confirm, bool nameTaken, size_t rightCount);
std::string CheckGroup(const std::string& name, const std::string& memo, bool nameTaken, size_t rightCount);

// Rights "Monitor" and "Replay" are aggregates of the per-channel rights that follow them
// (a name 3 characters longer whose memo holds the aggregate's name and "_"). After the
// operator set right `clicked` to `checked`, the states of all rights. addUser: the add
// user dialog's rule (an aggregate sets its channel rights either way; a channel right
// unchecks its aggregate either way); else a channel right changes its aggregate only when
// it becomes unchecked.
struct Right {
  std::string name;
  std::string memo;
  bool checked = false;
};
std::vector<bool> AfterClick(const std::vector<Right>& rights, size_t clicked, bool addUser);

}  // namespace tavix::paramdesk::account
