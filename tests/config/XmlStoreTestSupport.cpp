/*
 * Gives the XML store tests their common tools: fixture copies, a text form of XML that can be
 * compared, a sweep over files cut short and an injected read error. Documents are compared by
 * parsing both and walking their nodes into plain lines, so indentation and tag style do not
 * matter. The sweep and the read fault replace process-wide handlers, a log sink and a read hook,
 * and reset them when done.
 */
#include "tests/BuildPaths.h"
#include "tests/config/XmlStoreTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <sstream>

#include "config/internal/XmlStoreIo.h"
#include "platform/Log.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {
namespace {

// Writes the children of a node in document order and calls itself for elements. Attributes keep
// their order, so a reordered one counts as a difference; comments are left out.
void Canon(const tinyxml2::XMLNode* node, std::ostringstream& out) {
  for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (const tinyxml2::XMLDeclaration* decl = child->ToDeclaration()) {
      std::istringstream words(decl->Value());
      std::string word, joined;
      while (words >> word) joined += (joined.empty() ? "" : " ") + word;
      out << "?" << joined << "\n";
    } else if (const tinyxml2::XMLElement* element = child->ToElement()) {
      out << "<" << element->Name();
      for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        out << " " << a->Name() << "=\"" << a->Value() << "\"";
      }
      out << ">\n";
      Canon(element, out);
      // The closing line is written for empty elements too, so <VDC/> and <VDC></VDC> come out the
      // same.
      out << "</" << element->Name() << ">\n";
    } else if (const tinyxml2::XMLText* text = child->ToText()) {
      std::string value = text->Value();
      // Text of blanks alone is layout and is dropped; other text is written whole, including the
      // blanks around it.
      if (value.find_first_not_of(" \t\r\n") != std::string::npos) out << "text:" << value << "\n";
    }
  }
}

}  // namespace

std::filesystem::path XmlFixture(const std::string& name) {
  return std::filesystem::path(TAVIX_SOURCE_DIR) / "tests" / "config" / "fixtures" / name;
}

std::string CanonicalXml(const std::string& text) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return {};
  std::ostringstream out;
  Canon(&doc, out);
  return out.str();
}

std::string CanonicalXmlFile(const std::filesystem::path& path) { return CanonicalXml(ReadFile(path)); }

std::filesystem::path CopyFixture(const std::string& name) {
  std::filesystem::path target = MakeTempDir("fixture") / name;
  std::filesystem::copy_file(XmlFixture(name), target);
  return target;
}

std::map<int, int> TruncationSweep(const std::string& fixture, int parseFailure,
                                   const std::function<int(const std::string& path)>& loader, size_t head,
                                   size_t tail) {
  const std::string bytes = ReadFile(XmlFixture(fixture));
  EXPECT_FALSE(bytes.empty()) << fixture;
  const std::filesystem::path folder = MakeTempDir("sweep");
  const std::filesystem::path path = folder / fixture;
  std::map<int, int> results;
  // Every unparsable prefix is set aside with a warning; keep them out of the test output.
  platform::LogSink previous = platform::SetLogSink([](platform::LogLevel, const std::string&) {});
  for (size_t n = 0; n < bytes.size(); ++n) {
    // Skips the middle of a large fixture. With 1000 bytes, head 100 and tail 50, lengths 0 to 99
    // and 950 to 999 are tried. With the default head no length is skipped.
    if (n >= head && n + tail < bytes.size()) continue;
    const std::string prefix = bytes.substr(0, n);
    WriteFile(path, prefix);
    const int rc = loader(path.string());
    ++results[rc];
    tinyxml2::XMLDocument doc;
    // The prefix is parsed here separately to decide what the loader must return. Length 0 is
    // excluded: the parser reports an empty document as an error, but the stores leave an empty
    // file where it is.
    if (n > 0 && doc.Parse(prefix.data(), prefix.size()) != tinyxml2::XML_SUCCESS) {
      EXPECT_EQ(rc, parseFailure) << fixture << " cut at " << n;
      EXPECT_FALSE(std::filesystem::exists(path)) << fixture << " cut at " << n << " was not set aside";
    }
    // Also removes the copy set aside, so each prefix starts in an empty folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  platform::SetLogSink(previous);
  return results;
}

int CountFilesContaining(const std::filesystem::path& folder, const std::string& text) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string().find(text) != std::string::npos) ++count;
  }
  return count;
}

ScopedReadFault::ScopedReadFault(const std::filesystem::path& path, int error) {
  // The hook keeps its own copy of the path and compares it as text, so the store must be given
  // exactly the same spelling.
  SetXmlReadFaultHookForTesting([target = path.string(), error](const std::string& read) {
    return read == target ? error : 0;
  });
}

// Puts in an empty hook, not the one that was there before, so these faults cannot be nested.
ScopedReadFault::~ScopedReadFault() { SetXmlReadFaultHookForTesting({}); }

}  // namespace tavix::test
