#pragma once
// The operator's extra monitors: "ExtScrCfg.xml" (the monitors) and "ExtScrLastState.xml"
// (the monitors with their last output), matched against the attached displays.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/liveview/ExtScreenMonitor.h"
#include "core/liveview/ExtScreenUi.h"
#include "core/liveview/IMonitorEnumerator.h"

namespace tavix {

class CMonitorSchemeStore;

// What a save checks the outputs against.
struct ExtScreenLookup {
  // Channel count of a device, -1 when it is not in the device table.
  std::function<int(int deviceId)> channelCount;
  CMonitorSchemeStore* schemes = nullptr;
};

class CExtScreenConfig {
 public:
  // Null: the application's screens.
  explicit CExtScreenConfig(std::shared_ptr<IMonitorEnumerator> monitors = nullptr);

  void SetMonitorEnumerator(std::shared_ptr<IMonitorEnumerator> monitors);
  IMonitorEnumerator& Monitors() { return *monitors_; }
  void SetLookup(ExtScreenLookup lookup) { lookup_ = std::move(lookup); }
  void SetOverlay(IExtScreenOverlay* overlay) { overlay_ = overlay; }
  // The last-state file; empty: "ExtScrLastState.xml" beside the configuration file.
  void SetLastStatePath(const std::string& path) { lastStatePath_ = path; }

  // LoadFile; 0, or -1 when it fails.
  int Load(const std::string& path);
  // Reads both files, refreshes the monitors (adding new ones) and saves. A configuration
  // file that cannot be parsed is set aside with a warning; the list then stays as it was.
  int LoadFile(const std::string& path);
  // Writes both files (empty path: the stored one); 0 when "ExtScrCfg.xml" was written.
  int Save(const std::string& path = {});
  const std::vector<ExtScreenMonitor>& GetMonitors() const { return monitors_list_; }
  // Replaces the list without saving.
  void ReplaceMonitors(std::vector<ExtScreenMonitor> monitors) { monitors_list_ = std::move(monitors); }
  // Replaces the list and saves to the stored path; 0.
  int SetMonitors(const std::vector<ExtScreenMonitor>& monitors);
  void RefreshMonitors(bool addNew);
  // The listed monitor of that SystemMonitor id, or null.
  ExtScreenMonitor* FindMonitor(const std::string& systemId);
  // Shows the number of one monitor of the list (-1: all) through the overlay.
  void ShowMonitorNumbers(int index);
  const std::string& Path() const { return path_; }
  std::string LastStatePath() const;

  // The documents as Save writes them.
  std::string ConfigText() const;
  std::string LastStateText() const;
  // Removes what the stores no longer have from a monitor's output.
  void ValidateOutput(ExtScreenMonitor& monitor) const;

 private:
  std::shared_ptr<IMonitorEnumerator> monitors_;
  ExtScreenLookup lookup_;
  IExtScreenOverlay* overlay_ = nullptr;
  std::vector<ExtScreenMonitor> monitors_list_;  // UI thread
  std::string path_;
  std::string lastStatePath_;
};

}  // namespace tavix
