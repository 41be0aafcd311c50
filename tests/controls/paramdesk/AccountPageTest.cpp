// The account page and its dialogs against devsim: a user added reaches the device's
// record and the tree, a user added after a deletion gets an id not in use, a wrong old
// password is reported once (by the host), a full group list and a group in use are
// refused with their texts.
#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>

#include "controls/paramdesk/model/CAccountStore.h"
#include "controls/paramdesk/model/CCfgManager.h"
#include "controls/paramdesk/pages/CAccountPage.h"
#include "controls/paramdesk/pages/CAddUserDlg.h"
#include "controls/paramdesk/pages/CGroupDlg.h"
#include "controls/paramdesk/pages/CModifyPasswordDlg.h"
#include "controls/paramdesk/pages/CModifyUserDlg.h"
#include "platform/MessageBox.h"
#include "sdk/devproto/ByteOrder.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/HostRecords.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/ConfigPageHost.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::paramdesk::test {
namespace account_page_test {
namespace {

namespace host = devproto::host;

// The host's save callback with each call's command, channel and size noted.
struct SaveCall {
  int32_t command, channel, size;
  // Field-by-field equality lets a test compare the whole list of noted calls with an expected one
  // in a single check.
  bool operator==(const SaveCall&) const = default;
};
// NotedSave appends under this lock, and the test body takes it to clear or copy the list. Both
// sit at namespace level because the callback is registered as a plain function pointer and cannot
// carry a capture.
std::mutex g_savesLock;
// The list outlives a single test, so a test that checks it must clear it first.
std::vector<SaveCall> g_saves;

// Notes the call and then hands the same arguments to the fixture host's callback, so the save
// still takes place and the caller gets the host's own result.
int32_t NotedSave(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t extra1,
                  intptr_t extra2) {
  {
    // The inner block releases the lock before the call is forwarded. The mutex is not recursive,
    // so holding it during the host's callback would hang if that callback led to another save.
    std::lock_guard<std::mutex> hold(g_savesLock);
    g_saves.push_back({command, channel, size});
  }
  return tavix::test::ConfigPageHost::SaveCallback()(command, channel, buffer, size, user, extra1, extra2);
}

// Returns a copy taken under the lock, so the caller can compare it without holding anything.
std::vector<SaveCall> Saves() {
  std::lock_guard<std::mutex> hold(g_savesLock);
  return g_saves;
}

// Each test gets a fresh device, control and account page. Dialogs are answered by drivers queued
// in advance, and results are read from three places: the device's account record, the page's
// tree, and the texts shown as device notices or message boxes.
class AccountPageTest : public DeviceControlTest {
 protected:
  // The order matters: the notice hook needs a started device, and the page needs the control.
  void SetUp() override {
    StartDevice(GuestProfile());
    // A fatal assertion inside a helper only leaves that helper, so SetUp has to stop by itself
    // before it uses a device or control that was not made.
    if (HasFatalFailure()) return;
    // Set before the control exists, so notices raised while the page opens are kept too. Only the
    // text is stored; the first argument is dropped.
    device_->table().SetNotice([this](const std::string&, const std::string& text) {
      std::lock_guard<std::mutex> hold(noticeLock_);
      notices_.push_back(text);
    });
    MakeControl();
    if (HasFatalFailure()) return;
    page_ = OpenPage<CAccountPage>(*ctrl_, "ACCOUNT.", 36);
    ASSERT_NE(page_, nullptr);
    // Forgets the modal calls made while the page was opening, so Boxes() starts empty in the test
    // body.
    modal_.ClearCalls();
  }
  // Reads the record from the device itself, not from the page's copy. A missing record comes back
  // as an empty vector, and the callers index straight into the result, so they rely on the device
  // holding one.
  std::vector<uint8_t> Accounts() {
    return device_->device().config().Get(host::kAccounts, devproto::kDeviceWide).value_or(std::vector<uint8_t>{});
  }
  // The id of the device's user of that name.
  std::optional<uint32_t> DeviceUserId(const std::string& name) {
    // The local copy keeps the entry pointers below valid for the whole walk.
    const std::vector<uint8_t> record = Accounts();
    const uint32_t n = devproto::ReadU32(&record[host::kUserCountAt]);
    // The walk ends at the stored count or at 200 entries, whichever comes first, so a wild count
    // cannot make it run on.
    for (uint32_t i = 0; i < n && i < 200; ++i) {
      const uint8_t* user = &record[host::kUsersAt + i * host::kUserEntrySize];
      // The id is the first 32-bit value of an entry; the name is read up to its terminating zero.
      if (std::string(reinterpret_cast<const char*>(user + host::kUserNameAt)) == name) return devproto::ReadU32(user);
    }
    return std::nullopt;
  }
  // Matches the whole text at any depth of the tree. The texts there end in a space, so callers
  // pass "guest " and not "guest". Null means either no match or more than one, so a duplicated
  // item fails the test as well.
  QTreeWidgetItem* Find(const std::string& text) {
    const auto found = page_->Tree()->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.size() == 1 ? found[0] : nullptr;
  }
  // Adds a user through the dialog; the dialog's result.
  int AddUser(const std::string& name, int group) {
    // Stays -1 if the driver never runs or meets another dialog, which no caller accepts as a
    // result.
    int result = -1;
    // The driver must be queued before the button is pressed, because the dialog opens and closes
    // inside OnButton. That also keeps the captured locals alive while it runs.
    modal_.QueueDialogDriver([&](QDialog* dialog) {
      auto* add = dynamic_cast<CAddUserDlg*>(dialog);
      if (!add) return 0;
      // Refused characters never reach the field.
      add->Item<QLineEdit>(CAddUserDlg::kName)->setText(QString::fromStdString(name + "/&@"));
      // For "clerk" the typed text is "clerk/&@" and the field must read "clerk".
      EXPECT_EQ(add->GetItemText(CAddUserDlg::kName), name);
      add->Item<QLineEdit>(CAddUserDlg::kPassword)->setText("pw12");
      add->Item<QLineEdit>(CAddUserDlg::kConfirm)->setText("pw12");
      add->SetCurSel(CAddUserDlg::kGroup, group);
      // The handler for a changed group is called directly, so the step does not depend on a
      // signal from the combo box.
      add->OnGroupChange();
      if (name == "clerk") Picture(add, "account-add-user");
      modal_.QueueDialogDriver([](QDialog*) { return 0; });  // the save's progress strip
      add->OnSave();
      result = add->result();
      return add->result();
    });
    // Runs the queued driver to its end, so result is final when this returns.
    page_->OnButton(CAccountPage::kAddUser);
    return result;
  }
  // Grows the dialog to its size hint but never shrinks it: a hint of 300 x 200 on a dialog of 250
  // x 260 gives 300 x 260.
  static void Picture(QDialog* dialog, const std::string& name) {
    dialog->resize(dialog->sizeHint().expandedTo(dialog->size()));
    tavix::test::SavePicture(dialog, "paramdesk", name);
  }
  // Texts of the message boxes since the last ClearCalls, oldest first.
  std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    for (const auto& call : modal_.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }

  CAccountPage* page_ = nullptr;
  // Guards notices_ while the device's notice hook appends to it.
  std::mutex noticeLock_;
  std::vector<std::string> notices_;
};

// Follows one new user from the dialog through the save callback to the device's record and back
// into the tree.
TEST_F(AccountPageTest, AnAddedUserReachesTheDeviceAndTheTree) {
  ASSERT_NE(Find("guest "), nullptr);
  {
    std::lock_guard<std::mutex> hold(g_savesLock);
    g_saves.clear();
  }
  // Registered only now, so the list holds just the saves that AddUser causes. The record carries
  // the device's user value, which NotedSave passes on to the host's callback.
  ctrl_->RegisterSaveParmBackcall(ParmCallbackRecord{&NotedSave, device_->user()});
  EXPECT_EQ(AddUser("clerk", 1), QDialog::Accepted);
  EXPECT_TRUE(Boxes().empty());
  // One save of the account record: the new user's entry, operation "add user" (3).
  EXPECT_EQ(Saves(), (std::vector<SaveCall>{{static_cast<int32_t>(host::kAccounts), 0x10003, 512}}));
  // The admin has id 1 and the guest id 2, so the first user added gets 3.
  EXPECT_EQ(DeviceUserId("clerk"), 3u);
  QTreeWidgetItem* item = Find("clerk ");
  ASSERT_NE(item, nullptr);
  // Group index 1 in the dialog is the "user" group, so the new item must hang under it.
  EXPECT_EQ(item->parent()->text(0).toStdString(), "user ");
  page_->Tree()->setCurrentItem(item);
  EXPECT_TRUE(page_->GetDlgItem(CAccountPage::kDeleteUser)->isEnabled());
  Save(page_, "account-page");
}

// After the guest is deleted two users remain, with ids 1 and 3. An id taken from the count, 2 +
// 1, would clash with clerk's; the expected id is 4.
TEST_F(AccountPageTest, AUserAddedAfterADeletionGetsAnIdNotInUse) {
  ASSERT_EQ(AddUser("clerk", 1), QDialog::Accepted);  // ids 1 admin, 2 guest, 3 clerk
  page_->Tree()->setCurrentItem(Find("guest "));
  // The deletion asks for confirmation and then shows a progress dialog. Both answers have to be
  // waiting before the button is pressed.
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  modal_.QueueDialogDriver([](QDialog*) { return 0; });
  page_->OnButton(CAccountPage::kDeleteUser);
  // Fatal, because the id check further down means nothing if the guest is still there.
  ASSERT_FALSE(DeviceUserId("guest"));
  EXPECT_EQ(Find("guest "), nullptr);
  ASSERT_EQ(AddUser("second", 1), QDialog::Accepted);
  EXPECT_EQ(DeviceUserId("second"), 4u);
  EXPECT_EQ(DeviceUserId("clerk"), 3u);
}

TEST_F(AccountPageTest, AWrongOldPasswordIsReportedOnceByTheHost) {
  page_->Tree()->setCurrentItem(Find("guest "));
  // Tells a dialog that was really driven from a driver that was never called or met another type.
  bool shown = false;
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* pw = dynamic_cast<CModifyPasswordDlg*>(dialog);
    if (!pw) return 0;
    shown = true;
    // The dialog shows the bare name, without the trailing space of the tree's text.
    EXPECT_EQ(pw->GetItemText(CModifyPasswordDlg::kName), "guest");
    pw->Item<QLineEdit>(CModifyPasswordDlg::kOld)->setText("wrong");
    pw->Item<QLineEdit>(CModifyPasswordDlg::kPassword)->setText("new1");
    pw->Item<QLineEdit>(CModifyPasswordDlg::kConfirm)->setText("new1");
    Picture(pw, "account-modify-password");
    modal_.QueueDialogDriver([](QDialog*) { return 0; });
    pw->OnSave();
    return pw->result();
  });
  page_->OnButton(CAccountPage::kModifyPassword);
  EXPECT_TRUE(shown);
  // Exactly one notice and, below, no message box: the page must not repeat what the host has
  // already reported.
  EXPECT_EQ(notices_, std::vector<std::string>{"Old Password is wrong."});
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AccountPageTest, AFullGroupListAndAGroupInUseAreRefusedWithTheirTexts) {
  // The user group still has the guest: the page offers no deletion, and the device
  // refuses one.
  page_->Tree()->setCurrentItem(Find("user "));
  EXPECT_FALSE(page_->GetDlgItem(CAccountPage::kDeleteGroup)->isEnabled());
  EXPECT_EQ(page_->GetItemText(CAccountPage::kHint), "Can't delete the group which isn't empty!");
  // OnButton is called directly, so the disabled state does not stop the request. It runs through
  // the confirmation and the save, and the refusal has to come back from there.
  modal_.QueueMessageBoxAnswer(platform::IDOK);
  modal_.QueueDialogDriver([](QDialog*) { return 0; });
  page_->OnButton(CAccountPage::kDeleteGroup);
  // The confirmation is a message box too, so the refusal is looked for in the last one.
  EXPECT_EQ(Boxes().back(), "Delete unsuccessful,it may be reserved group!");

  // 18 more groups make 20: the device refuses the 21st.
  std::vector<uint8_t> record = Accounts();
  const uint32_t groups = devproto::ReadU32(&record[host::kGroupCountAt]);
  // Starting from two groups, the loop fills indexes 2 to 19, giving ids 3 to 20 and names "g3" to
  // "g20".
  for (uint32_t g = groups; g < 20; ++g) {
    uint8_t* entry = &record[host::kGroupsAt + g * host::kGroupEntrySize];
    // The second group's entry serves as a template, so the fields not set below hold plausible
    // values. The vector is not resized, which keeps both pointers valid.
    std::memcpy(entry, &record[host::kGroupsAt + host::kGroupEntrySize], host::kGroupEntrySize);
    devproto::WriteU32(entry, g + 1);
    std::snprintf(reinterpret_cast<char*>(entry + host::kGroupNameAt), host::kEntryNameBytes, "g%u", g + 1);
  }
  devproto::WriteU32(&record[host::kGroupCountAt], 20);
  // Written straight into the device behind the page's back, so the page must be refreshed before
  // it can know of the new groups.
  device_->device().config().Put(host::kAccounts, devproto::kDeviceWide, record);
  page_->OnButton(CAccountPage::kRefresh);
  EXPECT_FALSE(page_->GetDlgItem(CAccountPage::kAddGroup)->isEnabled());
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* group = dynamic_cast<CGroupDlg*>(dialog);
    if (!group) return 0;
    group->Item<QLineEdit>(CGroupDlg::kName)->setText("extra");
    group->CheckDlgButton(CGroupDlg::kAll, 1);
    group->Item<QTreeWidget>(CGroupDlg::kRights)->topLevelItem(0)->setCheckState(0, Qt::Checked);
    Picture(group, "account-group");
    modal_.QueueDialogDriver([](QDialog*) { return 0; });
    group->OnSave();
    return group->result();
  });
  // Again called past the disabled button, so that the 21st group reaches the device and is
  // refused there.
  page_->OnButton(CAccountPage::kAddGroup);
  // This is the only notice of the whole test, so the refused deletion above was reported by
  // message box alone.
  EXPECT_EQ(notices_, std::vector<std::string>{"The total group number is full, cannot add anymore!"});
}

// Changes only the guest's memo and then checks that the rest of the account survived the save.
TEST_F(AccountPageTest, AModifiedUserKeepsIdAndPasswordAndTheDeviceHoldsTheNewMemo) {
  page_->Tree()->setCurrentItem(Find("guest "));
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* modify = dynamic_cast<CModifyUserDlg*>(dialog);
    if (!modify) return 0;
    EXPECT_EQ(modify->GetItemText(CModifyUserDlg::kName), "guest");
    modify->Item<QLineEdit>(CModifyUserDlg::kMemo)->setText("front desk");
    Picture(modify, "account-modify-user");
    modal_.QueueDialogDriver([](QDialog*) { return 0; });
    modify->OnSave();
    return modify->result();
  });
  page_->OnButton(CAccountPage::kModifyUser);
  const std::vector<uint8_t> record = Accounts();
  // The guest is the second user, one entry size past the start of the table.
  const uint8_t* guest = &record[host::kUsersAt + host::kUserEntrySize];
  EXPECT_EQ(devproto::ReadU32(guest), 2u);
  // The memo is read at byte 444 of the user entry.
  EXPECT_STREQ(reinterpret_cast<const char*>(guest + 444), "front desk");
  EXPECT_TRUE(Boxes().empty());
  // The password stays: the guest still logs in with it.
  EXPECT_TRUE(device_->device().accounts().CheckLogin("guest", "guest1"));
}

// The limits count UTF-8 bytes, not characters, and a character is kept whole or dropped.
TEST_F(AccountPageTest, NamesAndMemosKeepWithinTheirBytesAndRightsShowTheirNames) {
  ctrl_->SetLanguageIniFilePath(std::string(TAVIX_SOURCE_DIR) + "/resources/Skin/English/DevConfig.lng");
  // Typed text and what the edit keeps: devsim's names take 15 bytes, the user memo 31 and
  // the group memo 32; a wide character takes three.
  struct Case {
    int id;
    const char* typed;
    const char* kept;
  };
  // "ab" with five wide characters would need 17 bytes; four make 14, and the one byte left over
  // stays unused. In the memo, "x" and ten wide characters make exactly 31.
  const Case userCases[] = {
      {CAddUserDlg::kName, "abcdefghijklmnop", "abcdefghijklmno"},
      {CAddUserDlg::kName, "日本語日本x", "日本語日本"},
      {CAddUserDlg::kName, "ab日本語日本", "ab日本語日"},
      {CAddUserDlg::kName, "ab/日", "ab日"},
      {CAddUserDlg::kMemo, "x日本語日本語日本語日本", "x日本語日本語日本語日"},
  };
  // "ab" with ten wide characters fills the 32 bytes of the group memo. In the last case ten wide
  // characters take 30, which leaves room for "xy" but not for "z".
  const Case groupCases[] = {
      {CGroupDlg::kName, "日本語日本語", "日本語日本"},
      {CGroupDlg::kMemo, "ab日本語日本語日本語日本", "ab日本語日本語日本語日"},
      {CGroupDlg::kMemo, "日本語日本語日本語日xyz", "日本語日本語日本語日xy"},
  };
  // setText replaces the field's content, so the cases do not affect one another.
  const auto type = [](ui::CTemplateDialog* dialog, const Case& c) {
    dialog->Item<QLineEdit>(c.id)->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(dialog->GetItemText(c.id), c.kept) << c.typed;
  };
  // Collected outside the driver because the dialog's tree is gone once OnButton returns.
  std::vector<std::string> rights;
  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* add = dynamic_cast<CAddUserDlg*>(dialog);
    if (!add) return 0;
    for (const Case& c : userCases) type(add, c);
    auto* tree = add->Item<QTreeWidget>(CAddUserDlg::kRights);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) rights.push_back(tree->topLevelItem(i)->text(0).toStdString());
    Picture(add, "account-add-user-rights");
    // Leaves without saving, so no user is added here; the id 3 expected at the end depends on
    // that.
    return 0;
  });
  page_->OnButton(CAccountPage::kAddUser);
  // Fatal, since the checks below index into the list. It also fails if the driver never ran.
  ASSERT_EQ(rights.size(), 24u) << "the admin group holds every right";
  // rfind with position 0 tests only the start of the string. A text that begins with "r_" is a
  // key for which no name was found.
  for (const std::string& right : rights) EXPECT_NE(right.rfind("r_", 0), 0u) << right << " has no text";
  EXPECT_EQ(rights[0], "Account Management");
  EXPECT_EQ(rights[1], "Live View");

  modal_.QueueDialogDriver([&](QDialog* dialog) {
    auto* group = dynamic_cast<CGroupDlg*>(dialog);
    if (!group) return 0;
    for (const Case& c : groupCases) type(group, c);
    return 0;
  });
  page_->OnButton(CAccountPage::kAddGroup);

  // A name of five wide characters fills the 15 bytes and reaches the device whole.
  ASSERT_EQ(AddUser("日本語日本", 1), QDialog::Accepted);
  EXPECT_EQ(DeviceUserId("日本語日本"), 3u);
  EXPECT_NE(Find("日本語日本 "), nullptr);
}

}  // namespace
}  // namespace account_page_test
}  // namespace tavix::paramdesk::test
