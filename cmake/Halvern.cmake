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
  target_include_directories(${name} PUBLIC ${HALVERN_SOURCE_DIR}/Platform)
  target_compile_definitions(${name} PUBLIC HALVERN_RESOURCES_DIR="${HALVERN_RESOURCES_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  set(HALVERN_PLATFORM_LIBS ${HALVERN_PLATFORM_LIBS} ${name} CACHE INTERNAL "")
endfunction()

# halvern_module(NAME [DEPS target...]): one static library over every .cpp under the calling
# folder of Classes/, leaving out sub-folders that hold a module of their own (a CMakeLists.txt).
# A module's headers are included by their path from Classes/ ("AppShell/Configuration.h"), and
# only through the module's own include tree in the build folder: a module sees its own headers
# and those of the modules it declares (directly or through them), nothing else, so including an
# undeclared module's header fails to compile.
function(halvern_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH rel ${HALVERN_SOURCE_DIR}/Classes ${dir})

  # Sub-folders that are modules of their own.
  file(GLOB_RECURSE nested_lists CONFIGURE_DEPENDS ${dir}/*/CMakeLists.txt)
  set(nested "")
  foreach(l ${nested_lists})
    get_filename_component(d ${l} DIRECTORY)
    list(APPEND nested ${d})
  endforeach()

  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(n ${nested})
    list(FILTER srcs EXCLUDE REGEX "^${n}/")
  endforeach()
  if(NOT srcs)
    message(FATAL_ERROR "module ${name} (${dir}) has no sources")
  endif()
  add_library(${name} STATIC ${srcs})

  # The include tree: build/modinc/NAME/<rel>, a link to the module's folder; where the folder
  # holds nested modules, a real folder whose entries link to everything but those.
  set(inc ${CMAKE_BINARY_DIR}/modinc/${name})
  file(REMOVE_RECURSE ${inc})
  get_filename_component(parent ${inc}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(nested)
    file(MAKE_DIRECTORY ${inc}/${rel})
    file(GLOB entries RELATIVE ${dir} ${dir}/*)
    foreach(e ${entries})
      if(NOT "${dir}/${e}" IN_LIST nested AND NOT e STREQUAL "CMakeLists.txt")
        file(CREATE_LINK ${dir}/${e} ${inc}/${rel}/${e} SYMBOLIC)
      endif()
    endforeach()
    # A new file in the folder must reach the tree: re-run the configuration when the folder changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir})
  else()
    file(CREATE_LINK ${dir} ${inc}/${rel} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${inc})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})

  # Tests find the library to link from the folder they mirror.
  set_property(GLOBAL PROPERTY HALVERN_MODULE_FOR_${rel} ${name})
  set_property(GLOBAL APPEND PROPERTY HALVERN_MODULES ${name})
endfunction()
