# Flags shared by every target of the project, applied per target so that
# imported libraries keep their own.
function(zn_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(ZN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(ZN_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# zn_test(name SOURCES ... LIBS ...): one GoogleTest executable, one CTest
# entry per test case, labelled "unit" unless LABELS names one label instead
# (`ctest -L` takes a regular expression, so "unit-concurrency" is selected
# both by -L unit and by -L concurrency).
function(zn_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  zn_flags(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# zn_tests_from(dir LIBS ...): every dir/*_test.cpp becomes its own test
# executable named after the file.
function(zn_tests_from dir)
  cmake_parse_arguments(ARG "" "" "LIBS;EXTRA" ${ARGN})
  file(GLOB testes CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(arquivo ${testes})
    get_filename_component(nome ${arquivo} NAME_WE)
    zn_test(${nome} SOURCES ${arquivo} ${ARG_EXTRA} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
