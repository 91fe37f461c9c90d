# Shared helpers for the project's CMake files.

set(HALVERN_PLATFORM_LIBS "" CACHE INTERNAL "")

# The standard headers nearly every source file of the app includes, precompiled once: parsing them
# again in each file was a large share of the build. Every library reads the one precompiled file of
# halvern_pch (same flags as theirs), not one each: a copy per library cost 65 MB of disk apiece,
# about 1.4 GB a build folder, which a nearly full disk did not have.
set(HALVERN_COMMON_HEADERS <algorithm> <cmath> <cstdint> <functional> <map> <memory> <mutex> <optional>
    <string> <string_view> <vector>)

function(_halvern_library_pch target)
  if(NOT TARGET halvern_pch)
    set(src ${CMAKE_BINARY_DIR}/halvern_pch.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "// The precompiled standard headers every library of the app shares.\n")
    endif()
    add_library(halvern_pch OBJECT ${src})
    target_precompile_headers(halvern_pch PRIVATE ${HALVERN_COMMON_HEADERS})
    _halvern_unity(halvern_pch)
  endif()
  target_precompile_headers(${target} REUSE_FROM halvern_pch)
endfunction()

# _halvern_unity(TARGET): see HALVERN_UNITY; the test programs are unity builds too.
function(_halvern_unity target)
  if(HALVERN_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # A batch includes its source files, so GCC reads a type in a file's unnamed namespace as a
    # header's and warns on every class of that file that uses one; compiled file by file, no
    # such class leaves its file. The warning (and its switch) is GCC's own; clang has neither.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# _halvern_include_tree(TARGET REL DIR): TARGET's headers are included by REL/File.h, and only
# through a tree of its own in the build folder (build/inc/TARGET/REL, a link to DIR), so a
# library sees its own headers and those of the libraries it declares, nothing else: including an
# undeclared library's header fails to compile.
function(_halvern_include_tree target rel dir)
  set(inc ${CMAKE_BINARY_DIR}/inc/${target})
  file(REMOVE_RECURSE ${inc})
  get_filename_component(parent ${inc}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${dir} ${inc}/${rel} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${inc})
endfunction()

# halvern_platform_library(NAME [DEPS lib...]): a Platform/<Family> static library from every
# .cpp in the calling folder; its headers are "Family/File.h".
function(halvern_platform_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  _halvern_library_pch(${name})
  _halvern_unity(${name})
  get_filename_component(family ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  _halvern_include_tree(${name} ${family} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${name} PUBLIC HALVERN_RESOURCES_DIR="${HALVERN_RESOURCES_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  set(HALVERN_PLATFORM_LIBS ${HALVERN_PLATFORM_LIBS} ${name} CACHE INTERNAL "")
  set_property(GLOBAL PROPERTY HALVERN_LIBRARY_FOR_Platform/${family} ${name})
endfunction()

# halvern_module(NAME [DEPS target...]): one static library over every .cpp under the calling
# folder, a module folder directly under Classes/ named after the module. Its headers are
# "Module/File.h" (sub-folders keep their path: "ZadiviDav/Data/SafeBoxCipher.h").
function(halvern_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(RELATIVE_PATH rel ${HALVERN_SOURCE_DIR}/Classes ${dir})
  if(NOT rel STREQUAL name)
    message(FATAL_ERROR "module ${name} must be the folder Classes/${name} (it is Classes/${rel})")
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    message(FATAL_ERROR "module ${name} (${dir}) has no sources")
  endif()
  add_library(${name} STATIC ${srcs})
  _halvern_library_pch(${name})
  _halvern_unity(${name})
  _halvern_include_tree(${name} ${name} ${dir})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  # Tests find the library to link from the folder they mirror.
  set_property(GLOBAL PROPERTY HALVERN_LIBRARY_FOR_Classes/${name} ${name})
  set_property(GLOBAL APPEND PROPERTY HALVERN_MODULES ${name})
endfunction()

# halvern_test_target(TARGET): a test program or test helper library, compiled without
# optimisation (and without debug information unless HALVERN_DEBUG_INFO asks for it): the tests'
# time goes into compiling them, while the code they test comes optimised from its library.
# Test programs share one precompiled GoogleTest (made with halvern_test_support, whose flags they
# have); NO_GTEST for a test helper program that is no GoogleTest.
function(halvern_test_target target)
  cmake_parse_arguments(ARG "NO_GTEST" "" "" ${ARGN})
  if(HALVERN_DEBUG_INFO OR CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -O0)
  else()
    target_compile_options(${target} PRIVATE -O0 -g0)
  endif()
  _halvern_unity(${target})
  if(ARG_NO_GTEST)
    target_precompile_headers(${target} PRIVATE ${HALVERN_COMMON_HEADERS})
  elseif(target STREQUAL "halvern_test_support")
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h> ${HALVERN_COMMON_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM halvern_test_support)
  endif()
endfunction()
