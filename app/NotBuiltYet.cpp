#include "app/NotBuiltYet.h"

#include "platform/Log.h"
#include "ui/NotBuiltYetDlg.h"

namespace tavix {

namespace {

using Row = NotBuiltYetRow;

// Every window and control the program does not have yet, and where the operator meets it.
const std::vector<Row> kNotBuiltYet = {};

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
