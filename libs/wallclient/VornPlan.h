#pragma once
// Tasks and projects made in the library's memory, and the XML text a plan is sent as.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define WALLCLIENT_API __attribute__((visibility("default")))

namespace tavix::wallclient {

// The record VORN_MakeTask receives by value (128 bytes, text NUL-terminated).
struct VornTaskItem {
  char deviceAddress[32];
  int32_t devicePort;
  char deviceUser[32];
  char devicePassword[32];
  int32_t channel;
  int32_t subStream;
  int32_t timeSpan;
  int32_t presetPos;
  int32_t reserved;
  int32_t windowCount;
  int32_t windowIndex;
};
static_assert(sizeof(VornTaskItem) == 128, "VornTaskItem is 128 bytes");

struct VornTaskChannel {
  std::string id;  // at most 31 characters
  int32_t subStream = 0;
  int32_t timeSpan = 0;
  int32_t presetPos = -1;
  std::string deviceId;
  int32_t no = -1;
  int32_t devType = 0;
  std::string text;
  std::string devInfo;  // at most 255 characters
};

struct VornTaskWindow {
  int32_t index = 0;
  std::vector<VornTaskChannel> channels;
};

constexpr int kMaxTaskWindows = 64;

struct VornTask {
  std::string name;
  int32_t windowCount = 0;
  int32_t id = 0;
  std::unique_ptr<VornTaskWindow> windows[kMaxTaskWindows];

  WALLCLIENT_API std::unique_ptr<VornTask> Clone() const;
};

struct VornProjectItem {
  uint32_t taskId = 0;
  uint32_t beginTime = 0;
  uint32_t endTime = 0;
};

struct VornProjectEntry {
  std::string name;
  std::vector<VornProjectItem> items;
};

class WALLCLIENT_API VornPlanDocument {
 public:
  static constexpr int kMaxText = 1024 * 1024;

  // Gives the copy the next task id and takes it.
  void AddTask(std::unique_ptr<VornTask> task);
  // The entry of that name, appended when missing.
  VornProjectEntry& Entry(const std::string& name);
  // Prints the document; 0, -101 without buffer, -102 when the text and its NUL do not
  // fit kMaxText bytes (or the buffer's size when smaller).
  int WriteXml(char* buffer, int bufferSize, int* length);
  // The text alone, for tests and for sizing.
  std::string XmlText() const;
  void Clear();

  const std::string& ErrorText() const { return error_; }
  const std::vector<std::unique_ptr<VornTask>>& Tasks() const { return tasks_; }
  int32_t NextTaskId() const { return nextTaskId_; }

 private:
  std::vector<std::unique_ptr<VornProjectEntry>> entries_;
  std::vector<std::unique_ptr<VornTask>> tasks_;
  int32_t nextTaskId_ = 0;
  std::string error_;
};

// A byte that the form body or the device info uses to separate its parts: '&', '=',
// '@', '$', and control bytes (the body ends at a NUL, headers at a line end).
WALLCLIENT_API bool HoldsSeparator(const char* text);

// The made tasks and projects. Each table has its own lock; making a project takes the
// task table's lock inside the project table's.
class WALLCLIENT_API VornPlanStore {
 public:
  VornPlanStore();
  ~VornPlanStore();
  // 0, -13 (window index out of the item's count, or a task without that window), -19
  // (a text holds a separator; nothing is made).
  int MakeTask(int32_t taskId, const VornTaskItem& item);
  // 0, -14, -15. now is seconds since 1970 (the present moment).
  int MakeProject(int32_t projectId, int32_t taskId, int32_t hour, int32_t minute, int64_t now);
  // kind nonzero: task; 0: project. 0, -10, -16.
  int Clear(int32_t id, int32_t kind);
  // 0, -10, -16, -11.
  int BuildPlanXml(int32_t id, int32_t kind, char* buffer, int bufferSize, int* length);
  void ClearAll();

 private:
  struct Tables;
  std::unique_ptr<Tables> tables_;
};

}  // namespace tavix::wallclient
