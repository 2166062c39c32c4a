# One static library per subsystem folder: kelo_add_subsystem(windows SOURCES ... DEPS ...)
function(kelo_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(kelo_${name} STATIC ${ARG_SOURCES})
  target_include_directories(kelo_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kelo_${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test executable per subsystem, registered with ctest:
# kelo_add_test(windows SOURCES ... DEPS ... [LABELS e2e])
function(kelo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE kelo_test_support GTest::gtest GTest::gmock
                        GTest::gtest_main ${ARG_DEPS})
  # Tests build fake windows from partial aggregates on purpose.
  target_compile_options(test_${name} PRIVATE -Wno-missing-field-initializers)
  if(KELO_SANITIZE AND "e2e" IN_LIST ARG_LABELS AND NOT name IN_LIST KELO_SANITIZED_E2E_TESTS)
    # Kept as a target (other folders name it), but neither built nor run.
    set_target_properties(test_${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    return()
  endif()
  add_test(NAME ${name} COMMAND test_${name})
  set(environment "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
  if(KELO_SANITIZE)
    # Every report ends the process that made it, and so fails the test (the
    # end-to-end harness also fails a test whose kelo or helper reported).
    list(APPEND environment ${KELO_SANITIZER_ENVIRONMENT})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 ENVIRONMENT "${environment}")
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
