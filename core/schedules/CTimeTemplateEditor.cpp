/*
 * Edits time templates in a private copy and writes them to the store in one go. Open fills two
 * structures that must stay in step: items_, the list in display order, and copy_, the templates
 * keyed by stored name; KeyAt leads from one to the other. Add, Modify and Delete change both and
 * report a refusal as a Result, which Message turns into text. Apply clears the store's templates
 * and refills them from copy_.
 */
#include "core/schedules/CTimeTemplateEditor.h"

#include "core/schedules/PeriodCheck.h"
#include "core/schedules/PlanTexts.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {
namespace {

bool IsBuiltIn(int32_t id) { return id == kEmptyTempletId || id == kFullDayTempletId; }

std::string ShownName(const RecordPlanTemplet& templet) {
  if (templet.id == kEmptyTempletId) return Tr(kEmptyTempletName);
  if (templet.id == kFullDayTempletId) return Tr(kFullDayTempletName);
  return templet.name;
}

}  // namespace

CTimeTemplateEditor::CTimeTemplateEditor(CRecordScheme& store) : store_(store) {}

void CTimeTemplateEditor::Open() {
  copy_.clear();
  items_.clear();
  std::vector<RecordPlanTemplet> templates;
  store_.GetTemplates(std::string(), templates);
  for (const RecordPlanTemplet& templet : templates) {
    // An empty name cannot be a key here: KeyAt returns the empty string for no entry, and the
    // lookup must then find nothing.
    if (templet.name.empty() || templet.id <= 0) continue;
    items_.push_back(Item{ShownName(templet), templet.id});
    copy_[templet.name] = templet;
  }
  Select(items_.empty() ? -1 : 0);
}

// A built-in's text may be translated, so its key comes from the id; for other entries text and
// key are the same, which Add and Modify maintain.
std::string CTimeTemplateEditor::KeyAt(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return {};
  const Item& item = items_[static_cast<size_t>(index)];
  if (item.id == kEmptyTempletId) return kEmptyTempletName;
  if (item.id == kFullDayTempletId) return kFullDayTempletName;
  return item.text;
}

RecordPlanTemplet CTimeTemplateEditor::TemplateAt(int index) const {
  const auto it = copy_.find(KeyAt(index));
  return it != copy_.end() ? it->second : RecordPlanTemplet{};
}

CTimeTemplateEditor::Shown CTimeTemplateEditor::Select(int index) {
  selected_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
  Shown shown;
  const auto it = copy_.find(KeyAt(selected_));
  if (it != copy_.end()) {
    // Clamping changes copy_ itself, so Apply writes the limited values even if no field is
    // touched.
    ClampPeriods(it->second.periods);
    shown.title = ShownName(it->second);
    shown.periods = it->second.periods;
    shown.periodsLocked = IsBuiltIn(it->second.id);
  }
  modified_ = false;
  return shown;
}

CTimeTemplateEditor::TitleEffect CTimeTemplateEditor::TitleChanged(const std::string& title) {
  TitleEffect effect;
  if (selected_ < 0) return effect;
  const Item& item = items_[static_cast<size_t>(selected_)];
  if (item.id > kFullDayTempletId) {
    modified_ = true;
    return effect;
  }
  // A built-in, or a template added since Open: a new title starts a new template from
  // these periods.
  if (title == item.text) {
    // Typing the old title back, say after "Night" replaced it, discards the entered periods and
    // reloads those of the working copy.
    effect.lock = TitleEffect::Lock::Lock;
    effect.periods = TemplateAt(selected_).periods;
  } else {
    effect.lock = TitleEffect::Lock::Unlock;
  }
  return effect;
}

bool CTimeTemplateEditor::TextTaken(const std::string& title, int except) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (static_cast<int>(i) != except && items_[i].text == title) return true;
  }
  // The built-ins' stored names stay theirs even when they are shown translated.
  return title == kEmptyTempletName || title == kFullDayTempletName;
}

// Periods are tested before the title, so a wrong period hides an empty or taken title.
// wrongPeriod_ is set on each call for Message to use.
CTimeTemplateEditor::Result CTimeTemplateEditor::Check(const std::string& title, const RecordDayPeriods& periods,
                                                       int except) {
  wrongPeriod_ = HighestWrongPeriod(periods);
  if (wrongPeriod_ >= 0) return Result::PeriodWrong;
  if (title.empty()) return Result::TitleEmpty;
  if (TextTaken(title, except)) return Result::TitleExists;
  return Result::Ok;
}

CTimeTemplateEditor::Result CTimeTemplateEditor::Add(const std::string& title, const RecordDayPeriods& periods) {
  const Result checked = Check(title, periods, -1);
  if (checked != Result::Ok) return checked;
  // copy_ counts loaded built-ins too: with a limit of 20, a copy of 19 takes one more and a copy
  // of 20 takes none.
  if (copy_.size() >= static_cast<size_t>(kRecordTemplateLimit)) return Result::TemplateLimit;
  RecordPlanTemplet templet;
  templet.name = title;
  templet.periods = periods;
  copy_[title] = templet;
  // Id 0 marks the entry as new: Delete skips the use check for it, and Apply writes it in its
  // second pass.
  items_.push_back(Item{title, 0});
  selected_ = static_cast<int>(items_.size()) - 1;
  modified_ = true;
  return Result::Ok;
}

CTimeTemplateEditor::Result CTimeTemplateEditor::Modify(const std::string& title, const RecordDayPeriods& periods) {
  if (selected_ < 0) return Result::NoSelection;
  Item& item = items_[static_cast<size_t>(selected_)];
  if (IsBuiltIn(item.id)) return Result::BuiltIn;
  const Result checked = Check(title, periods, selected_);
  if (checked != Result::Ok) return checked;
  RecordPlanTemplet templet;
  templet.name = title;
  templet.periods = periods;
  const auto old = copy_.find(item.text);
  if (old != copy_.end()) {
    // The id must be read and the old key erased before the insert below. With an unchanged title
    // both keys are equal, and a later erase would remove the new template.
    templet.id = old->second.id;
    copy_.erase(old);
  }
  copy_[title] = templet;
  item.text = title;
  return Result::Ok;
}

CTimeTemplateEditor::Result CTimeTemplateEditor::Delete() {
  if (selected_ < 0) return Result::NoSelection;
  const Item& item = items_[static_cast<size_t>(selected_)];
  if (IsBuiltIn(item.id)) return Result::BuiltIn;
  const auto it = copy_.find(item.text);
  if (it != copy_.end()) {
    if (it->second.id != 0 && store_.IsTemplateUsed(it->second.id) != 0) {
      usedName_ = it->second.name;
      return Result::TemplateUsed;
    }
    copy_.erase(it);
  }
  items_.erase(items_.begin() + selected_);
  Select(-1);
  // Select has just cleared the flag, so it must be set after that call.
  modified_ = true;
  return Result::Ok;
}

CTimeTemplateEditor::Result CTimeTemplateEditor::Apply(const std::string& title, const RecordDayPeriods& periods,
                                                       int* saveResult) {
  if (saveResult != nullptr) *saveResult = 0;
  if (modified_ && selected_ >= 0 && items_[static_cast<size_t>(selected_)].id > kFullDayTempletId) {
    const Result modified = Modify(title, periods);
    if (modified != Result::Ok) return modified;
  }
  // Nothing in the store changes before this point, so a refused Modify leaves it as it was.
  store_.ClearTemplates();
  refused_ = 0;
  // Templates with an id go in first, then the new ones: a new "Alpha" sorts before "Night" with
  // id 5 in copy_, yet is written after it.
  for (const bool stored : {true, false}) {
    for (const auto& [name, templet] : copy_) {
      if ((templet.id != 0) == stored && store_.SetTemplate(templet) != 0) ++refused_;
    }
  }
  const int saved = store_.Save(std::string());
  if (saveResult != nullptr) *saveResult = saved;
  // A failed save outranks refused templates in the result.
  if (saved != 0) return Result::SaveFailed;
  return refused_ != 0 ? Result::NotStored : Result::Ok;
}

std::string CTimeTemplateEditor::Message(Result result) const {
  switch (result) {
    case Result::Ok:
    case Result::NoSelection:
      return {};
    case Result::PeriodWrong:
      return PeriodErrorMessage(wrongPeriod_);
    case Result::TitleEmpty:
      return Tr(plan_texts::kTitleEmpty);
    case Result::TitleExists:
      return Tr(plan_texts::kTitleExists);
    case Result::TemplateLimit:
      return Tr(plan_texts::kTemplateLimit);
    case Result::BuiltIn:
      return Tr(plan_texts::kBuiltInTemplate);
    case Result::TemplateUsed:
      return Tr(plan_texts::kTemplateUsed) + "\r\n(" + Tr(plan_texts::kTemplet) + ":" + usedName_ + ")";
    case Result::NotStored:
      return Tr(plan_texts::kTemplatesNotStored);
    case Result::SaveFailed:
      return Tr(plan_texts::kSaveFailed);
  }
  return {};
}

}  // namespace tavix
