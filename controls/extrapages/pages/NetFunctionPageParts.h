#pragma once
// What the network function pages share: the framework's message for a refused value and
// the translated error box.
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <string>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CInterPageDlg.h"
#include "platform/MessageBox.h"
#include "ui/kit/FieldBindings.h"
#include "ui/kit/ModalService.h"

namespace tavix::extrapages::netparts {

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
