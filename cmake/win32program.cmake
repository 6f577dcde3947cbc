# Win32 programs, cross-built with mingw-w64: the registry helper that runs inside a client's
# Wine prefix (src/reghelper, installed beside the tool) and a Win32 stand-in client for the
# tests (tools/winclient). TAVICUST_WIN32_PROGRAMS says whether they can be built.
find_program(TAVICUST_MINGW_CC x86_64-w64-mingw32-gcc)
if(TAVICUST_MINGW_CC)
  set(TAVICUST_WIN32_PROGRAMS ON)
  # Builds ${CMAKE_BINARY_DIR}/<name>.exe from one C source of the calling folder.
  function(tavi_win32_program name source)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/${name}.exe
      COMMAND ${TAVICUST_MINGW_CC} -O2 -Wall -Wextra -Werror
              -o ${CMAKE_BINARY_DIR}/${name}.exe ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${ARGN}
      DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
      VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${CMAKE_BINARY_DIR}/${name}.exe)
  endfunction()
else()
  message(STATUS "x86_64-w64-mingw32-gcc not found: the Wine registry helper is not built, "
                 "so the tool keeps registrations in its SQLite store (install gcc-mingw-w64-x86-64)")
  set(TAVICUST_WIN32_PROGRAMS OFF)
endif()
