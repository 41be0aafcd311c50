#include "app/ShellStandIns.h"

namespace tavix {

ShellPanels MakeStandInPanels(QWidget*, CClientCore&, CClientConfig&) { return {}; }

}  // namespace tavix
