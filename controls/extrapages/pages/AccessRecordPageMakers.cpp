// Platform access record, channel-table, mobile identity and text-block pages.
#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CPlatformPage.h"
#include "controls/extrapages/model/PageTypes.h"
#include "controls/extrapages/pages/AccessPageSpecs.h"
#include "controls/extrapages/pages/AccessTemplates.h"
#include "controls/extrapages/pages/PageMakers.h"

namespace tavix::extrapages {

namespace access {

// Fills what the access pages share. Callers add lists, fields and hooks afterwards and may
// override a value set here, as the upload page does with readSize.
PlatformPageSpec AccessBase(int type, size_t size) {
  PlatformPageSpec spec;
  spec.type = type;
  // A type without a table row keeps the default dialog id and class name, and the page name
  // copied below is then the default too.
  if (const PageType* row = FindPageType(type)) {
    spec.dialogId = row->dialogId;
    spec.className = row->className;
  }
  spec.readSize = size;
  spec.page.name = spec.className;
  // The template is built only when this is called; the type is captured by value because the spec
  // outlives this call.
  spec.page.makeTemplate = [type] { return AccessTemplate(type); };
  spec.page.recordSize = size;
  const SaveButtons buttons = AccessButtons(type);
  spec.saveId = buttons.save;
  spec.refreshId = buttons.refresh;
  return spec;
}

// The first family that knows the type wins; the last one's answer is returned even when empty.
std::optional<PlatformPageSpec> AccessPageSpec(int type) {
  if (auto spec = RecordPageSpec(type)) return spec;
  if (auto spec = ChannelPageSpec(type)) return spec;
  if (auto spec = AcsPageSpec(type)) return spec;
  return TextPageSpec(type);
}

}  // namespace access

CInterPageDlg* MakeAccessRecordPage(const PageType& row, CExtrapagesCtrl* control) {
  auto spec = access::AccessPageSpec(row.type);
  if (!spec) return nullptr;
  return new CPlatformPage(std::move(*spec), control, control);
}

}  // namespace tavix::extrapages
