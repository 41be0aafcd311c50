#pragma once
// The root of the organisation tree and the entry points of the organisation document:
// reading from text or a file (the tree is not cleared first; what was read before an
// error stays) and writing the whole tree back in the document's printed layout.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "controls/emap/CFLXmlNode.h"

namespace tavix::emap {

class CFLOrganization : public CFLXmlNode {
 public:
  CFLOrganization() : CFLXmlNode(nullptr, kKindOrganization) {}

  // 0; -101 for no or an empty text and unparsable text; -1 without an `Organization`
  // element; else the first reading failure (-1, -401, -402, -403).
  int fromStream(const char* text);
  // -101 for no path; -102 when the file cannot be read or parsed; else as fromStream.
  int fromFile(const char* path);
  // Prints the document into the buffer, terminated; outLength (when given) is set to 0
  // first and then to the text's length. -101 for no buffer; -102 unless the buffer is at
  // least two bytes longer than the text (nothing is written then).
  int toStream(char* buffer, size_t bufferSize, size_t* outLength) const;
  // -101 for no path; -102 when the file cannot be written (it is replaced whole or not at
  // all). 0.
  int toFile(const char* path) const;
  // The printed document.
  std::string toText() const;

  using CFLXmlNode::copyFrom;
  // -1 for no source; else grade and modifiedTime, then the seven collections; 0.
  int copyFrom(const CFLOrganization* source);

  uint32_t grade = 0;
  uint64_t modifiedTime = 0;  // 0: none
};

}  // namespace tavix::emap
