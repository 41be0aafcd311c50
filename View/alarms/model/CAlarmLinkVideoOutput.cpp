/*
 * Gives the class its out-of-line destructor, with the default body.
 */
#include "View/alarms/model/CAlarmLinkVideoOutput.h"

namespace tavix {

CAlarmLinkVideoOutput::~CAlarmLinkVideoOutput() = default;

}  // namespace tavix
