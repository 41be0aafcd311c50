/*
 * Holds the wording of the scheme editors, pages and manager as compile-time constants. The
 * English text is itself the lookup key, so a change of spelling, spacing or punctuation here
 * makes another key, and the language entries have to change with it. Some texts are printf
 * formats, whose placeholders a translation must keep in number, type and order.
 */
#pragma once
// The English keys of the texts the monitor task and project editors, the scheme pages and
// the scheme manager show; each is looked up in the language service before it is shown.
namespace tavix::scheme_texts {

// Task editor.
inline constexpr const char* kSelectCamera = "Please select a camera!";
inline constexpr const char* kSelectWindow = "Please select the window number!";
// Needs three long arguments in this order: the least seconds, the most seconds, and the upper
// limit again in hours.
inline constexpr const char* kStayRange = "The stay time should be between %ld seconds and %ld seconds(%ld hours)";
// Needs two long arguments, the lowest and the highest preset. The N/A it offers is spelled as in
// kNoPreset.
inline constexpr const char* kPresetRange = "The presetpoint should be between %ld and %ld,Or N/A!";
inline constexpr const char* kCameraExists = "This camera is exist!";
inline constexpr const char* kTaskNameEmpty = "Task name is empty!";
inline constexpr const char* kTaskExists = "Task has existed!";
inline constexpr const char* kDropWindows = "The windows beyond the new count hold items that will be removed. Continue?";
inline constexpr const char* kMajor = "Major";
inline constexpr const char* kAccessory = "Accessory";
inline constexpr const char* kNoPreset = "N/A";
inline constexpr const char* kSaveFailed = "Save failed!";

// Project editor.
inline constexpr const char* kStartTimeMode = "Start time mode";
inline constexpr const char* kRunTimeMode = "Run time mode";
inline constexpr const char* kModeChanged = "The mode is changed,do you want to give up?";
inline constexpr const char* kTimeTaken = "Project this time have a task!";
inline constexpr const char* kRunTimeEmpty = "The running time is empty!";
// The limits stand in the text itself, without placeholders, so a changed range needs a new text
// here and new language entries.
inline constexpr const char* kRunTimeRange = "Please input an integer between 1 and 720!";
inline constexpr const char* kSelectTask = "Please select a task!";
inline constexpr const char* kTaskTwice = "This task has already existed!";
inline constexpr const char* kProjectNameEmpty = "Project name is empty!";
// The sentence stops before its number, so the limit has to be put behind the looked-up text.
inline constexpr const char* kProjectNameLong = "Project name length can not be more than";
inline constexpr const char* kProjectExists = "Project has existed!";
inline constexpr const char* kTaskGone = "Task is not exits!";
inline constexpr const char* kRunTime = "Run Time";
inline constexpr const char* kRunTimeMin = "Run Time(min)";
inline constexpr const char* kStartTime = "Start Time";
// Differs from kStartTime only by the missing space, which is enough to make it a separate key.
inline constexpr const char* kStartTimeHeading = "StartTime";

// Pages.
inline constexpr const char* kSelectTaskItem = "Please select taskitem!";
inline constexpr const char* kTaskRunning = "Task is runing!";
inline constexpr const char* kSelectProjectItem = "Please select projectitem!";
inline constexpr const char* kProjectRunning = "Project is runing!";
inline constexpr const char* kAddFailed = "Add to task failed!";
inline constexpr const char* kWindow = "Window";
inline constexpr const char* kDevice = "Device";
inline constexpr const char* kChannel = "Channel";
inline constexpr const char* kAddedToTask = "Added to task";

// Manager.
inline constexpr const char* kMonitorTask = "MonitorTask";
inline constexpr const char* kMonitorProject = "MonitorProject";
inline constexpr const char* kSchemeRunning = "Project Or Task Is Runing!";
inline constexpr const char* kImportQuestion = "Import Scheme XML File?";
inline constexpr const char* kExportQuestion = "Export Scheme XML File?";
inline constexpr const char* kImportFailed = "The file is not a scheme file that can be read whole; nothing was imported!";
inline constexpr const char* kExportFailed = "Export failed!";
inline constexpr const char* kSaveSucceed = "Save succeed!";
// The colon belongs to the key, so a lookup of the word alone is a different one.
inline constexpr const char* kPrompt = "Prompt:";
inline constexpr const char* kNoRight = "You have no right to change the monitor schemes!";
inline constexpr const char* kProduct = "Tavix";

}  // namespace tavix::scheme_texts
