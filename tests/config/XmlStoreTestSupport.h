#pragma once
// Helpers of the XML store tests: fixture paths, a canonical form of XML documents (element
// names, attributes in order, non-blank text; layout ignored) and the truncation sweep.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace tavix::test {

std::filesystem::path XmlFixture(const std::string& name);

// The document as one line per node: "<name a="v" ...>", "text:...", "</name>"; the
// declaration as "?xml ..." with blanks collapsed. Empty when the text does not parse.
std::string CanonicalXml(const std::string& text);
std::string CanonicalXmlFile(const std::filesystem::path& path);

// Copies the fixture into a fresh folder; returns the copy's path.
std::filesystem::path CopyFixture(const std::string& name);

// Writes every prefix of the fixture (0 to size - 1 bytes) to a file in a fresh folder and
// loads it with the loader; returns how often each result came back. Each prefix that does
// not parse as XML must give parseFailure (checked with gtest); bad files are removed.
// A large fixture of repeated records may be cut only in its first `head` and last `tail`
// bytes: the records between repeat cuts already made.
std::map<int, int> TruncationSweep(const std::string& fixture, int parseFailure,
                                   const std::function<int(const std::string& path)>& loader,
                                   size_t head = SIZE_MAX, size_t tail = 0);

// Number of files in the folder whose names contain the text.
int CountFilesContaining(const std::filesystem::path& folder, const std::string& text);

// While it lives, every read of the store file at the path fails with the error number
// (reads go through ReadXmlStoreFile); works for root too, unlike file permissions.
class ScopedReadFault {
 public:
  ScopedReadFault(const std::filesystem::path& path, int error);
  ~ScopedReadFault();
  ScopedReadFault(const ScopedReadFault&) = delete;
  ScopedReadFault& operator=(const ScopedReadFault&) = delete;
};

}  // namespace tavix::test
