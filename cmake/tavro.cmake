# Project-wide compiler settings and the helpers every folder uses.

find_package(Threads REQUIRED)

set(TAVRO_WARNINGS -Wall -Wextra -Wformat=2 -Wundef -Wpointer-arith -Wcast-align
    -Wmissing-declarations -Wno-missing-field-initializers)
if(NOT CMAKE_CROSSCOMPILING)
  add_compile_options(${TAVRO_WARNINGS})
  if(TAVRO_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

if(TAVRO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TAVRO_SANITIZE)
  # Every program made after this point gets the leak checker's defaults.
  add_library(tavro_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizerDefaults.cpp)
  set_target_properties(tavro_sanitizer_defaults PROPERTIES POSITION_INDEPENDENT_CODE ON)
  link_libraries(tavro_sanitizer_defaults)
endif()
if(TAVRO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TAVRO_FUZZ needs clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Product code: no exceptions, no RTTI.
function(tavro_product_options target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
endfunction()

# Adds every CMakeLists.txt found below the current folder (not the folder's
# own). Parent folders must therefore not add their children themselves.
function(tavro_add_all_subdirs)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()

# tavro_add_gtest(NAME n SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# One executable; every test case is discovered and runs in its own process.
function(tavro_add_gtest)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tavro_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# tavro_add_fuzzer(NAME n SOURCES ... [LIBS ...])
# Built only in the asan preset; scripts/test runs every fuzzer briefly,
# seeded from fuzz/corpus/<n>/ when that folder exists.
function(tavro_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
endfunction()

# tavro_add_benchmark(NAME n SOURCES ... [LIBS ...])
function(tavro_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

# tavro_tool_log(target): a host tool shows the product's log lines on
# standard error instead of logging (tools/common/toolLog.h).
function(tavro_tool_log target)
  target_link_libraries(${target} PRIVATE tavro_tool_log)
  target_link_options(${target} PRIVATE -Wl,--wrap=_Z11diag_logmsgtPKcz)
endfunction()
