#pragma once
// The face of a stand-in control: the translated "not available" centred on a dark
// background, translated again whenever the host names its language file.
#include <QLabel>
#include <string>

namespace tavix::hdstubs {

class CNotAvailableArea : public QLabel {
 public:
  static constexpr const char* kText = "not available";
  explicit CNotAvailableArea(QWidget* parent);
  // Translates the text through section "String" of the language file.
  void SetLanguageFile(const std::string& path);
  const std::string& LanguageFile() const { return languageFile_; }

 private:
  std::string languageFile_;
};

}  // namespace tavix::hdstubs
