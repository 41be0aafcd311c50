#include "app/NotBuiltYet.h"

#include "platform/Log.h"
#include "ui/NotBuiltYetDlg.h"

namespace tavix {

namespace {

using Row = NotBuiltYetRow;

// Every window and control the program does not have yet, and where the operator meets it.
const std::vector<Row> kNotBuiltYet = {
    {Row::kPlaceholder, "This window is not built yet.", 0, "",
     "device tree: the device configuration window's extended pages (the extended pages "
     "control and its 37 platform access pages are built; its device-function pages, types "
     "500 to 525 but 500, 502, 503, 505, 507, 509, 511, 512, 513, 514, 516, 517, 523, 524 and 525, "
     "are stand-ins)"},
};

}  // namespace

const std::vector<NotBuiltYetRow>& NotBuiltYetTable() { return kNotBuiltYet; }

NotBuiltYetDlg* MakeNotBuiltYetDlg(const std::string& className, QWidget* parent) {
  for (const Row& row : kNotBuiltYet) {
    if (row.kind == Row::kWindow && className == row.name) {
      return new NotBuiltYetDlg(row.name, row.title, row.templateId, parent);
    }
  }
  TAVIX_LOG_ERROR("no not-built-yet window for " + className);
  return nullptr;
}

}  // namespace tavix
