/*
 * Writes and reads form bodies by combining a layout of keys with the fields a derived class
 * binds. Both directions make a fresh binder, whose pointers lead straight to the object's
 * members, so decoding stores in place. The layout is shared and held by reference, so it must
 * outlive the request.
 */
#include "net/CFLFormRequest.h"

#include "net/CFLBodyCodec.h"
#include "net/HttpText.h"

namespace tavix::net {

CFLFormRequest::CFLFormRequest(int32_t operationId, const CFLFormLayout& layout)
    : CFLMessageRequest(operationId), layout_(layout) {}

void CFLFormRequest::BindFields(CFLFieldBinder& binder) {
  BindOwn(binder);
  binder.Text("useless", useless, 4);
}

int CFLFormRequest::Encode() {
  url = BuildUrl();
  if ((layout_.flags & kFormUrlQuery) != 0) url += '?';
  CFLFieldBinder fields;
  BindFields(fields);
  return EncodeFormMessage(*this, BuildFormBody(fields, layout_.write, (layout_.flags & kFormTrailingAmp) != 0));
}

int CFLFormRequest::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, false);
  if (consumed < 0) return -1;
  const std::string_view body = BodyText(*this);
  // This mode leaves before any binding or reset, so members other than useless are not read from
  // the body.
  if ((layout_.flags & kFormUselessOnly) != 0) {
    if (body.find("useless") != std::string_view::npos) {
      useless = CutText(TrimHttpView(CopyAfterChar(body, '=', 63)), 3);
    }
    return consumed;
  }
  CFLFieldBinder fields;
  BindFields(fields);
  // Resetting must precede the pair walk, or it would wipe values just received. Names without a
  // bound field are skipped.
  if (layout_.resetOnDecode != nullptr) {
    for (const CFLKey& key : SplitKeys(layout_.resetOnDecode)) {
      if (const CFLField* field = fields.Find(key.name)) StoreFieldValue(*field, "0");
    }
  }
  const char* readKeys = layout_.read != nullptr ? layout_.read : layout_.write;
  std::string keys(readKeys);
  for (char& c : keys) {
    // The '~' mark matters for writing only; blanking it lets "k~" be read as plain "k".
    if (c == '~') c = ' ';
  }
  // Resets are already stored at this point, so -1 does not mean that the fields are unchanged.
  if (DecodeFormPairs(fields, body, keys, layout_.workBuffer) != 0) return -1;
  return consumed;
}

// Lists keys that are both written and read, in write order: write "a b~ c" with read "c a" gives
// "a c".
std::string CFLFormRequest::CarriedKeys() const {
  std::string keys;
  const char* readKeys = layout_.read != nullptr ? layout_.read : layout_.write;
  for (CFLKey& w : SplitKeys(layout_.write)) {
    if (!w.name.empty() && w.name.back() == '~') w.name.pop_back();
    for (const CFLKey& r : SplitKeys(readKeys)) {
      std::string name = r.name;
      if (!name.empty() && name.back() == '~') name.pop_back();
      if (name == w.name) {
        keys += (keys.empty() ? "" : " ") + w.name;
        break;
      }
    }
  }
  return keys;
}

}  // namespace tavix::net
