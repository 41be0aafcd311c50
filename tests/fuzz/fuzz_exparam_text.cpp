// Feeds arbitrary bytes to the host's parameter-text parser and the text splitter under it,
// and checks what must hold for any text: a bare text is its own address, an added entry
// reads back, the platform list splitters stay within their slots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/optionhost/model/ExParamText.h"
#include "controls/optionhost/model/PlatformPages.h"
#include "ui/base/CTextSplitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace tavix;
  using namespace tavix::optionhost;

  CExParamText param(text);
  for (const char* key : {"IP", "PORT", "OcxTag", "OemTag", "IniFile", "DdnsNum", "DdnsUrl_0"}) param.Get(key);
  for (const auto& entry : param.Entries()) {
    if (entry.first.empty()) std::abort();
  }
  if (!param.IsParamForm()) {
    const std::string whole = param.Get("IP");
    if (whole.size() > text.size()) std::abort();
    if (param.AddEntry("IP[:]x") != text) std::abort();
  } else {
    // A fresh key added last reads back, whatever the text held before.
    param.AddEntry(ExParamEntry("FuzzProbeKey", "42"));
    if (param.Get("fuzzprobekey") != "42") std::abort();
  }
  ShiftUserName(text);

  CTextSplitter splitter;
  for (const char* separator : {"\r\n", "[:]", "&&", ":"}) {
    splitter.SetSeparator(separator);
    const bool split = splitter.Split(text);
    if (split != !text.empty()) std::abort();
    size_t bytes = 0;
    for (const std::string& token : splitter.Tokens()) bytes += token.size();
    if (bytes > text.size()) std::abort();
    for (int i = 0; i <= splitter.GetCount(); ++i) splitter.GetToken(-1);
  }

  std::vector<std::string> slots;
  const int count = SplitDoubleAmpList(text, slots, 32, 1024);
  if (count > 32 || slots.size() > 32) std::abort();
  for (const std::string& slot : slots) {
    std::string key;
    if (slot.size() > 1023) std::abort();
    if (SplitKeyValue(slot, key, 32) == 0 && key.size() > 31) std::abort();
  }
  IsDottedIpv4(text);
  return 0;
}
