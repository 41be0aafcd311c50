#include "controls/optionhost/model/HostTexts.h"

namespace tavix::optionhost {

std::string GetHostLangText(const std::string&, const std::string& key) { return key; }

}  // namespace tavix::optionhost
