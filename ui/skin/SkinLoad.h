#pragma once
// The full skin load and the settings listing.
#include <string>
#include <vector>

#include "ui/skin/SkinFiles.h"
#include "ui/skin/SkinKeyTable.h"
#include "ui/skin/SkinSettings.h"

namespace tavix {

// Runs every skin reader of the full load, in its order: login, exit, unlock, unlock
// child, progress, the main window (with the list-view colours), system configuration,
// device management, device health, scheme management, alarm configuration, project and
// task editors, alarm pop-up, e-map, e-map management, user management, password change,
// record management with its playback bars, device configuration, upgrade, decode-card
// management, record plan, NVD management, operation, query and tour, decoder-server
// operation and management, the alarm-linked video dialog, and the dialog frame of the
// alarm plan, log query and e-map video dialogs. The main dialog's reader is not part of
// it (the configuration object runs it once, when it is built).
void LoadAllSkins(const SkinFiles& files, const std::string& skinFolder, SkinSettings& out);

// One file's keys bound to the fields of a SkinSettings.
struct SkinFileKeys {
  std::string file;
  SkinKeyTable keys;
};

// Every file's key table over the settings, in the order of the full load, then the main
// dialog's; the main settings file appears as "Tavix_Config.ini".
std::vector<SkinFileKeys> SkinSettingsKeys(SkinSettings& settings);

// Every field, one line each: "<file>.<section>.<key>=<value>" (the key without trailing
// blanks; a field that no key feeds as "<file>.<name>=<value>"), in the order of
// SkinSettingsKeys, plus "Tavix_Config.ini.LogoPath=<path>".
std::string DumpSkinSettings(const SkinSettings& settings);

}  // namespace tavix
