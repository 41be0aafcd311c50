#pragma once
// The working copy of the time templates that the template editor dialog changes: the
// list it shows, the add, modify and delete rules, and the write-back into the record
// schedule store. The store is touched only by Apply; dropping the editor (Cancel) leaves
// it as it was.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/schedules/CRecordScheme.h"
#include "core/schedules/RecordPlanRecords.h"

namespace tavix {

class CTimeTemplateEditor {
 public:
  // One entry of the template list: the text shown (built-ins translated) and the id; 0
  // for a template added since Open.
  struct Item {
    std::string text;
    int32_t id = 0;
    bool operator==(const Item&) const = default;
  };

  // What the title and period fields show for the selected entry.
  struct Shown {
    std::string title;
    RecordDayPeriods periods{};
    bool periodsLocked = false;  // the built-ins' periods cannot be edited
  };

  // What a change of the title text does to the period fields.
  struct TitleEffect {
    enum class Lock { Keep, Lock, Unlock };
    Lock lock = Lock::Keep;
    std::optional<RecordDayPeriods> periods;  // values to load into the fields
  };

  enum class Result {
    Ok,
    NoSelection,
    PeriodWrong,  // a period begins after it ends
    TitleEmpty,
    TitleExists,
    TemplateLimit,  // the list holds as many templates as the store keeps
    BuiltIn,        // the built-in templates are neither changed nor deleted
    TemplateUsed,   // a record plan names the template
    NotStored,      // the store refused a template at Apply
    SaveFailed,     // the store could not write its file
  };

  explicit CTimeTemplateEditor(CRecordScheme& store);

  // Builds the list anew from the store (every template with a name and an id above 0, in
  // name order) and selects the first entry.
  void Open();
  const std::vector<Item>& Items() const { return items_; }
  int Selected() const { return selected_; }
  // Selects an entry (-1 for none) and shows its template, or the empty one; the shown
  // periods are clamped to 23:59 in the working copy. Clears the modified flag.
  Shown Select(int index);
  // The template of an entry in the working copy, or the empty template.
  RecordPlanTemplet TemplateAt(int index) const;

  TitleEffect TitleChanged(const std::string& title);
  // A period field changed.
  void MarkModified() { modified_ = true; }
  bool Modified() const { return modified_; }

  // Appends a new entry with the entered title and periods and selects it.
  Result Add(const std::string& title, const RecordDayPeriods& periods);
  // Replaces the selected template, keeping its id, under the entered title.
  Result Modify(const std::string& title, const RecordDayPeriods& periods);
  // Deletes the selected template unless a record plan uses it.
  Result Delete();
  // The dialog's OK: first applies unsaved changes of the selected stored template as
  // Modify does, then replaces the store's templates by the working copy (stored ids kept,
  // new ones numbered after them) and saves the store. The store's Save result goes to
  // saveResult when given.
  Result Apply(const std::string& title, const RecordDayPeriods& periods, int* saveResult = nullptr);

  // The translated message for a result other than Ok, with the details of the last
  // refusal (the wrong period's number, the used template's name).
  std::string Message(Result result) const;

 private:
  // The working copy's key of an entry: the stored name, also for the built-ins.
  std::string KeyAt(int index) const;
  bool TextTaken(const std::string& title, int except) const;
  Result Check(const std::string& title, const RecordDayPeriods& periods, int except);

  CRecordScheme& store_;
  std::map<std::string, RecordPlanTemplet> copy_;
  std::vector<Item> items_;
  int selected_ = -1;
  bool modified_ = false;
  int wrongPeriod_ = -1;
  std::string usedName_;
  int refused_ = 0;
};

}  // namespace tavix
