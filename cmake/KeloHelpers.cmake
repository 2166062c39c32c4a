# The warnings Kelo's own code is compiled with, set on each of its targets rather
# than for the whole directory tree, so that they reach only code of ours; with
# KELO_WERROR any of them fails the build. Headers of Qt, GoogleTest and Google
# Benchmark come in through imported targets, whose include folders CMake marks
# SYSTEM, so their warnings never show here.
function(kelo_use_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  set_property(TARGET ${target} PROPERTY COMPILE_WARNING_AS_ERROR ${KELO_WERROR})
endfunction()

# A library's include folder holds its own headers and nothing else: each header of
# src/<folder> is linked into <build>/include/<target>/<folder>/, and that folder is
# the library's PUBLIC include folder. Code keeps including "windows/WindowLayout.h"
# as it always has, but a library reaches another's headers only through the
# include folder it gets by linking that library, so a missing link fails the build
# instead of working by chance. Folders nested in another library's folder
# (platform/x11 in platform) stay out of the outer library's include folder.
function(kelo_expose_headers target folder)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  # Links of headers that were removed or renamed go with a fresh set.
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/${folder})
  foreach(header IN LISTS headers)
    cmake_path(GET header FILENAME name)
    file(CREATE_LINK ${header} ${root}/${folder}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# One static library per subsystem folder:
# kelo_add_subsystem(windows SOURCES ... DEPS ... [PRIVATE_DEPS ...]). DEPS are what the
# folder's headers include, handed on to every library that links this one;
# PRIVATE_DEPS what only its sources include, so a library that links this one reaches
# their headers only by linking them itself.
function(kelo_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(kelo_${name} STATIC ${ARG_SOURCES})
  kelo_expose_headers(kelo_${name} ${name})
  kelo_use_warnings(kelo_${name})
  target_link_libraries(kelo_${name} PUBLIC ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    target_link_libraries(kelo_${name} PRIVATE ${ARG_PRIVATE_DEPS})
  endif()
endfunction()

include(GoogleTest)

# A test executable, registered with ctest:
# kelo_add_test(windows SOURCES ... DEPS ... [LABELS e2e])
# A unit test is one ctest test, named `name`. An end-to-end test (LABELS e2e) is one
# ctest test per case, `name.Suite.Case`, read from the executable once it is built:
# its cases mostly wait on their desktops, so ctest runs many of them at once, and a
# case starts from a fresh program, free of what an earlier case left.
function(kelo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE kelo_test_support GTest::gtest GTest::gmock
                        GTest::gtest_main ${ARG_DEPS})
  kelo_use_warnings(test_${name})
  # Tests build fake windows from partial aggregates on purpose.
  target_compile_options(test_${name} PRIVATE -Wno-missing-field-initializers)
  if(KELO_SANITIZE AND "e2e" IN_LIST ARG_LABELS AND NOT name IN_LIST KELO_SANITIZED_E2E_TESTS)
    # Kept as a target (other folders name it), but neither built nor run.
    set_target_properties(test_${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  set(environment "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
  if(KELO_SANITIZE)
    # Every report ends the process that made it, and so fails the test (the
    # end-to-end harness also fails a test whose kelo or helper reported).
    list(APPEND environment ${KELO_SANITIZER_ENVIRONMENT})
  endif()
  if("e2e" IN_LIST ARG_LABELS)
    gtest_discover_tests(test_${name} TEST_PREFIX "${name}." NO_PRETTY_VALUES
      DISCOVERY_TIMEOUT 60 TEST_LIST kelo_cases_${name}
      PROPERTIES TIMEOUT ${KELO_E2E_CASE_TIMEOUT} LABELS "${ARG_LABELS}")
    # The environment, a list, is set by a script of its own after the cases are read:
    # a list does not pass through gtest_discover_tests' PROPERTIES.
    set(script ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_environment.cmake)
    file(WRITE ${script}
      "if(DEFINED kelo_cases_${name})\n"
      "  set_tests_properties(\${kelo_cases_${name}} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    return()
  endif()
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# A folder's QML as a module of its library (kelo_add_qml_module(kelo_ui URI Kelo.Ui
# QML_FILES ... RESOURCES ...)): compiled ahead by qmlcachegen and checked by qmllint
# (<target>_qmllint, part of all_qmllint). It goes under qrc:/qt-project.org/imports,
# which is in every QML engine's import path in Qt 6.4, so a view just writes
# `import Kelo.<Name>`. No plugin: the module is linked into its library. The files
# sit at the module's root, as the qmldir names them; resources keep their folders.
# DEPENDENCIES names the modules whose types the module's C++ types use (QtQml for
# a `rect` property), so that qmllint finds them.
# The library's code loads a view by one call, kelo::<folder>::qmlModuleView("Foo.qml")
# from "<folder>/QmlModuleViews.h", which the build writes into the library's include
# folder: it gives the view's address and keeps the module's C++ types linked.
function(kelo_add_qml_module target)
  cmake_parse_arguments(ARG "" "URI" "QML_FILES;RESOURCES;DEPENDENCIES" ${ARGN})
  string(REGEX REPLACE "^kelo_" "" KELO_QML_FOLDER ${target})
  string(REGEX REPLACE "^Kelo\\." "" KELO_QML_NAME ${ARG_URI})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/QmlModuleViews.h.in
                 ${PROJECT_BINARY_DIR}/include/${target}/${KELO_QML_FOLDER}/QmlModuleViews.h @ONLY)
  foreach(file IN LISTS ARG_QML_FILES)
    cmake_path(GET file FILENAME name)
    set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${name})
  endforeach()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt-project.org/imports
    NO_PLUGIN
    DEPENDENCIES ${ARG_DEPENDENCIES}
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES})
  if(KELO_SANITIZE)
    # The sanitizers watch Kelo's C++; the C++ qmlcachegen writes for the bindings is
    # Qt's, and compiling it is a fifth of the build. The sanitizer build keeps the
    # bindings as byte code (run by the engine, as any binding it cannot compile); the
    # plain build checks the compiled ones.
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  endif()
endfunction()
