#pragma once
// The language service: every visible text is looked up by its English text in section
// "String" of the selected language file; a missing or empty translation gives the English
// text itself. There is no cache: every lookup reads the file.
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

  // Replaces the language file path; nothing is read now. Returns true.
  bool SetLanguageFile(std::string path);
  const std::string& GetLanguageFile() const { return languageFile_; }

  // The translation of the text, or the text itself.
  std::string GetString(std::string text) const;

  // Translates the window's caption and the texts of its direct children; edit boxes, the
  // video window control and windows marked "no translate" keep their texts.
  void TranslateWindow(ITextWindow* window) const;

  // The longest translation, in characters: longer values are cut.
  static constexpr size_t kMaxTranslation = 299;

 private:
  CInitLanguage() = default;
  std::string languageFile_;
};

}  // namespace tavix
