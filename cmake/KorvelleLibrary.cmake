# korvelle_library(NAME <target> [DEPS <targets>...] [NO_PCH])
# A library made of every .cpp in the calling folder. Adding a source file
# needs no edit here; re-run CMake (the glob is checked at build time).
function(korvelle_library)
  cmake_parse_arguments(KL "NO_PCH" "NAME" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(_sources AND KORVELLE_SHARED_CORE)
    # The objects go into korvelle_core; the name stands for it.
    add_library(${KL_NAME}_objects OBJECT ${_sources} ${_headers})
    set_property(TARGET ${KL_NAME}_objects PROPERTY POSITION_INDEPENDENT_CODE ON)
    target_include_directories(${KL_NAME}_objects PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${KL_NAME}_objects PUBLIC ${KORVELLE_SYSTEM_LIBS})
    korvelle_use_pch(${KL_NAME}_objects korvelle_pch)
    set_property(GLOBAL APPEND PROPERTY KORVELLE_CORE_PARTS ${KL_NAME}_objects)
    add_library(${KL_NAME} INTERFACE)
    target_include_directories(${KL_NAME} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${KL_NAME} INTERFACE korvelle_core)
  elseif(_sources)
    add_library(${KL_NAME} STATIC ${_sources} ${_headers})
    target_include_directories(${KL_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${KL_NAME} PUBLIC ${KL_DEPS})
    if(NOT KL_NO_PCH)
      korvelle_use_pch(${KL_NAME} korvelle_pch)
    endif()
  else()
    add_library(${KL_NAME} INTERFACE)
    target_include_directories(${KL_NAME} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform)
    target_link_libraries(${KL_NAME} INTERFACE ${KL_DEPS})
  endif()
endfunction()

# korvelle_tests(DIR <folder> LIBS <targets>... [DEFINITIONS <defs>...])
# One test program per *_test.cpp in the folder, named test_<folder>_<file>,
# with the shared test main (offscreen Qt application, scripted dialogs).
# Every program knows the source folder (KORVELLE_SOURCE_DIR) and the
# folder's DEFINITIONS.
function(korvelle_tests)
  cmake_parse_arguments(KT "" "DIR" "LIBS;DEFINITIONS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(_src ${_tests})
    get_filename_component(_stem ${_src} NAME_WE)
    string(REGEX REPLACE "_test$" "" _stem ${_stem})
    set(_target test_${KT_DIR}_${_stem})
    add_executable(${_target} ${_src})
    target_link_libraries(${_target} PRIVATE korvelle_test_support ${KT_LIBS})
    korvelle_use_pch(${_target} korvelle_test_pch)
    target_compile_definitions(${_target} PRIVATE KORVELLE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ${KT_DEFINITIONS})
    # Programs that start, stop or kill sound servers of their own, or use
    # the run's JACK server, take turns: JACK servers of one user share a
    # registry that a killed server leaves behind for the next one to mend,
    # and a listing made meanwhile misses devices.
    set(_lock "")
    file(READ ${_src} _text)
    if(_text MATCHES "PrivateServer|SoundServer\\.h")
      set(_lock LOCK sound_servers)
    endif()
    # The test run starts twice as many tests as there are processors
    # (TEST_JOBS in the Makefile): a program that computes is counted for two
    # of them, one that mostly waits on a sound server for one, so that the
    # waiting fills processors the computing ones leave idle while no more
    # computing tests run at once than there are processors.
    set(_processors PROCESSORS 2)
    if(_text MATCHES "PULSE_SERVER|KORVELLE_TEST_JACK_SERVER|PrivateServer|SoundServer\\.h")
      set(_processors PROCESSORS 1)
    endif()
    # A case that builds the main window (TForm1) costs the sanitizer run
    # about five processor seconds, most others about one: the order of a
    # run by whole programs, longest first, where ctest has no times of an
    # earlier run.
    set(_case_cost 1)
    if(_text MATCHES "Form1")
      set(_case_cost 5)
    endif()
    # A hung test fails after fifteen minutes (the slowest, under the
    # sanitizers on two processors, take a few) instead of holding the run.
    # Leak checks are the address sanitizer's default here.
    korvelle_register_tests(${_target} SOURCE ${_src} TIMEOUT 900 CASE_COST ${_case_cost}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${_lock} ${_processors})
  endforeach()
endfunction()

# korvelle_register_tests(<target> SOURCE <file> TIMEOUT <s> CASE_COST <s>
#   [PROCESSORS <n>] [LOCK <resource>] [ENVIRONMENT <var=value>]
#   [ENVIRONMENT_MODIFICATION <op>] [PREFIX <text>])
# The ctest tests of one gtest program: one per case (listed as the test
# runs), or with KORVELLE_TEST_PER_PROGRAM one for the whole program, whose
# output names each case as it runs and every failed one at its end. TIMEOUT
# is a case's; a whole program gets it for its first case and two minutes
# for each further one (cases counted in the source: a guard, not a
# measure). CASE_COST (seconds a case, roughly) orders the whole programs
# longest first where ctest has no times of an earlier run, so that the
# last to start are short ones. ENVIRONMENT takes one variable only: the
# property list is flattened on its way to the per-case test files, so a
# second "A;B" entry would pair every later property with the wrong value.
# The programs named in KORVELLE_TESTS_PER_CASE (tests/CMakeLists.txt) run
# one process per case always: their cases meet state that one leaves behind
# in the process for the next. PREFIX goes before the tests' names, so that
# one program registered twice (under two environments) has two sets.
function(korvelle_register_tests target)
  cmake_parse_arguments(KR "" "SOURCE;TIMEOUT;CASE_COST;PROCESSORS;LOCK;ENVIRONMENT;ENVIRONMENT_MODIFICATION;PREFIX" "" ${ARGN})
  set(_props)
  foreach(_p PROCESSORS ENVIRONMENT ENVIRONMENT_MODIFICATION)
    if(DEFINED KR_${_p})
      list(APPEND _props ${_p} "${KR_${_p}}")
    endif()
  endforeach()
  if(KR_LOCK)
    list(APPEND _props RESOURCE_LOCK ${KR_LOCK})
  endif()
  if(NOT KORVELLE_TEST_PER_PROGRAM OR target IN_LIST KORVELLE_TESTS_PER_CASE)
    # The listing starts the program (an X server too, for a real-window
    # one): on a loaded machine that takes longer than the five seconds a
    # listing is given by default.
    korvelle_stacks_before_timeout(_stacks ${KR_TIMEOUT})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${KR_PREFIX}"
      PROPERTIES TIMEOUT ${KR_TIMEOUT} ${_props} ${_stacks} DISCOVERY_TIMEOUT 300)
    return()
  endif()
  file(READ ${KR_SOURCE} _text)
  string(REGEX MATCHALL "(^|\n)[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(" _cases "${_text}")
  list(LENGTH _cases _count)
  if(_count LESS 1)
    set(_count 1)
  endif()
  math(EXPR _timeout "${KR_TIMEOUT} + 120 * (${_count} - 1)")
  math(EXPR _cost "${_count} * ${KR_CASE_COST}")
  add_test(NAME ${KR_PREFIX}${target} COMMAND ${target})
  korvelle_stacks_before_timeout(_stacks ${_timeout})
  set_tests_properties(${KR_PREFIX}${target} PROPERTIES TIMEOUT ${_timeout} COST ${_cost} ${_props} ${_stacks})
endfunction()

# korvelle_stacks_before_timeout(<out> <timeout s>)
# The property that has a test still running a minute before its time-out
# print every thread's stack (tests/support/TestMain.cpp), so that the log of
# a hung test says where it waited. Where a test sets its own environment
# changes, it goes without.
function(korvelle_stacks_before_timeout out timeout)
  if(DEFINED KR_ENVIRONMENT_MODIFICATION)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  math(EXPR _after "${timeout} - 60")
  if(_after LESS 30)
    set(_after 30)
  endif()
  set(${out} ENVIRONMENT_MODIFICATION "KORVELLE_TEST_STACKS_AFTER=set:${_after}" PARENT_SCOPE)
endfunction()

# korvelle_core_library()
# With KORVELLE_SHARED_CORE, the shared library made of every
# korvelle_library's objects; call it after the last of them.
function(korvelle_core_library)
  if(NOT KORVELLE_SHARED_CORE)
    return()
  endif()
  get_property(_parts GLOBAL PROPERTY KORVELLE_CORE_PARTS)
  add_library(korvelle_core SHARED)
  foreach(_part ${_parts})
    target_sources(korvelle_core PRIVATE $<TARGET_OBJECTS:${_part}>)
  endforeach()
  target_link_libraries(korvelle_core PUBLIC ${KORVELLE_SYSTEM_LIBS})
  include(GNUInstallDirs)
  install(TARGETS korvelle_core LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}" PARENT_SCOPE)
endfunction()

# Precompiled headers, for the clang builds (the fuzz targets' tree). The
# libraries and the program read the same standard library and Qt headers
# in nearly every source file; one header made of them is compiled once
# (korvelle_pch) and every library reuses it, which takes two fifths off the
# processor time of the fuzz targets' build. Clang takes a precompiled header
# only under the very macros it was made with, so a user links what the
# header target links (Qt's definitions, -fPIC). Under GCC 12 loading the
# header costs more than parsing what most sources read, and GCC then warns
# inside libstdc++'s string code as if it were the project's: there the
# option is off by default.
set(KORVELLE_PCH_HEADERS
  <algorithm> <atomic> <cmath> <cstdint> <cstring> <functional> <map>
  <memory> <mutex> <optional> <sstream> <string> <unordered_map> <vector>
  <QColor> <QFont> <QImage> <QString>)

# korvelle_pch_target(NAME <target> [ALWAYS] LIBS <targets>... HEADERS <headers>...)
# ALWAYS: made under GCC as well (a header that pays there too).
function(korvelle_pch_target)
  cmake_parse_arguments(KP "ALWAYS" "NAME" "LIBS;HEADERS" ${ARGN})
  if(NOT KORVELLE_PCH AND NOT KP_ALWAYS)
    return()
  endif()
  set(_src ${CMAKE_CURRENT_BINARY_DIR}/${KP_NAME}.cpp)
  file(CONFIGURE OUTPUT ${_src} CONTENT "// The precompiled header's own translation unit.\n")
  add_library(${KP_NAME} OBJECT ${_src})
  set_property(TARGET ${KP_NAME} PROPERTY POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${KP_NAME} PRIVATE ${KP_LIBS})
  target_precompile_headers(${KP_NAME} PRIVATE ${KP_HEADERS})
  # Without its time stamp the header is the same file on every build, so a
  # compiler cache can reuse what was compiled through it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${KP_NAME} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  set_property(TARGET ${KP_NAME} PROPERTY KORVELLE_PCH_LIBS ${KP_LIBS})
endfunction()

# korvelle_use_pch(<target> <pch target>)
function(korvelle_use_pch target pch)
  if(TARGET ${pch})
    target_precompile_headers(${target} REUSE_FROM ${pch})
    get_target_property(_libs ${pch} KORVELLE_PCH_LIBS)
    target_link_libraries(${target} PRIVATE ${_libs})
  endif()
endfunction()
