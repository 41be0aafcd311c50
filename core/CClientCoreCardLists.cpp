// The trade lists of a card-number search, read from the device.
#include "core/CClientCore.h"

namespace tavix {

int CClientCore::GetCardTradeLists(int deviceId, std::vector<std::string>& tradeTypes,
                                   std::vector<std::string>& conditions) {
  tradeTypes.clear();
  conditions.clear();
  if (devices_.GetCardSearchTerms(deviceId, tradeTypes, conditions) == 0) return 0;
  // A failed read leaves nothing half filled.
  tradeTypes.clear();
  conditions.clear();
  return -1;
}

}  // namespace tavix
