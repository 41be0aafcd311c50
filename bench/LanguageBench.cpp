// Text lookups per second through the language service on a generated language file of
// 3,000 keys in section "String" (and a smaller "Interface" section before it), beside the
// uncached INI read of the same texts. One text in ten is missing from the file and comes
// back as itself.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ProfileIni.h"
#include "ui/base/CInitLanguage.h"

namespace {

constexpr int kKeys = 3000;
constexpr int kMissingEvery = 10;

std::string g_root;
std::string g_file;
std::vector<std::string> g_texts;  // the lookup order

std::string EnglishText(int i) {
  static const char* const kWords[] = {"Channel", "Device", "Alarm", "Record", "Playback", "Login", "Failed",
                                       "Please select", "Save", "Output", "Schedule", "Decoder"};
  std::string text = kWords[i % 12];
  text += " ";
  text += kWords[(i / 12) % 12];
  text += " text " + std::to_string(i);
  if (i % 7 == 0) text += " [FilePath] could not be opened!";
  return text;
}

void WriteLanguageFile() {
  std::ofstream out(g_file, std::ios::binary);
  out << "; generated language file\r\n[Interface]\r\n";
  for (int i = 0; i < 200; ++i) out << "Font" << i << "=Sans " << i << "\r\n";
  out << "[String]\r\n";
  for (int i = 0; i < kKeys; ++i) {
    out << EnglishText(i) << "=\xC3\x9C" "bersetzung " << i << " des Textes\r\n";
  }
  for (int i = 0; i < kKeys; ++i) {
    g_texts.push_back(i % kMissingEvery == 0 ? "Not translated " + std::to_string(i) : EnglishText((i * 7919) % kKeys));
  }
}

void BM_LanguageLookup(benchmark::State& state) {
  tavix::CInitLanguage* lang = tavix::CInitLanguage::GetInstance();
  size_t i = static_cast<size_t>(state.thread_index()) * 97;
  size_t bytes = 0;
  for (auto _ : state) {
    std::string value = lang->GetString(g_texts[i]);
    bytes += value.size();
    benchmark::DoNotOptimize(value);
    if (++i == g_texts.size()) i = 0;
  }
  if (bytes == 0) state.SkipWithError("no text came back");
  state.SetItemsProcessed(state.iterations());
}

// The same lookups through the INI read, which reads and parses the file every time.
void BM_UncachedIniRead(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    std::string value = tavix::platform::GetPrivateProfileString("String", g_texts[i], "", 300, g_file);
    benchmark::DoNotOptimize(value);
    if (++i == g_texts.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LanguageLookup)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LanguageLookup)->Unit(benchmark::kMicrosecond)->UseRealTime()->Threads(4);
BENCHMARK(BM_UncachedIniRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavix-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return 1;
  g_root = pattern;
  g_file = g_root + "/Language.ini";
  WriteLanguageFile();
  tavix::CInitLanguage::GetInstance()->SetLanguageFile(g_file);
  // A wrong file would measure nothing: check one known translation first.
  if (tavix::CInitLanguage::GetInstance()->GetString(EnglishText(1)) == EnglishText(1)) {
    std::fprintf(stderr, "language file not read\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  tavix::CInitLanguage::ReleaseInstance();
  std::filesystem::remove_all(g_root);
  benchmark::Shutdown();
  return 0;
}
