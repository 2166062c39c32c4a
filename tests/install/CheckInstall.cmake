# Installs the build into PREFIX and checks what landed there.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}\n${err}")
endif()

foreach(path bin/kelo share/applications/kelo.desktop share/icons/hicolor/scalable/apps/kelo.svg)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

# The installed binary answers without a display.
execute_process(COMMAND env -u DISPLAY "${PREFIX}/bin/kelo" --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE version)
if(NOT rc EQUAL 0 OR NOT version MATCHES "^kelo [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "installed kelo --version answered ${rc}: '${version}'")
endif()
execute_process(COMMAND env -u DISPLAY "${PREFIX}/bin/kelo" --help
                RESULT_VARIABLE rc OUTPUT_VARIABLE help)
if(NOT rc EQUAL 0 OR NOT help MATCHES "Usage: kelo")
  message(FATAL_ERROR "installed kelo --help answered ${rc}: '${help}'")
endif()

# The menu entry: named Kelo, starting the installed binary by name, with the icon.
file(STRINGS "${PREFIX}/share/applications/kelo.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Kelo" "Exec=kelo" "Icon=kelo")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "kelo.desktop lacks the line ${line}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} "${PREFIX}/share/applications/kelo.desktop"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate refused kelo.desktop:\n${out}${err}")
  endif()
endif()

file(READ "${PREFIX}/share/icons/hicolor/scalable/apps/kelo.svg" icon)
if(NOT icon MATCHES "<svg")
  message(FATAL_ERROR "kelo.svg is no SVG")
endif()
message(STATUS "installed into ${PREFIX}: bin/kelo, kelo.desktop, kelo.svg")
