#pragma once
// The reaction of one alarm source to one alarm type: flags, sound file, policies and
// actions, each list with a read cursor (one reader at a time).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/RecordsAlarmLink.h"

namespace tavix {

class AlarmLinkTypeConfig {
 public:
  explicit AlarmLinkTypeConfig(uint8_t type = 0) : alarmType(type) {}

  uint8_t alarmType;
  uint8_t resumeTask = 0;
  uint8_t notice = 0;
  uint8_t view = 0;
  uint8_t popVideo = 0;

  const std::string& SoundFile() const { return soundFile_; }
  // false for a path longer than 255 characters (the sound file stays as it was).
  bool SetSoundFile(const std::string& path);

  // 0; -1 for a camera id longer than 31 characters.
  int AddPolicy(const AlarmLinkEntry& entry);
  // 0; -3 for a camera id longer than 31 characters (the file could not be read back).
  int AddAction(const AlarmLinkEntry& entry);
  // Selection among the policies naming the camera: window and action both -1 the first
  // one only; window given: every one in that window; else every one with that action.
  // 0 when something was selected, -1 when nothing was.
  int UpdatePolicy(const std::string& cameraId, const AlarmLinkEntry& entry, int window, int action);
  int RemoveCameraPolicies(const std::string& cameraId, int window, int action);
  // The policies that are exactly this one row of the linkage page: the camera and the
  // action, and for a show action (not 1) the window too, so a record row never hits a
  // show row of window "1". 0 when something matched, -1 when nothing did.
  int ReplaceRowPolicy(const std::string& cameraId, int window, int action, const AlarmLinkEntry& entry);
  int RemoveRowPolicy(const std::string& cameraId, int window, int action);
  // Every policy naming the camera; returns how many went.
  int RemoveAllCameraPolicies(const std::string& cameraId);
  // The first action naming the camera: 0, or -1 when there is none.
  int RemoveCameraAction(const std::string& cameraId);
  // Every action naming the camera; returns how many went.
  int RemoveAllCameraActions(const std::string& cameraId);

  int FirstPolicy(AlarmLinkEntry& out);
  int NextPolicy(AlarmLinkEntry& out);
  int FirstAction(AlarmLinkEntry& out);
  int NextAction(AlarmLinkEntry& out);

  const std::vector<AlarmLinkEntry>& Policies() const { return policies_; }
  const std::vector<AlarmLinkEntry>& Actions() const { return actions_; }

  bool SameContent(const AlarmLinkTypeConfig& other) const;

 private:
  static bool IsRow(const AlarmLinkEntry& policy, const std::string& cameraId, int window, int action);
  bool Selected(const AlarmLinkEntry& policy, const std::string& cameraId, int window, int action) const;

  std::string soundFile_;
  std::vector<AlarmLinkEntry> policies_;
  std::vector<AlarmLinkEntry> actions_;
  size_t policyCursor_ = 0;
  size_t actionCursor_ = 0;
};

}  // namespace tavix
