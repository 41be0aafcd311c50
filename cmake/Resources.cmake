# Shipped read-only files: resources/ is copied to bin/resources/ (the module folder's
# resources folder) whenever one of its files changes.
set(TAVIX_RESOURCES_SOURCE ${PROJECT_SOURCE_DIR}/resources)
set(TAVIX_RESOURCES_OUTPUT ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/resources)
file(GLOB_RECURSE tavix_resource_files CONFIGURE_DEPENDS ${TAVIX_RESOURCES_SOURCE}/*)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/resources.stamp
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${TAVIX_RESOURCES_SOURCE} ${TAVIX_RESOURCES_OUTPUT}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/resources.stamp
  DEPENDS ${tavix_resource_files}
  COMMENT "Copying resources to ${TAVIX_RESOURCES_OUTPUT}"
  VERBATIM)
add_custom_target(resources ALL DEPENDS ${CMAKE_BINARY_DIR}/resources.stamp)
