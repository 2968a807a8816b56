# What Windows reads from the program file itself: its icon (Explorer, the
# task bar, the Start menu), its version and publisher (the file's
# properties, Task Manager) and its manifest (no elevation, the Windows 10/11
# behaviour, themed common controls).
#
# cellora_windows_program(target) adds them; with the window mode the program
# is also linked for the GUI subsystem, so starting it opens no console
# window (the console mode attaches to one itself).
# cellora_windows_program(target CONSOLE) adds them to a program that stays in
# the console subsystem: the console companion cellora.com.
set(CELLORA_WINDOWS_RESOURCES ${CMAKE_CURRENT_LIST_DIR}/../resources/windows)

function(cellora_windows_program target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "CONSOLE" "" "")
  set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/cellora.rc)
  get_property(made GLOBAL PROPERTY CELLORA_WINDOWS_RC_MADE)
  if(made)
    # One icon, manifest and version block serves every program of the build.
    target_sources(${target} PRIVATE ${rc_file})
    if(CELLORA_WITH_QT AND NOT ARG_CONSOLE)
      set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    endif()
    return()
  endif()
  set_property(GLOBAL PROPERTY CELLORA_WINDOWS_RC_MADE TRUE)
  # The icon is drawn from the logo at build time with Debian's Pillow, run by
  # the system interpreter (a python3 earlier on PATH may lack it).
  find_program(CELLORA_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
  if(NOT CELLORA_SYSTEM_PYTHON)
    message(FATAL_ERROR "The Windows icon needs /usr/bin/python3 with python3-pil (scripts/deps)")
  endif()
  set(logo ${PROJECT_SOURCE_DIR}/resources/icon.png)
  set(script ${CELLORA_WINDOWS_RESOURCES}/make_ico.py)
  set(CELLORA_ICO_FILE ${CMAKE_CURRENT_BINARY_DIR}/cellora.ico)
  add_custom_command(OUTPUT ${CELLORA_ICO_FILE}
    COMMAND ${CELLORA_SYSTEM_PYTHON} ${script} ${logo} ${CELLORA_ICO_FILE}
    DEPENDS ${script} ${logo}
    COMMENT "Drawing the program icon from the logo"
    VERBATIM)

  # Windows versions have four parts.
  set(CELLORA_FILE_VERSION
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(CELLORA_FILE_VERSION_DOTTED
      "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(CELLORA_MANIFEST_FILE ${CMAKE_CURRENT_BINARY_DIR}/cellora.manifest)
  configure_file(${CELLORA_WINDOWS_RESOURCES}/cellora.manifest.in ${CELLORA_MANIFEST_FILE} @ONLY)
  configure_file(${CELLORA_WINDOWS_RESOURCES}/cellora.rc.in ${rc_file} @ONLY)
  target_sources(${target} PRIVATE ${rc_file})
  set_source_files_properties(${rc_file} PROPERTIES
    OBJECT_DEPENDS "${CELLORA_ICO_FILE};${CELLORA_MANIFEST_FILE}")
  if(CELLORA_WITH_QT AND NOT ARG_CONSOLE)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
endfunction()
