#pragma once
// The configuration object: every setting of the program and of the logged-in operator,
// in the public members of ClientSettings (named after their keys) and SpecialSettings,
// with the INI accessors of the settings and skin files.
//
// One object per process (Instance / Destroy), kept in a process slot of the platform
// library so that every module sees the same one; tests construct their own with a program
// folder of their choice.
//
// Threads: loads, saves, member reads and member writes happen on the UI thread only. Other
// threads read only Snapshot(), an immutable copy of the plain settings they need, which
// the UI thread publishes after every load and save, and through PublishSnapshot after it
// writes members directly.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/CIniFile.h"
#include "config/ClientSettings.h"
#include "config/SpecialSettings.h"
#include "config/UserInfo.h"
#include "ui/skin/SkinFiles.h"

namespace tavix {

class CClientConfig : public ClientSettings {
 public:
  // The operator record of a login name, as the user store holds it (an empty record for
  // an unknown name). The client core, which owns the user store, provides it.
  using UserLookup = std::function<UserInfo(const std::string& id)>;

  // The one object of the process (the one in ProcessSlot::ClientConfig), constructed on
  // the first call for the program folder. Called on the UI thread.
  static CClientConfig* Instance();
  // Deletes the object (which saves first) and empties the slot; nothing when there is none.
  static void Destroy();

  // Builds the object for a program folder (ending with '/'): opens the accessors, reads
  // the language table and loads everything for the program folder's operator files.
  explicit CClientConfig(std::string programFolder);
  // Saves the general settings, then frees everything.
  ~CClientConfig();
  CClientConfig(const CClientConfig&) = delete;
  CClientConfig& operator=(const CClientConfig&) = delete;

  // The settings as last published; never null. Any thread; the copy stays valid and
  // unchanged for as long as the caller holds it.
  std::shared_ptr<const ClientSettingsSnapshot> Snapshot() const;
  // Publishes the current members as the new snapshot. UI thread, after it wrote members
  // directly; every load and save operation publishes by itself.
  void PublishSnapshot();

  void SetUserLookup(UserLookup lookup) { userLookup_ = std::move(lookup); }
  // Off: the destructor does not save (for tools that only inspect a settings set).
  void SetSaveOnDestroy(bool save) { saveOnDestroy_ = save; }

  // Chooses the operator's data folder, re-points the operator file's accessors, rebuilds
  // the per-operator paths and reloads every setting. An empty name is the super user.
  void SetUserDataDir(std::string name);
  // An operator's data folder from its stored text ("./" is the program folder), ending '/'.
  std::string OperatorFolder(const std::string& systemdir) const;

  // Main and operator settings files.
  void LoadAll(bool fullLoad);
  void SaveGeneral();
  void LoadSuperUser();
  void SaveSuperUser();
  void LoadRememberedLogin();
  void SaveRememberedLogin();
  void LoadLastSyncTime();
  void SaveLastSyncTime();

  // Language, special settings and short keys.
  void LoadLanguages();
  void SaveDefaultLanguage();
  void LoadSpecialSettings();
  void LoadShortKeys();
  void SaveShortKeys();

  // Skin readers: each reads one window's skin file of the current language's skin folder
  // into that window's skin members; a missing key gives its default.
  void LoadSkinMainDialog();
  void LoadSkinLogin();
  void LoadSkinExitSoft();
  void LoadSkinUnlock();
  void LoadSkinUnlockChild();
  void LoadSkinProgress();
  void LoadMainWindowSkin();
  void LoadListViewColors();
  void LoadSkinSysCfg();
  void LoadSkinDevMge();
  void LoadSkinDevHealth();
  void LoadSkinSchMge();
  void LoadSkinAlarmConfig();
  void LoadSkinProjectEdit();
  void LoadSkinTaskEdit();
  void LoadSkinAlarmPopup();
  void LoadSkinEmap();
  void LoadSkinEmapMge();
  void LoadSkinUserManage();
  void LoadSkinPswModify();
  void LoadSkinRecordManage();
  void LoadSkinDevCfg();
  void LoadSkinUpgrade();
  void LoadSkinDecCardManage();
  void LoadSkinRecPlan();
  void LoadSkinNvdManage();
  void LoadSkinNvdOperate();
  void LoadSkinNvdQuery();
  void LoadSkinNvdTour();
  void LoadSkinVornOperate();
  void LoadSkinVornManage();
  void LoadSkinTitleInfo();
  void LoadSkinDialogFrame(SkinTitleButtons& record, const SkinIni& file);

  // The accessor of a skin file by its name ("Login_config.ini"); null when unknown.
  CIniFile* SkinIniFile(std::string_view fileName) const;
  // The skin file names in the order their accessors are opened.
  static const std::vector<std::string>& SkinFileNames();

  // Folders, both ending with '/'.
  std::string ProgramDir;   // where the shared files lie; fixed at construction
  std::string UserDataDir;  // the current operator's folder

  ::tavix::SpecialSettings SpecialSettings;

  // Accessors of the main settings file.
  std::unique_ptr<CIniFile> iniGeneral;    // Version_Info, Login_Info
  std::unique_ptr<CIniFile> iniSkinStyle;  // SkinStyle
  std::unique_ptr<CIniFile> iniLanguage;   // Language
  std::unique_ptr<CIniFile> iniSpecial;    // SpecialSetting
  // Accessors of the operator settings file; created by the first SetUserDataDir and
  // re-pointed by every later one.
  std::unique_ptr<CIniFile> iniUserGeneral;   // Login_Info
  std::unique_ptr<CIniFile> iniUserShortKey;  // ShortKey

  // ---- default device login ----
  // The user name and password every device added from the LAN search gets: keys
  // DefaultDevUser and DefaultDevPassword of section Login_Info in the main settings file.
  // The password is stored sealed under the program folder's device key (as device
  // passwords are); it is never logged. A missing key gives the built-in value.
  static constexpr const char* kDefaultDevLoginSection = "Login_Info";
  static constexpr int kDefaultDevLoginMaxBytes = 8;  // what a device record holds
  std::string DefaultDevUser() const;
  // The opened password; "" when the stored value cannot be opened (logged, without it).
  std::string DefaultDevPassword() const;
  // Writes both, the password sealed. 0; -1 for an empty user, a text over the byte limit
  // or with a zero byte; -2 when no key could be had or sealing failed; -3 when the file
  // could not be written.
  int SaveDefaultDevLogin(const std::string& user, const std::string& password);
  // ---- end of default device login ----

 private:
  // Publishes once when the outermost of nested operations ends, so that no snapshot shows
  // a half-done load.
  class PublishScope {
   public:
    explicit PublishScope(CClientConfig& config) : config_(config) { ++config_.publishDepth_; }
    ~PublishScope() {
      if (--config_.publishDepth_ == 0) config_.PublishSnapshot();
    }
    PublishScope(const PublishScope&) = delete;
    PublishScope& operator=(const PublishScope&) = delete;

   private:
    CClientConfig& config_;
  };

  std::string MainFilePath() const;
  void ApplyLoadRules();
  void CreateOperatorFolders() const;
  ClientSettingsSnapshot MakeSnapshot() const;

  std::vector<std::unique_ptr<CIniFile>> skinIni_;  // in SkinFileNames order
  std::unique_ptr<SkinFiles> skinFiles_;            // the skin readers' view of the same files
  UserLookup userLookup_;
  bool saveOnDestroy_ = true;

  int publishDepth_ = 0;                // UI thread only
  uint64_t snapshotGeneration_ = 0;     // UI thread only
  mutable std::mutex snapshotMutex_;    // guards snapshot_
  std::shared_ptr<const ClientSettingsSnapshot> snapshot_;
};

}  // namespace tavix
