#include "ui/base/CTextSplitter.h"

namespace tavix {

void CTextSplitter::SetSeparator(const std::string& separator) { separator_ = separator; }

void CTextSplitter::SetTrim(bool on) { trim_ = on; }

bool CTextSplitter::Split(const std::string&) { return false; }

int CTextSplitter::GetCount() const { return static_cast<int>(tokens_.size()); }

std::string CTextSplitter::GetToken(int) { return {}; }

int CTextSplitter::GetTokenNumber(int) { return 0; }

}  // namespace tavix
