#include "core/alarms/CAlarmLinkVideoOutput.h"

namespace tavix {

CAlarmLinkVideoOutput::~CAlarmLinkVideoOutput() = default;

}  // namespace tavix
