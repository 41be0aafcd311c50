#pragma once
// The language service: every visible text is looked up by its English text in section
// "String" of the selected language file; a missing or empty translation gives the English
// text itself. The file is parsed once and parsed again when another file is set or its
// stamp (device, inode, size, modification time to the nanosecond) changes; the stamp is
// taken at most once per check interval on the monotonic clock, so a change of the file is
// seen by the first lookup after the interval. A file that is missing or unreadable gives
// the English texts, as the INI read would. Lookups may come from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>

namespace tavix {

class ITextWindow;

class CInitLanguage {
 public:
  // The process-wide service, created on first use (no lock: created on the UI thread at
  // start-up, before other threads run).
  static CInitLanguage* GetInstance();
  // Deletes the service; a later GetInstance creates a new, empty one. A second call does
  // nothing.
  static void ReleaseInstance();

  // Replaces the language file path and drops the parsed file; nothing is read now.
  // Returns true.
  bool SetLanguageFile(std::string path);
  std::string GetLanguageFile() const;

  // The translation of the text, or the text itself.
  std::string GetString(std::string text) const;

  // How long a taken stamp holds, in milliseconds of the monotonic clock; 0 takes it on
  // every lookup. Any thread.
  void SetStampInterval(int64_t ms);
  static constexpr int64_t kStampIntervalMs = 1000;

  // Translates the window's caption and the texts of its direct children; edit boxes, the
  // video window control and windows marked "no translate" keep their texts.
  void TranslateWindow(ITextWindow* window) const;

  // The longest translation, in characters: longer values are cut.
  static constexpr size_t kMaxTranslation = 299;

  ~CInitLanguage();
  CInitLanguage(const CInitLanguage&) = delete;
  CInitLanguage& operator=(const CInitLanguage&) = delete;

 private:
  struct Parsed;
  CInitLanguage();
  bool StampHolds(int64_t now) const;

  mutable std::shared_mutex mutex_;  // guards the path and the parsed file
  std::string languageFile_;
  std::unique_ptr<Parsed> parsed_;
  // Lock-free: only decide whether a lookup takes the stamp.
  std::atomic<int64_t> stampInterval_{kStampIntervalMs};
  mutable std::atomic<int64_t> nextStampMs_{0};  // the parsed stamp holds until then
};

// The translation of the English text by the process-wide service (the text itself when
// the language lacks it).
std::string Tr(const std::string& english);

}  // namespace tavix
