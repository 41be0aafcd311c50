/*
 * Holds the reaction to one alarm type as two ordered lists, policies and actions, that are edited
 * by camera id and read back one entry at a time. Policies can be addressed in two ways: as a row,
 * where the action decides whether the window counts, or by a window or action filter in which -1
 * means unset. Each list has one cursor stored in the object, so two walks over the same list
 * disturb each other. Removing entries rewinds the cursor, and a walk has to start again with the
 * First call.
 */
#include "config/AlarmLinkTypeConfig.h"

#include <algorithm>

#include "ui/base/TextConvert.h"

namespace tavix {

// A length of 255 is accepted; at 256 the call fails and the previous path stays.
bool AlarmLinkTypeConfig::SetSoundFile(const std::string& path) {
  if (Utf8Length(path) > 255) return false;
  soundFile_ = path;
  return true;
}

bool AlarmLinkTypeConfig::IsRow(const AlarmLinkEntry& policy, const std::string& cameraId, int window, int action) {
  if (policy.cameraId != cameraId) return false;
  const bool record = policy.policyAction == 1;
  if (record != (action == 1)) return false;
  // A policy with action 1 matches on camera alone, whatever the window. For other actions the
  // window decides, and the exact action is not compared: a request for action 2, window 3 also
  // matches a policy with action 0, window 3.
  return record || policy.second == window;
}

int AlarmLinkTypeConfig::ReplaceRowPolicy(const std::string& cameraId, int window, int action,
                                          const AlarmLinkEntry& entry) {
  bool any = false;
  for (AlarmLinkEntry& policy : policies_) {
    if (!IsRow(policy, cameraId, window, action)) continue;
    // Overwrites in place, so list order and the policy cursor stay valid; every matching row
    // receives the same entry.
    policy = entry;
    any = true;
  }
  return any ? 0 : -1;
}

int AlarmLinkTypeConfig::RemoveRowPolicy(const std::string& cameraId, int window, int action) {
  policyCursor_ = 0;
  const size_t gone = std::erase_if(policies_, [&](const AlarmLinkEntry& p) { return IsRow(p, cameraId, window, action); });
  return gone > 0 ? 0 : -1;
}

int AlarmLinkTypeConfig::AddPolicy(const AlarmLinkEntry& entry) {
  if (Utf8Length(entry.cameraId) > kAlarmLinkIdMax) return -1;
  policies_.push_back(entry);
  return 0;
}

// An id that is too long gives -3 here but -1 in AddPolicy, so callers must not test both for one
// value.
int AlarmLinkTypeConfig::AddAction(const AlarmLinkEntry& entry) {
  if (Utf8Length(entry.cameraId) > kAlarmLinkIdMax) return -3;
  actions_.push_back(entry);
  return 0;
}

bool AlarmLinkTypeConfig::Selected(const AlarmLinkEntry& policy, const std::string& cameraId, int window,
                                   int action) const {
  if (policy.cameraId != cameraId) return false;
  // A given window takes precedence and the action is then ignored; the action is compared only
  // when the window is -1.
  if (window != -1) return policy.second == window;
  return policy.policyAction == action;
}

int AlarmLinkTypeConfig::UpdatePolicy(const std::string& cameraId, const AlarmLinkEntry& entry, int window,
                                      int action) {
  bool any = false;
  for (AlarmLinkEntry& policy : policies_) {
    // With neither filter set, only the camera's first policy is replaced; with a filter, all
    // matching ones are.
    if (window == -1 && action == -1) {
      if (policy.cameraId != cameraId) continue;
      policy = entry;
      return 0;
    }
    if (Selected(policy, cameraId, window, action)) {
      policy = entry;
      any = true;
    }
  }
  return any ? 0 : -1;
}

int AlarmLinkTypeConfig::RemoveCameraPolicies(const std::string& cameraId, int window, int action) {
  // As in UpdatePolicy, no filter means the first policy of the camera only;
  // RemoveAllCameraPolicies is the call that takes them all.
  if (window == -1 && action == -1) {
    auto it = std::find_if(policies_.begin(), policies_.end(),
                           [&](const AlarmLinkEntry& p) { return p.cameraId == cameraId; });
    if (it == policies_.end()) return -1;
    policies_.erase(it);
    policyCursor_ = 0;
    return 0;
  }
  size_t before = policies_.size();
  std::erase_if(policies_, [&](const AlarmLinkEntry& p) { return Selected(p, cameraId, window, action); });
  policyCursor_ = 0;
  return policies_.size() < before ? 0 : -1;
}

// Returns the number removed, so 0 means nothing matched, unlike the 0 or -1 of the neighbouring
// calls.
int AlarmLinkTypeConfig::RemoveAllCameraPolicies(const std::string& cameraId) {
  policyCursor_ = 0;
  return static_cast<int>(std::erase_if(policies_, [&](const AlarmLinkEntry& p) { return p.cameraId == cameraId; }));
}

int AlarmLinkTypeConfig::RemoveCameraAction(const std::string& cameraId) {
  auto it = std::find_if(actions_.begin(), actions_.end(),
                         [&](const AlarmLinkEntry& a) { return a.cameraId == cameraId; });
  if (it == actions_.end()) return -1;
  actions_.erase(it);
  actionCursor_ = 0;
  return 0;
}

int AlarmLinkTypeConfig::RemoveAllCameraActions(const std::string& cameraId) {
  actionCursor_ = 0;
  return static_cast<int>(std::erase_if(actions_, [&](const AlarmLinkEntry& a) { return a.cameraId == cameraId; }));
}

int AlarmLinkTypeConfig::FirstPolicy(AlarmLinkEntry& out) {
  policyCursor_ = 0;
  return NextPolicy(out);
}

int AlarmLinkTypeConfig::NextPolicy(AlarmLinkEntry& out) {
  // At the end the output is left untouched and the cursor stays put, so further calls keep
  // returning -1 until FirstPolicy or a removal rewinds it.
  if (policyCursor_ >= policies_.size()) return -1;
  out = policies_[policyCursor_++];
  return 0;
}

int AlarmLinkTypeConfig::FirstAction(AlarmLinkEntry& out) {
  actionCursor_ = 0;
  return NextAction(out);
}

int AlarmLinkTypeConfig::NextAction(AlarmLinkEntry& out) {
  if (actionCursor_ >= actions_.size()) return -1;
  const AlarmLinkEntry& action = actions_[actionCursor_++];
  out.cameraId = action.cameraId;  // the action's part of the entry; policyAction stays
  out.first = action.first;
  out.second = action.second;
  out.stay = action.stay;
  return 0;
}

// The lists compare in order, so the same policies added in another sequence count as different;
// the cursors are left out because they are only reading positions.
bool AlarmLinkTypeConfig::SameContent(const AlarmLinkTypeConfig& other) const {
  return alarmType == other.alarmType && resumeTask == other.resumeTask && notice == other.notice &&
         view == other.view && popVideo == other.popVideo && soundFile_ == other.soundFile_ &&
         policies_ == other.policies_ && actions_ == other.actions_;
}

}  // namespace tavix
