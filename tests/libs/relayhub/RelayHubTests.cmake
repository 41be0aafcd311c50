# The proxy's tests build its sources in (to reach its classes) and load the built
# library, its plug-ins and test plug-ins from temporary folders.
get_target_property(relayhub_sources relayhub SOURCES)
target_sources(test_libs_relayhub PRIVATE ${relayhub_sources})

foreach(variant IN ITEMS fixture_relay_enrollee fixture_relay_noentry)
  add_library(${variant} MODULE ${CMAKE_CURRENT_SOURCE_DIR}/libs/relayhub/plugin/FixtureEnrollee.cpp)
  set_target_properties(${variant} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests PREFIX "lib")
  target_include_directories(${variant} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${variant} PRIVATE tavix_devproto Threads::Threads)
  tavix_warnings(${variant})
endforeach()
target_compile_definitions(fixture_relay_noentry PRIVATE FIXTURE_WITHOUT_CLEANUP)

add_dependencies(test_libs_relayhub relayhub tapeplug baseplug fixture_relay_enrollee fixture_relay_noentry)
# Their paths are in tests/BuildPaths.h.
