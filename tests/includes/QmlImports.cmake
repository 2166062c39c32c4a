# Run as a test: a QML view reaches another floor's QML only through a module the
# build knows (`import Kelo.Ui`), never by a resource path, which CMake cannot see
# and which works only while some library above happens to link the folder.
file(GLOB_RECURSE views ${SOURCE_DIR}/src/*.qml ${SOURCE_DIR}/src/*.js)
set(found "")
foreach(view IN LISTS views)
  file(STRINGS ${view} lines REGEX "^[ \t]*import[ \t]+\"qrc:")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${view})
    string(STRIP "${line}" line)
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "QML imports another folder by resource path:${found}")
endif()
