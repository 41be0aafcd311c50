/*
 * Produces the text to be saved, either of the document or of an emptied copy; both go through the
 * size check in PrintDocument. RefreshDomainTitles changes the document itself, so it must run
 * before printing.
 */
#include "controls/atlaseditor/model/EditorSave.h"

#include "controls/emap/EmapFields.h"
#include "controls/emap/XMLMapItem.h"

namespace tavix::atlaseditor {

bool PrintDocument(emap::XMLMapParser& document, const std::string& fileRoot, std::string* text) {
  if (!text) return false;
  text->clear();
  document.SetImageRoot(fileRoot.c_str());
  std::string printed = document.ToText();
  // The longest text accepted is 1048574 bytes; on refusal the caller's text is already empty.
  if (printed.size() + 1 >= kSaveBufferSize) return false;
  *text = std::move(printed);
  return true;
}

bool PrintEmptiedDocument(emap::XMLMapParser& document, const std::string& fileRoot, std::string* text) {
  if (!text) return false;
  text->clear();
  document.SetImageRoot(fileRoot.c_str());
  // A copy read from the document's own text keeps its image root and next picture id.
  emap::XMLMapParser copy;
  if (copy.LoadFromString(document.ToText().c_str()) != 0) return false;
  copy.ClearMaps();
  copy.ClearImages();
  return PrintDocument(copy, fileRoot, text);
}

void RefreshDomainTitles(emap::XMLMapParser& document, const std::vector<ORGDEVINFO>& records) {
  const auto& maps = document.maps().Entries();
  if (maps.empty()) return;
  for (const auto& [id, domain] : maps.begin()->second->domains().Entries()) {
    for (const ORGDEVINFO& rec : records) {
      // The first matching record wins, and a domain without a match keeps its title.
      if (emap::ReadSigned32(GetText(rec.id)) == domain->id) {
        domain->title = emap::CutText(GetText(rec.name), 31);
        break;
      }
    }
  }
}

}  // namespace tavix::atlaseditor
