/*
 * Converts a reply to XML and back by binding its members afresh on each call and applying the
 * layout's key lists.
 */
#include "net/CFLXmlResponse.h"

#include "net/CFLBodyCodec.h"

namespace tavix::net {

// Stores the layout by reference, so it must outlive the response.
CFLXmlResponse::CFLXmlResponse(int32_t operationId, const CFLXmlLayout& layout)
    : CFLMessageResponse(operationId), layout_(layout) {}

void CFLXmlResponse::BindFields(CFLFieldBinder& binder) {
  BindOwn(binder);
  binder.Text("useless", useless, 4);
}

int CFLXmlResponse::Encode() {
  CFLFieldBinder fields;
  BindFields(fields);
  return EncodeXmlMessage(*this, fields, layout_.write);
}

int CFLXmlResponse::Decode(const char* text, int length) {
  const int consumed = DecodeWholeMessage(*this, text, length, (layout_.flags & kXmlIncompleteMinusTwo) != 0);
  // Passes the negative code on unchanged, so a caller can still tell -2 from -1.
  if (consumed < 0) return consumed;
  CFLFieldBinder fields;
  BindFields(fields);
  if (DecodeXmlFields(*this, fields, layout_.read) != 0) return -1;
  return consumed;
}

// Yields the keys found in both lists, in write order.
std::string CFLXmlResponse::CarriedKeys() const {
  std::string keys;
  for (const CFLKey& w : SplitKeys(layout_.write)) {
    for (const CFLKey& r : SplitKeys(layout_.read)) {
      if (r.name == w.name) {
        keys += (keys.empty() ? "" : " ") + w.name;
        break;
      }
    }
  }
  return keys;
}

}  // namespace tavix::net
