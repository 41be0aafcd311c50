#pragma once
#include <span>
#include <type_traits>
// What the account dialogs share: the group list, the rights tree with its check boxes,
// the name and password filters, the send of one account operation and the re-read.
#include <QComboBox>
#include <QTreeWidget>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/AccountRecords.h"
#include "ui/kit/CDialogControls.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk::accountdlg {

// The characters the filtered name and password edits refuse.
inline constexpr const char* kFiltered = "/~!$^*()<>{}[]|:;',?+=`\"@#%&";

// One item a group, text its name as stored, data its id.
void FillGroups(QComboBox* combo, CAccountStore& store);
// The rights of the ids in order (unknown ids skipped), unchecked; text "r_" + name
// translated, data the id.
void FillRights(QTreeWidget* tree, CAccountStore& store, const std::vector<uint32_t>& ids, const PageContext& c);
std::vector<uint32_t> AllRightIds(CAccountStore& store);
std::vector<uint32_t> GroupRightIds(const GroupEntry& group);
std::vector<uint32_t> UserRightIds(const UserEntry& user);
// The operator's clicks on aggregate rights and their channel rights keep them in step.
void WatchAggregates(QTreeWidget* tree, bool addUser);
void CheckRights(QTreeWidget* tree, const std::vector<uint32_t>& ids);
void CheckAll(QTreeWidget* tree, bool checked);
std::vector<uint32_t> CheckedRights(QTreeWidget* tree);
// Sends the operation as a task batch; then, on success, re-reads the record after the
// wait. 1 sent, 0 refused; *reread whether the re-read held (or no record was held).
int32_t Send(QWidget* owner, const PageContext& c, std::span<const uint8_t> entries, int32_t operation, bool* reread);
// The bytes of an entry, or of an array of entries, to send.
template <class T>
  requires std::is_trivially_copyable_v<T>
std::span<const uint8_t> EntryBytes(const T& entries) {
  return {reinterpret_cast<const uint8_t*>(&entries), sizeof(T)};
}
// The edit's text cut to its limit in UTF-8 bytes.
std::string EditText(QWidget* dialog, int id);
// Copies text into a fixed field, cut at a character boundary, NUL-padded.
void PutField(char* field, size_t width, const std::string& text);
// The user entry's group, name, memo, rights (as many as it holds) and reusable flag from
// the user dialog's controls of those ids; a group list without a choice keeps the entry's
// group (the dialogs pass a new entry, group 0).
struct UserFieldIds {
  int group;
  int memo;
  int reusable;
};
void PutUserFields(const ui::CDialogControls& dialog, const UserFieldIds& ids, const std::string& name,
                   const std::vector<uint32_t>& rights, UserEntry& entry);
// Removes the refused characters from the edit's text (typed or pasted).
void Filter(QWidget* dialog, int id, const char* refused);
// Byte budgets of edits: on every change of an edit's text the characters past its
// budget of UTF-8 bytes are cut off its end, so that a name of wide characters (three
// bytes each) fits its field as one of single-byte characters does. Not re-entered while
// it puts a text back.
class ByteBudgets {
 public:
  void Set(int id, size_t bytes) { budgets_[id] = bytes; }
  // Applies the budget of id to its edit (nothing when id has none).
  void Apply(QWidget* dialog, int id);

 private:
  std::map<int, size_t> budgets_;
  bool busy_ = false;
};

// Whether the device offers reusable accounts.
bool ReusableSupported(CAccountStore& store);
void ShowError(QWidget* owner, const PageContext& c, const std::string& text);

// What the add and modify user dialogs share: their common controls, the rights tree that
// keeps aggregate rights in step, the memo's limit and the notifications.
class CUserDlg : public ui::CTemplateDialog {
 public:
  enum Id : int { kName = 435, kReusable = 464, kGroup = 597, kMemo = 440, kAll = 290, kRights = 595, kSave = 1, kCancel = 2 };
  // The memo's budget: its 32-byte field with room for the terminating NUL.
  static constexpr size_t kMemoBytes = 31;

  virtual void OnSave() = 0;
  virtual void OnGroupChange() = 0;

 protected:
  // filtered: the edits whose text loses the refused characters (the memo only "&").
  CUserDlg(const ui::DialogTemplate& dialogTemplate, QWidget* parent, PageContext context, bool addUser,
           std::vector<int> filtered);
  void OnCommand(int id, int code) override;
  // The name edit's limit in UTF-8 bytes.
  void SetNameLimit(int bytes);

  PageContext context_;

 private:
  std::vector<int> filtered_;
  ByteBudgets budgets_;
};

}  // namespace tavix::paramdesk::accountdlg
