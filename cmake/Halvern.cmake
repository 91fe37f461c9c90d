# Shared helpers for the project's CMake files.

set(HALVERN_PLATFORM_LIBS "" CACHE INTERNAL "")

# halvern_platform_library(NAME [DEPS lib...]): a Platform/<family> static library from every
# .cpp in the calling folder, with the project root on the include path.
function(halvern_platform_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${HALVERN_SOURCE_DIR} ${HALVERN_SOURCE_DIR}/Platform)
  target_compile_definitions(${name} PUBLIC HALVERN_RESOURCES_DIR="${HALVERN_RESOURCES_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  set(HALVERN_PLATFORM_LIBS ${HALVERN_PLATFORM_LIBS} ${name} CACHE INTERNAL "")
endfunction()

# Every folder under Classes/ is on the app's include path, so a module includes another's public
# header by file name, as the phone's project did.
function(halvern_module_includes target)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${HALVERN_SOURCE_DIR}/Classes/*.h)
  set(dirs ${HALVERN_SOURCE_DIR}/Classes)
  foreach(h ${headers})
    get_filename_component(d ${h} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  target_include_directories(${target} PUBLIC ${dirs})
endfunction()
