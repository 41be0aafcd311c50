#pragma once
// The English keys of the texts the record plan and time template editors show; each is
// looked up in the language service before it is shown.
namespace tavix::plan_texts {

inline constexpr const char* kPeriod = "Period";
inline constexpr const char* kError = "error";
inline constexpr const char* kExclamation = "!";
inline constexpr const char* kBeginAfterEnd = "Begin time is over end time!";
inline constexpr const char* kTitleEmpty = "Title is empty!";
inline constexpr const char* kTitleExists = "Title was already existed!";
inline constexpr const char* kTemplateLimit = "Templet count is in the max count!";
inline constexpr const char* kBuiltInTemplate = "Can not modify this templet!";
inline constexpr const char* kTemplateUsed = "Can not delete this templet!";
inline constexpr const char* kTemplet = "Templet";
inline constexpr const char* kTemplatesNotStored = "Some templets were not saved!";
inline constexpr const char* kSaveFailed = "Save failed!";
inline constexpr const char* kAlreadyListed = "Already in the list!";
inline constexpr const char* kPlanLimit = "Recordplan count is in the max count!";
inline constexpr const char* kPlansNotStored = "Some record plans were not saved!";
inline constexpr const char* kChannelEmpty = "Channel is empty!";
inline constexpr const char* kAdding = "Adding";
inline constexpr const char* kModifying = "Modifying";
inline constexpr const char* kChannel = "Channel";
inline constexpr const char* kRecord = "Record";
inline constexpr const char* kPlan = "Plan";

}  // namespace tavix::plan_texts
