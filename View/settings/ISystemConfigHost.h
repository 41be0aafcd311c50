#pragma once
// What the general settings dialog asks of the program around it: the start-up worker's
// health job, the views that follow the health switch, the file-name rule editor, the
// main window's notices and the parts that take new hot keys or a new language. Every
// member has a default body, so a host implements only what it has. All calls come on the
// UI thread.
#include <array>
#include <string>

namespace tavix {

class ISystemConfigHost {
 public:
  virtual ~ISystemConfigHost() = default;

  // The health switch (Tavix_ShowAllDevHealthDlg) changed: stop the start-up worker's
  // health job and start it again when `on`. The dialog does not wait for the job: the
  // worker ends it on its own.
  virtual void RestartHealthJob(bool on) { (void)on; }
  // After the health switch changed: the right bar re-lays its device panel and the
  // device status panel (when it exists) refreshes.
  virtual void RefreshHealthViews() {}

  // Runs the file-name rule editor modally on the rule (without its extension), with the
  // eleven token-group enables (year, month, day, hour, minute, second, device, channel,
  // record type, alarm information, clear). True and the edited rule in `rule` on OK;
  // false (rule unchanged) when cancelled or when there is no editor.
  virtual bool EditFileNameRule(std::string& rule, const std::array<int, 11>& enables) {
    (void)rule;
    (void)enables;
    return false;
  }
  // Ends a running rule editor as Cancel does (the dialog is closing).
  virtual void CloseFileNameRuleEditor() {}

  // A notice in the main window's notice queue.
  virtual void PopupNotice(const std::string& title, const std::string& text) {
    (void)title;
    (void)text;
  }

  // The hot keys were stored (ISettingsCore::SetHotKeys): the main window registers them
  // anew.
  virtual void HotKeysChanged() {}
  // The default language changed to `language` (from 1); it takes effect at the next start.
  virtual void LanguageChanged(int language) { (void)language; }

  // The program that the desktop session starts when autostart is on.
  virtual std::string ProgramPath();
};

}  // namespace tavix
