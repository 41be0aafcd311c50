#pragma once
// What "Save" and "DelMap" hand to the host: the document's text within the save buffer,
// the domain titles refreshed from the organisation first, and for clearing an emptied
// copy, so that the document is cleared only after the host took the empty text.
#include <cstddef>
#include <string>
#include <vector>

#include "controls/emap/XMLMapParser.h"
#include "controls/atlaseditor/model/EditorRecords.h"

namespace tavix::atlaseditor {

inline constexpr size_t kSaveBufferSize = 1048576;

// The document's text with the file root as its image root; false (text empty) when it does
// not fit the save buffer with its terminating NUL.
bool PrintDocument(emap::XMLMapParser& document, const std::string& fileRoot, std::string* text);
// The text the document would have with every map and picture dropped; the document itself
// is left as it is.
bool PrintEmptiedDocument(emap::XMLMapParser& document, const std::string& fileRoot, std::string* text);
// Each domain of the first top-level map takes the name (at most 31 characters) of the first
// organisation record whose id text reads as the domain's id.
void RefreshDomainTitles(emap::XMLMapParser& document, const std::vector<ORGDEVINFO>& records);

}  // namespace tavix::atlaseditor
