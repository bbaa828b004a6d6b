# tavro_sound_bundle(OUTPUT file [SECTION name])
# The coprocessor's sound bundle as a C++ source, written at build time by
# tools/soundgen with the build host's compiler (also in the cross build).
function(tavro_sound_bundle)
  cmake_parse_arguments(S "" "OUTPUT;SECTION" "" ${ARGN})
  find_program(TAVRO_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
  set(source ${CMAKE_SOURCE_DIR}/tools/soundgen/soundBundleGen.cpp)
  set(generator ${CMAKE_BINARY_DIR}/generated/soundBundleGen)
  if(NOT TARGET tavro_sound_bundle_generator)
    add_custom_command(OUTPUT ${generator}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
      COMMAND ${TAVRO_HOST_CXX} -std=c++17 -O2 -o ${generator} ${source}
      DEPENDS ${source}
      COMMENT "Building the sound bundle generator"
      VERBATIM)
    add_custom_target(tavro_sound_bundle_generator DEPENDS ${generator})
  endif()
  add_custom_command(OUTPUT ${S_OUTPUT}
    COMMAND ${generator} ${S_OUTPUT} "${S_SECTION}"
    DEPENDS ${generator}
    COMMENT "Writing the sound bundle"
    VERBATIM)
endfunction()
