#pragma once
// The printed layout of the organisation, region and e-map documents: the declaration on
// its own line, one element per line indented by four spaces per level, attributes in the
// order they were added, an element without children closed as " />", and a line feed
// after the root. A value holding a double quote is written in single quotes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix::emap {

class XmlOutElement {
 public:
  explicit XmlOutElement(std::string name) : name_(std::move(name)) {}

  XmlOutElement& Attribute(std::string_view name, std::string_view value) {
    attributes_.emplace_back(std::string(name), std::string(value));
    return *this;
  }
  // Appends a child and returns it (valid until the next child is added).
  XmlOutElement& Child(std::string name) { return children_.emplace_back(std::move(name)); }

  const std::string& Name() const { return name_; }
  const std::vector<std::pair<std::string, std::string>>& Attributes() const { return attributes_; }
  const std::vector<XmlOutElement>& Children() const { return children_; }

 private:
  std::string name_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<XmlOutElement> children_;
};

// `<?xml version="1.0" encoding="UTF-8" ?>`, a line feed, the root's tree and a line feed.
std::string PrintXmlDocument(const XmlOutElement& root);

// The escaped form of an attribute value: & < > ' as entities (a double quote stays: such a
// value is printed in single quotes), other bytes below 0x20 as "&#xHH;", everything else
// unchanged.
std::string EscapeXmlValue(std::string_view value);

}  // namespace tavix::emap
