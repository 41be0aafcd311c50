#pragma once
// Where this checkout and its build lie. The values live in one source generated per build
// (tests/CMakeLists.txt), so files that include this header compile alike in every checkout.
namespace tavix::test::build_paths {

const char* SourceDir();
const char* ResourcesDir();
const char* BinDir();
const char* Skingen();
const char* PrintSettings();
const char* RelayhubLibrary();
const char* TapeplugLibrary();
const char* BaseplugLibrary();
const char* FixtureEnrollee();
const char* FixtureNoentry();

}  // namespace tavix::test::build_paths

#define TAVIX_SOURCE_DIR (::tavix::test::build_paths::SourceDir())
#define TAVIX_RESOURCES_DIR (::tavix::test::build_paths::ResourcesDir())
#define TAVIX_BIN_DIR (::tavix::test::build_paths::BinDir())
#define TAVIX_SKINGEN (::tavix::test::build_paths::Skingen())
#define TAVIX_PRINT_SETTINGS (::tavix::test::build_paths::PrintSettings())
#define TAVIX_RELAYHUB_LIBRARY (::tavix::test::build_paths::RelayhubLibrary())
#define TAVIX_TAPEPLUG_LIBRARY (::tavix::test::build_paths::TapeplugLibrary())
#define TAVIX_BASEPLUG_LIBRARY (::tavix::test::build_paths::BaseplugLibrary())
#define TAVIX_FIXTURE_ENROLLEE (::tavix::test::build_paths::FixtureEnrollee())
#define TAVIX_FIXTURE_NOENTRY (::tavix::test::build_paths::FixtureNoentry())
