# Target helpers: one target per folder, with the folder's level checked.
include(${CMAKE_CURRENT_LIST_DIR}/Levels.cmake)

# Adds a source folder once it has a CMakeLists.txt of its own.
macro(tavix_add_folder folder)
  if(EXISTS ${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    add_subdirectory(${folder})
  endif()
endmacro()

# tavix_library(NAME <target> [TYPE STATIC|SHARED|MODULE|EXECUTABLE] [OUTPUT_NAME <name>]
#               [UNITY] [SOURCES ...] [DEPENDS <tavix targets>] [LINKS <other libraries>])
# Sources default to the *.cpp and *.h files of the calling folder (not its sub-folders).
# With UNITY the sources compile TAVIX_LIBRARY_UNITY_SIZE to a unit (tavix_unity below).
function(tavix_library)
  cmake_parse_arguments(A "UNITY" "NAME;TYPE;OUTPUT_NAME" "SOURCES;DEPENDS;LINKS" ${ARGN})
  if(NOT A_TYPE)
    set(A_TYPE STATIC)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  tavix_folder_level("${folder}" level maxdep)
  if(level EQUAL -2)
    message(FATAL_ERROR "${folder}: no level in the level table (cmake/Levels.cmake)")
  endif()
  if(NOT A_SOURCES)
    file(GLOB A_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  if(NOT A_SOURCES MATCHES "\\.cpp")
    message(STATUS "${folder}: no sources yet, target ${A_NAME} skipped")
    return()
  endif()
  if(A_TYPE STREQUAL "EXECUTABLE")
    add_executable(${A_NAME} ${A_SOURCES})
  else()
    add_library(${A_NAME} ${A_TYPE} ${A_SOURCES})
  endif()
  if(A_UNITY AND TAVIX_LIBRARY_UNITY)
    tavix_unity(${A_NAME} ${TAVIX_LIBRARY_UNITY_SIZE} ${A_SOURCES})
  endif()
  if(A_OUTPUT_NAME)
    set_target_properties(${A_NAME} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  set_target_properties(${A_NAME} PROPERTIES TAVIX_LEVEL ${level} TAVIX_FOLDER ${folder})
  target_include_directories(${A_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  tavix_warnings(${A_NAME})
  foreach(dep IN LISTS A_DEPENDS)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${A_NAME}: ${dep} is not defined yet (folders are added in level order)")
    endif()
    get_target_property(dep_level ${dep} TAVIX_LEVEL)
    get_target_property(dep_folder ${dep} TAVIX_FOLDER)
    # Targets of one folder may use each other (a folder's small library beside its program).
    if(dep_level GREATER maxdep AND NOT dep_folder STREQUAL folder)
      message(FATAL_ERROR "${folder} (level ${level}) may not use ${dep_folder} (level ${dep_level})")
    endif()
  endforeach()
  if(level LESS 50 AND "Qt6::Widgets" IN_LIST A_LINKS)
    message(FATAL_ERROR "${folder}: levels below the widget layer may not link Qt Widgets")
  endif()
  target_link_libraries(${A_NAME} PUBLIC ${A_DEPENDS} ${A_LINKS})
endfunction()

function(tavix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wold-style-cast -Wnon-virtual-dtor)
  if(TAVIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The UI-thread checks (platform/ThreadCheck.h): on in debug builds and in every build that
# makes the tests (the default), off in a release build without tests.
if(CMAKE_BUILD_TYPE STREQUAL "Debug" OR BUILD_TESTING)
  set(tavix_thread_checks_default ON)
else()
  set(tavix_thread_checks_default OFF)
endif()
option(TAVIX_THREAD_CHECKS "Abort when a UI-only method runs off the UI thread" ${tavix_thread_checks_default})

# tavix_thread_checks(<target>): the target's sources may use TAVIX_ASSERT_UI_THREAD().
function(tavix_thread_checks target)
  if(TAVIX_THREAD_CHECKS)
    target_compile_definitions(${target} PRIVATE TAVIX_THREAD_CHECKS=1)
  else()
    target_compile_definitions(${target} PRIVATE TAVIX_THREAD_CHECKS=0)
  endif()
endfunction()

# The environment of test processes that have no test main of ours (fuzz targets):
# pinned zone and locale, temporary home folders, offscreen Qt. Test mains set the same
# values themselves, with fresh temporary folders per process.
set(TAVIX_TEST_HOME ${CMAKE_BINARY_DIR}/Testing/home)
# Sources generated for the tests (tests/BuildPaths.cpp).
set(TAVIX_TEST_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${TAVIX_TEST_HOME}/config ${TAVIX_TEST_HOME}/tavix)
set(TAVIX_TEST_ENV
  "TZ=CET-1CEST,M3.5.0,M10.5.0/3"
  "LC_ALL=C.UTF-8"
  "HOME=${TAVIX_TEST_HOME}"
  "XDG_CONFIG_HOME=${TAVIX_TEST_HOME}/config"
  "TAVIX_HOME=${TAVIX_TEST_HOME}/tavix"
  "QT_QPA_PLATFORM=offscreen"
  "TAVIX_SOUND_DEVICE=none"
  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
)

# Seconds a test may run: ThreadSanitizer slows the decoding tests (the software decode
# board's four processors, say) about fiftyfold.
if(TAVIX_TSAN)
  set(TAVIX_TEST_TIMEOUT 400)
else()
  set(TAVIX_TEST_TIMEOUT 120)
endif()

# tavix_test_suite(FOLDER <source folder> [GUI] DEPENDS <targets> [LINKS ...] [LABELS ...])
# One test executable per folder: tests/<folder>/*.cpp, named test_<folder>; its sources
# compile TAVIX_TEST_UNITY_SIZE to a unit (tavix_unity below). Its tests carry
# the label <folder> (with '_' for '/') and the given LABELS; for each of those the target
# tests_<label> builds every suite that carries it.
function(tavix_test_suite)
  cmake_parse_arguments(A "GUI" "FOLDER" "DEPENDS;LINKS;LABELS" ${ARGN})
  string(REPLACE "/" "_" stem "${A_FOLDER}")
  set(name test_${stem})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${A_FOLDER})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT sources MATCHES "\\.cpp")
    return()
  endif()
  foreach(dep IN LISTS A_DEPENDS)
    if(NOT TARGET ${dep})
      message(STATUS "tests of ${A_FOLDER} skipped: ${dep} is not built yet")
      return()
    endif()
  endforeach()
  add_executable(${name} ${sources})
  if(TAVIX_TEST_UNITY)
    tavix_unity(${name} ${TAVIX_TEST_UNITY_SIZE} ${sources})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test code is compiled lightly optimised: a quarter less compile time than -O2 (most of
  # it is gtest's templates), while the code under test keeps its own flags.
  target_compile_options(${name} PRIVATE -Og)
  tavix_warnings(${name})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE tavix_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE tavix_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPENDS} ${A_LINKS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(A_GUI)
    tavix_pch(${name} test_gui)
  else()
    tavix_pch(${name} test)
  endif()
  # One ctest test per gtest suite: the suite's tests run in one process, as they do when the
  # program is run by hand (a process start is a third of a sanitizer test's time). The
  # suites are listed when ctest starts, from the program as built.
  set(labels ${stem} ${A_LABELS})
  tavix_test_groups(${name} "${labels}")
  if(A_LABELS)
    foreach(label IN LISTS A_LABELS)
      if(NOT TARGET tests_${label})
        add_custom_target(tests_${label})
      endif()
      add_dependencies(tests_${label} ${name})
    endforeach()
  endif()
endfunction()

# tavix_test_groups(<target> <labels>): the include file through which ctest lists the
# program's suites (cmake/TestGroupsList.cmake), again whenever the program is newer than
# the list. The test main sets the environment itself.
function(tavix_test_groups target labels)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  # A suite may take the per-test bound for each of its tests, up to a cap.
  math(EXPR cap "${TAVIX_TEST_TIMEOUT} * 3")
  if(cap LESS 900)
    set(cap 900)
  endif()
  set(exe "$<TARGET_FILE:${target}>")
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(EXISTS [==[${exe}]==])
  if(NOT EXISTS [==[${list_file}]==] OR
     NOT [==[${list_file}]==] IS_NEWER_THAN [==[${exe}]==] OR
     NOT [==[${list_file}]==] IS_NEWER_THAN \${CMAKE_CURRENT_LIST_FILE})
    include([==[${PROJECT_SOURCE_DIR}/cmake/TestGroupsList.cmake]==])
    tavix_list_test_groups([==[${exe}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${list_file}]==]
                           [==[${labels}]==] ${TAVIX_TEST_TIMEOUT} ${cap} ${target}_TESTS)
  endif()
  include([==[${list_file}]==])
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Unity builds: every test program, and a tavix_library given UNITY, compiles its sources
# 16 to a unit (TAVIX_TEST_UNITY_SIZE, TAVIX_LIBRARY_UNITY_SIZE), in generated files that
# include them by their path below the checkout (CMake's own unity files name them by
# absolute path, which keeps ccache from serving another checkout). The units take the folder's sources by glob, in name order, so a new
# file joins a unit by itself. The merged files share one translation unit: file-local
# names (anonymous namespaces, static functions, using-directives, macros) of one spelling
# in two of them clash. Rename in the file; a test source, whose tests sit in its anonymous
# namespace, can instead nest that in a namespace named for the file (namespace tavix {
# namespace device_login_test { namespace { ... } } }). A source that must stay alone opts
# out in its folder's CMakeLists.txt, before the target is made:
#   set_source_files_properties(Foo.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# (the same for a source in which gcc 12 at -O2 reports a false -Wmaybe-uninitialized or
# -Warray-bounds only inside a unit, where more of its callees inline). A page source names
# its page class in full, or by an alias named for its file, never by a short file-scope
# alias (`using P = ...`), which would clash with the next page's in a unit. A devsim record file takes its bytes, text and put-when-missing helpers from
# RecordDefaultParts.h rather than copies of its own.
# -DTAVIX_UNITY_WHOLE=ON puts each target's sources in one unit, which shows every clash
# between them at once (the batches move as files come and go); -DTAVIX_TEST_UNITY=OFF and
# -DTAVIX_LIBRARY_UNITY=OFF compile every source on its own.
option(TAVIX_TEST_UNITY "Unity builds of the test programs" ON)
set(TAVIX_TEST_UNITY_SIZE 16 CACHE STRING "Sources a test program compiles to a unit")
set(TAVIX_LIBRARY_UNITY_SIZE 16 CACHE STRING "Sources a unity-built library compiles to a unit")
option(TAVIX_LIBRARY_UNITY "Unity builds of the libraries with many small sources" ON)

function(tavix_unity target size)
  if(TAVIX_UNITY_WHOLE)
    set(size 100000)
  endif()
  set(sources ${ARGN})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/unity/${target})
  set(units "")
  set(content "")
  set(count 0)
  foreach(source IN LISTS sources)
    # Sources with flags of their own compile alone, with them.
    get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
    get_source_file_property(options ${source} COMPILE_OPTIONS)
    get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
    if(skip OR options OR definitions)
      continue()
    endif()
    # Kept in the target for editors, compiled through the unit.
    set_source_files_properties(${source} PROPERTIES HEADER_FILE_ONLY ON)
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source})
    string(APPEND content "#include \"${path}\"\n")
    math(EXPR count "${count} + 1")
    list(LENGTH units index)
    if(count EQUAL size)
      file(CONFIGURE OUTPUT ${dir}/unit_${index}.cpp CONTENT "${content}")
      list(APPEND units ${dir}/unit_${index}.cpp)
      set(content "")
      set(count 0)
    endif()
  endforeach()
  if(count GREATER 0)
    list(LENGTH units index)
    file(CONFIGURE OUTPUT ${dir}/unit_${index}.cpp CONTENT "${content}")
    list(APPEND units ${dir}/unit_${index}.cpp)
  endif()
  target_sources(${target} PRIVATE ${units})
endfunction()

# Precompiled headers (gcc). Each set is compiled once, by a small object library with the
# flags of its users, and reused by all of them:
#   test       gtest and the standard headers most tests use (no Qt header: tests that
#              include none may use Qt's keywords, slots and emit, as names);
#   test_gui   the same and the common Qt Widgets headers, for GUI suites.
# Not for the libraries: with the standard headers precompiled, gcc 12 reports false
# -Warray-bounds in inlined std::string code of some sources at -O2, and instruments the
# standard library's inline code of library sources for UBSan's vptr check, which then
# fails in std::shared_ptr's release (in the test programs' code only 2 units of 166 gain
# a few checks, which pass).
# gcc uses a precompiled header only where the macros defined when it was built are defined
# the same way (-Winvalid-pch with -Werror stops the build otherwise), so each set is built
# with the fewest definitions of its users. -DTAVIX_PCH=OFF builds without them; a source
# can opt out with SKIP_PRECOMPILE_HEADERS.
option(TAVIX_PCH "Precompiled headers (gcc)" ON)
set(TAVIX_PCH_TEST_HEADERS <gtest/gtest.h>
  <algorithm> <atomic> <chrono> <condition_variable> <cstdint> <cstring> <filesystem>
  <fstream> <functional> <map> <memory> <mutex> <set> <string> <thread> <vector>)
set(TAVIX_PCH_WIDGETS_HEADERS
  <QApplication> <QCoreApplication> <QWidget> <QImage> <QString> <QAbstractButton>
  <QPushButton> <QLabel> <QLineEdit> <QComboBox>)

function(tavix_pch target kind)
  # clang refuses a precompiled header built with other -D flags than its user's.
  if(NOT TAVIX_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(donor tavix_pch_${kind})
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/generated/${donor}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header's compilation unit.\n")
    add_library(${donor} OBJECT ${source})
    tavix_warnings(${donor})
    # The test programs' own flags.
    target_compile_options(${donor} PRIVATE -Og)
    target_link_libraries(${donor} PRIVATE Qt6::Core GTest::gtest)
    set(headers ${TAVIX_PCH_TEST_HEADERS})
    if(kind STREQUAL "test_gui")
      target_link_libraries(${donor} PRIVATE Qt6::Widgets)
      list(APPEND headers ${TAVIX_PCH_WIDGETS_HEADERS})
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${donor})
endfunction()

# tavix_fuzz_target(NAME <name> SOURCES ... DEPENDS ... [CORPUS <dir>])
# With TAVIX_FUZZ the target is a libFuzzer binary, run briefly on its seed corpus;
# otherwise a replay driver feeds it every seed file. Both are tests with the label "fuzz".
function(tavix_fuzz_target)
  cmake_parse_arguments(A "" "NAME;CORPUS" "SOURCES;DEPENDS;LINKS" ${ARGN})
  foreach(dep IN LISTS A_DEPENDS)
    if(NOT TARGET ${dep})
      # Under `make fuzz` every listed target must build: a skip would go unnoticed.
      if(TAVIX_FUZZ)
        message(FATAL_ERROR "fuzz target ${A_NAME} cannot be built: ${dep} is not defined")
      endif()
      message(STATUS "fuzz target ${A_NAME} skipped: ${dep} is not built yet")
      return()
    endif()
  endforeach()
  if(NOT A_CORPUS)
    set(A_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${A_NAME})
  endif()
  # Every target runs with the log silenced (tests/fuzz/QuietLog.cpp).
  add_executable(${A_NAME} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/QuietLog.cpp)
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  tavix_warnings(${A_NAME})
  target_include_directories(${A_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPENDS} ${A_LINKS} tavixplatform)
  if(TAVIX_FUZZ)
    target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_BINARY_DIR}/fuzz-work/${A_NAME})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME fuzz.${A_NAME} COMMAND ${A_NAME} -max_total_time=10 -timeout=5 ${work} ${A_CORPUS})
  else()
    target_link_libraries(${A_NAME} PRIVATE tavix_fuzz_replay)
    add_test(NAME fuzz.${A_NAME} COMMAND ${A_NAME} ${A_CORPUS})
  endif()
  # `make fuzz` builds the fuzz targets alone (and what they link), under this name.
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${A_NAME})
  # A log line ("WARNING file.cpp:12: ...") in the output means the log was not silenced.
  set_tests_properties(fuzz.${A_NAME} PROPERTIES ENVIRONMENT "${TAVIX_TEST_ENV}" LABELS "fuzz" TIMEOUT 120
                       FAIL_REGULAR_EXPRESSION "(DEBUG|INFO|WARNING|ERROR) [A-Za-z0-9_]+\\.(cpp|h):[0-9]+: ")
endfunction()

function(tavix_add_level_check)
  add_custom_target(level_check ALL
    COMMAND ${CMAKE_COMMAND} -DSRC=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/LevelCheck.cmake
    COMMENT "Checking include levels"
    VERBATIM)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Resources.cmake)
