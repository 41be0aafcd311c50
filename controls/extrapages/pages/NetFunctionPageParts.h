#pragma once
// What the network function pages share: the framework's message for a refused value, the
// translated error box, and Save and Refresh at the bottom right of a 330-wide template.
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <string>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CInterPageDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"
#include "ui/kit/TemplateRows.h"

namespace tavix::extrapages::netparts {

// The form's template captioned `caption`, Save (the default button) and Refresh at y.
inline ui::DialogTemplate SaveRefreshTemplate(ui::FormBuilder& f, const char* caption, int save, int refresh, int y) {
  f.Add(f.Control(ui::CtrlKind::DefPushButton, save, "Save", {218, y, 50, 14}))
      .Add(f.Control(ui::CtrlKind::PushButton, refresh, "Refresh", {274, y, 50, 14}));
  ui::DialogTemplate t = f.Take();
  t.caption = caption;
  return t;
}

inline std::string Tr(const CInterPageDlg& page, const std::string& text) {
  return page.Control() ? page.Control()->Translate(text) : text;
}

// The translated text captioned "Error!" (translated), as an information box.
inline void ErrorBox(CInterPageDlg& page, const std::string& text) {
  ui::ModalMessageBox(&page, Tr(page, text), Tr(page, "Error!"), platform::MB_OK | platform::MB_ICONINFORMATION);
}

// The controls into the record, all or nothing; a refused value shows the framework's
// range message and takes the focus.
template <class R>
bool ReadFields(CInterPageDlg& page, const ui::FieldBindings<R>& bindings, R& record) {
  const ui::FieldError error = bindings.Read(page, record);
  if (!error) return true;
  if (QWidget* edit = page.GetDlgItem(error.id)) edit->setFocus();
  ui::ModalMessageBox(&page, ui::FieldErrorText(error, [&page](const std::string& s) { return Tr(page, s); }), "",
                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
  return false;
}

// A 32-bit field at any alignment.
inline int32_t LoadI32(const void* at) {
  int32_t v = 0;
  std::memcpy(&v, at, sizeof v);
  return v;
}
inline void StoreI32(void* at, int32_t v) { std::memcpy(at, &v, sizeof v); }

}  // namespace tavix::extrapages::netparts
