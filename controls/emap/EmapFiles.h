#pragma once
// File access of the model's documents.
#include <string>
#include <string_view>

namespace tavix::emap {

// Reads a regular file of at most 64 MiB whole; false for anything else (missing, a folder,
// a device, unreadable, too large).
bool ReadDocumentFile(const std::string& path, std::string& text);
// Replaces the file with the text whole or not at all; false when that fails.
bool WriteDocumentFile(const std::string& path, std::string_view text);

}  // namespace tavix::emap
