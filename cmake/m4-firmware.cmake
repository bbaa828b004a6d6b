# tavro_m4_firmware(NAME n LINKER_SCRIPT ld SOURCES ... [INCLUDES ...] [CHECK_IPC_AREA ON])
# One Cortex-M4 firmware: n.elf, n.bin (the RETRAM image only), n.map; the
# memory-usage table and the section sizes are printed, and the image is
# checked (no exception or heap machinery, nothing loaded into the IPC
# area, a 140-byte resource table in a load segment).
function(tavro_m4_firmware)
  cmake_parse_arguments(F "" "NAME;LINKER_SCRIPT;CHECK_IPC_AREA" "SOURCES;INCLUDES" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  set_target_properties(${F_NAME} PROPERTIES SUFFIX ".elf" LINK_DEPENDS
                        "${F_LINKER_SCRIPT};${CMAKE_SOURCE_DIR}/cmake/m4-sections.ld")
  target_include_directories(${F_NAME} PRIVATE ${F_INCLUDES})
  target_compile_options(${F_NAME} PRIVATE -Wall -Wextra -Wformat=2 -Wundef -Wmissing-declarations
                         -Wno-missing-field-initializers -Werror)
  target_link_options(${F_NAME} PRIVATE
    -T${F_LINKER_SCRIPT} -L${CMAKE_SOURCE_DIR}/cmake
    -Wl,-Map=$<TARGET_FILE_DIR:${F_NAME}>/${F_NAME}.map
    -Wl,--print-memory-usage -Wl,--no-warn-rwx-segments)
  set(elf $<TARGET_FILE:${F_NAME}>)
  set(bin $<TARGET_FILE_DIR:${F_NAME}>/${F_NAME}.bin)
  add_custom_command(TARGET ${F_NAME} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary --remove-section=.resource_table --remove-section=.sound_bundle ${elf} ${bin}
    COMMAND ${CMAKE_SIZE} -A -x ${elf}
    COMMAND ${CMAKE_SIZE} ${elf}
    COMMAND ${CMAKE_COMMAND} -DELF=${elf} -DBIN=${bin} -DREADELF=${TAVRO_READELF} -DNM=${TAVRO_NM}
            -DRESOURCE_TABLE=${F_CHECK_IPC_AREA} -P ${CMAKE_SOURCE_DIR}/cmake/m4-check.cmake
    VERBATIM)
endfunction()
