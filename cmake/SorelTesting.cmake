# sorel_add_test(<name> SOURCES <files...> LIBS <targets...>)
#
# One GoogleTest binary with the shared Qt test main. Every test process gets
# its own temporary HOME, XDG folders and APPDATA (set up by the test main), the
# offscreen platform and UTC as its time zone.
find_package(GTest REQUIRED)
include(GoogleTest)

set(SOREL_TEST_DATA_DIR "${CMAKE_SOURCE_DIR}/tests/data")
# Every CTest test, these binaries' and the scripts' checks, runs with this
# environment and time limit (seconds): a hung test fails the run instead of
# stalling it.
set(SOREL_TEST_ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC")
set(SOREL_TEST_TIMEOUT 300)

add_library(sorel_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/test_main.cpp)
target_link_libraries(sorel_test_main PUBLIC GTest::gtest Qt5::Widgets Qt5::Test)
# Every test source prints Qt strings as text in its failure messages.
target_compile_options(sorel_test_main PUBLIC
  -include ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)

function(sorel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE sorel_test_main ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE SOREL_TEST_DATA_DIR="${SOREL_TEST_DATA_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS)
  # gtest_discover_tests passes each list element of PROPERTIES on as a word of
  # its own, so a two-variable ENVIRONMENT would come out as a stray property.
  # CTest reads this file after the discovered tests and sets both on each.
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    ENVIRONMENT \"${SOREL_TEST_ENVIRONMENT}\" TIMEOUT ${SOREL_TEST_TIMEOUT})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
