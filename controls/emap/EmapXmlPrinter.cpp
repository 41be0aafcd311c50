/*
 * Turns an element tree into document text by a depth-first walk that appends to one string.
 * Attribute values are escaped on the way out, while element and attribute names are written as
 * given, so callers must supply valid XML names.
 */
#include "controls/emap/EmapXmlPrinter.h"

#include <cstdio>

namespace tavix::emap {

std::string EscapeXmlValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Tabs and line feeds become character references because an XML parser would otherwise
        // turn them into spaces. The cast keeps UTF-8 bytes from 0x80 up out of this branch where
        // char is signed. A tab takes six characters plus the NUL, which fits the buffer.
        if (static_cast<unsigned char>(c) < 0x20) {
          char code[8];
          std::snprintf(code, sizeof code, "&#x%02X;", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += code;
        } else {
          out += c;
        }
    }
  }
  return out;
}

namespace {

void PrintElement(const XmlOutElement& element, int depth, std::string& out) {
  out.append(static_cast<size_t>(depth) * 4, ' ');
  out += '<';
  out += element.Name();
  for (const auto& [name, value] : element.Attributes()) {
    // A value with both kinds of quote still works: it is put in single quotes, and the escaping
    // replaces the single quotes inside it.
    const char quote = value.find('"') == std::string::npos ? '"' : '\'';
    out += ' ';
    out += name;
    out += '=';
    out += quote;
    out += EscapeXmlValue(value);
    out += quote;
  }
  if (element.Children().empty()) {
    out += " />\n";
    return;
  }
  out += ">\n";
  for (const XmlOutElement& child : element.Children()) PrintElement(child, depth + 1, out);
  out.append(static_cast<size_t>(depth) * 4, ' ');
  out += "</";
  out += element.Name();
  out += ">\n";
}

}  // namespace

std::string PrintXmlDocument(const XmlOutElement& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
  PrintElement(root, 0, out);
  return out;
}

}  // namespace tavix::emap
