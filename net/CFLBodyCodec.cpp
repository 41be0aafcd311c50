/*
 * Turns bound message fields into HTTP bodies and back, as key=value forms or as XML with a body
 * root. The encoders that build a body store it with SetBody, set its type and length, and call
 * Encode last. Whole-message decoders run Decode first and compare the body held with the declared
 * length; DecodeFormPairs and DecodeXmlFields then work on body content alone. Key lists choose
 * which fields take part, and CFLFieldBinder finds the member behind a key.
 */
#include "net/CFLBodyCodec.h"

#include <tinyxml2.h>

#include "net/HttpText.h"
#include "net/NetDiagnostics.h"

namespace tavix::net {

// Sets no body, type or length, so whatever http already holds is what gets encoded.
int PreparedBodyEncode(HTTPCommon& http) {
  http.Encode();
  return 0;
}

int UnparsedDecode(HTTPCommon& http, const char* text, int length) {
  const int consumed = http.Decode(text, length);
  if (consumed < 0) return -1;
  // -2 separates a body that is still short from a failed decode (-1). A declared length of
  // kMaxBody or more skips this check and returns the consumed count.
  if (http.contentLength < HTTPCommon::kMaxBody && http.GetBodyLength() < http.contentLength) return -2;
  return consumed;
}

void ReportXmlError(const char* documentName, const char* errorName) {
  // Null names become empty text, because building a std::string from a null pointer is undefined.
  WriteNetDiagnostic(std::string("Error in ") + (documentName ? documentName : "") + ": " +
                     (errorName ? errorName : "") + "\n");
}

int DefaultReplyEncode(CFLMessage& message) {
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  tinyxml2::XMLElement* body = doc.NewElement("body");
  doc.InsertEndChild(body);
  tinyxml2::XMLElement* useless = doc.NewElement("useless");
  useless->SetText(message.useless.c_str());
  body->InsertEndChild(useless);
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  HTTPCommon& http = message.Http();
  // CStrSize counts the terminating zero, which must not become part of the body.
  const int printed = printer.CStrSize() - 1;
  if (http.SetBody(printer.CStr(), printed) != 0) return -1;
  http.contentLength = printed;
  http.contentType = kContentXml;
  http.Encode();
  return 0;
}

int DefaultReplyDecode(CFLMessage& message, const char* text, int length) {
  HTTPCommon& http = message.Http();
  const int consumed = http.Decode(text, length);
  // Unlike UnparsedDecode, a short body is a plain -1 here, since the XML cannot be parsed until
  // it is whole.
  if (consumed < 0 || http.GetBodyLength() < http.contentLength) return -1;
  tinyxml2::XMLDocument doc;
  if (doc.Parse(http.GetBody(), static_cast<size_t>(http.GetBodyLength())) != tinyxml2::XML_SUCCESS) {
    ReportXmlError("", doc.ErrorName());
    return -1;
  }
  const tinyxml2::XMLElement* body = doc.FirstChildElement("body");
  if (body == nullptr) return -1;
  const tinyxml2::XMLElement* useless = body->FirstChildElement("useless");
  if (useless == nullptr) return -1;
  // GetText gives null for an empty element; the message then keeps its old value and decoding
  // still succeeds.
  if (const char* value = useless->GetText()) message.useless = CutText(value, 3);
  return consumed;
}

}  // namespace tavix::net

namespace tavix::net {

// The view points into the body held by http, so it must not outlive that body or a change to it.
std::string_view BodyText(const HTTPCommon& http) {
  const std::string_view body(http.GetBody(), static_cast<size_t>(http.GetBodyLength()));
  const size_t nul = body.find('\0');
  return nul == std::string_view::npos ? body : body.substr(0, nul);
}

// Writes pairs in the order of writeKeys. A '~' after a key drops the pair when its value is
// empty: for "a b~" with a = 1 and b empty the result is "a=1", while "a b" gives "a=1&b=".
std::string BuildFormBody(const CFLFieldBinder& fields, std::string_view writeKeys, bool trailingAmp) {
  std::string body;
  bool first = true;
  size_t pos = 0;
  while (pos < writeKeys.size()) {
    while (pos < writeKeys.size() && writeKeys[pos] == ' ') ++pos;
    size_t end = writeKeys.find(' ', pos);
    if (end == std::string_view::npos) end = writeKeys.size();
    std::string_view key = writeKeys.substr(pos, end - pos);
    pos = end;
    if (key.empty()) continue;
    bool omitEmpty = false;
    if (key.back() == '~') {
      omitEmpty = true;
      key.remove_suffix(1);
    }
    const CFLField* field = fields.Find(key);
    // A key without a bound field is left out silently, so a misspelled key shows up only as a
    // missing pair.
    if (field == nullptr) continue;
    const std::string value = FormatFieldValue(*field);
    if (omitEmpty && value.empty()) continue;
    // Put before a pair rather than after it, so skipped keys leave no doubled '&', at which
    // DecodeFormPairs would stop.
    if (!first) body += '&';
    first = false;
    body.append(key);
    body += '=';
    body += value;
  }
  if (trailingAmp && !body.empty()) body += '&';
  return body;
}

// Stores the pairs whose key is both listed in readKeys and bound; others are ignored. An overlong
// pair returns -1, but fields from earlier pairs stay stored.
int DecodeFormPairs(const CFLFieldBinder& fields, std::string_view body, std::string_view readKeys, int workBuffer) {
  const std::vector<CFLKey> keys = SplitKeys(readKeys);
  size_t pairLimit = workBuffer > 0 ? static_cast<size_t>(workBuffer - 1) : 0;
  for (const CFLField& f : fields.Fields()) {
    // Key, '=' and longest value must fit, even past workBuffer. With workBuffer 128 the limit
    // starts at 127, and a two-letter key with a longest value of 200 raises it to 203.
    const size_t longest = std::char_traits<char>::length(f.key) + 1 + LongestFieldValue(f);
    if (longest > pairLimit) pairLimit = longest;
  }
  auto store = [&](std::string_view pair) {
    if (pair.size() > pairLimit) return false;
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) return true;  // a key without value carries nothing
    const std::string_view key = TrimHttpView(pair.substr(0, eq));
    for (const CFLKey& k : keys) {
      if (key != k.name) continue;
      if (const CFLField* field = fields.Find(key)) StoreFieldValue(*field, TrimHttpView(pair.substr(eq + 1)));
      break;
    }
    return true;
  };
  std::string_view rest = body;
  while (!rest.empty()) {
    // An empty pair ends the walk; what follows names no key.
    if (rest.front() == '&') break;
    const size_t amp = rest.find('&');
    // For the last pair amp is npos, and substr then takes all that is left.
    if (!store(rest.substr(0, amp))) return -1;
    if (amp == std::string_view::npos) break;
    rest = rest.substr(amp + 1);
  }
  return 0;
}

int DecodeWholeMessage(HTTPCommon& http, const char* text, int length, bool incompleteIsMinusTwo) {
  const int consumed = http.Decode(text, length);
  if (consumed < 0) return -1;
  if (http.GetBodyLength() < http.contentLength) {
    if (!incompleteIsMinusTwo) return -1;
    // With the flag set, a short body whose declared length reaches kMaxBody falls through and
    // returns the consumed count.
    if (http.contentLength < HTTPCommon::kMaxBody) return -2;
  }
  return consumed;
}

int EncodeFormMessage(HTTPCommon& http, const std::string& body) {
  // On failure the type and length in http stay as they were and nothing is encoded.
  if (http.SetBody(body.data(), static_cast<int>(body.size())) != 0) return -1;
  http.contentType = kContentOctetStream;
  http.contentLength = static_cast<int32_t>(body.size());
  http.Encode();
  return 0;
}

int EncodeXmlMessage(HTTPCommon& http, const CFLFieldBinder& fields, std::string_view writeKeys) {
  tinyxml2::XMLDocument doc;
  doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  tinyxml2::XMLElement* body = doc.NewElement("body");
  doc.InsertEndChild(body);
  for (const CFLKey& key : SplitKeys(writeKeys)) {
    const CFLField* field = fields.Find(key.name);
    if (field == nullptr) continue;
    tinyxml2::XMLElement* element = doc.NewElement(key.name.c_str());
    // The printer escapes characters such as '&' and '<', so a value may contain them.
    element->SetText(FormatFieldValue(*field).c_str());
    body->InsertEndChild(element);
  }
  tinyxml2::XMLPrinter printer;
  doc.Print(&printer);
  const int printed = printer.CStrSize() - 1;
  if (http.SetBody(printer.CStr(), printed) != 0) return -1;
  http.contentLength = printed;
  http.contentType = kContentXml;
  http.Encode();
  return 0;
}

int DecodeXmlFields(const HTTPCommon& http, const CFLFieldBinder& fields, std::string_view readKeys) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(http.GetBody(), static_cast<size_t>(http.GetBodyLength())) != tinyxml2::XML_SUCCESS) {
    ReportXmlError("", doc.ErrorName());
    return -1;
  }
  const tinyxml2::XMLElement* body = doc.FirstChildElement("body");
  if (body == nullptr) return -1;
  for (const CFLKey& key : SplitKeys(readKeys)) {
    const tinyxml2::XMLElement* element = body->FirstChildElement(key.name.c_str());
    if (element == nullptr) {
      // A missing optional key leaves its member unchanged; a missing required one fails the call,
      // though fields read before it stay stored.
      if (key.optional) continue;
      return -1;
    }
    const CFLField* field = fields.Find(key.name);
    const char* value = element->GetText();
    // An empty element counts as present but stores nothing, so the member keeps its earlier
    // value.
    if (field != nullptr && value != nullptr) StoreFieldValue(*field, value);
  }
  return 0;
}

}  // namespace tavix::net
