#pragma once
// The OEM vendor text: a device whose vendor text equals it shows the vendor's pieces (the
// network page's DNS rows, the log pages' vendor wording, the multiple DDNS page's
// "Default" button). A setting: the rule file's "OEM_Vendor" in section "CfgFunction";
// unset, kDefaultOemVendor.
#include <string>

namespace tavix::paramdesk {

inline constexpr const char* kOemVendorSection = "CfgFunction";
inline constexpr const char* kOemVendorKey = "OEM_Vendor";
inline constexpr const char* kDefaultOemVendor = "Calvisto";

// The OEM vendor text the setting's value gives.
inline std::string OemVendorText(const std::string& setting) { return setting.empty() ? kDefaultOemVendor : setting; }

// True when the device's vendor text is the OEM vendor text (an empty one never is).
inline bool IsOemVendor(const std::string& deviceVendor, const std::string& setting) {
  return !deviceVendor.empty() && deviceVendor == OemVendorText(setting);
}

}  // namespace tavix::paramdesk
