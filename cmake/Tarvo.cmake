# Helpers that keep the layer libraries, their tests and the benchmarks uniform.
# Sources are collected by glob, so adding a file to a layer folder needs no edit here.

function(tarvo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(TARVO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ 12 reports false -Wrestrict hits inside std::string at -O2 and above (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
  endif()
endfunction()

# With Ninja the automatic moc step runs again only when a header it read before changes, so a
# header that a pull adds (found by the glob at the next configure) would never be read and its
# class would miss its meta-object code at link time. When the target's list of files changed
# since the last configure, the step's stamp is removed, so the next build runs it again.
function(tarvo_moc_follows_sources target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  string(REPLACE ";" "\n" content "${ARGN}")
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# tarvo_layer(NAME name DIRS dir... DEPS lib... [LINK extra...])
# Builds a static library from every .cpp below the folders. A layer without sources yet
# becomes an interface library, so the layers above it link already.
function(tarvo_layer)
  cmake_parse_arguments(L "" "NAME" "DIRS;DEPS;LINK" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.h)
    list(APPEND sources ${found})
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${L_NAME} STATIC ${sources})
    tarvo_moc_follows_sources(${L_NAME} ${sources})
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} ${L_LINK})
    tarvo_warnings(${L_NAME})
    tarvo_pch(${L_NAME})
  else()
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${L_NAME} INTERFACE ${L_DEPS} ${L_LINK})
  endif()
endfunction()

# Programs the tests start as child processes (stub output programs, lock holders, peers).
# Every .cpp in tests/<lib>/programs/ becomes one executable named after the file, placed
# in one folder whose path the tests get as TARVO_TEST_PROGRAM_DIR.
set(TARVO_TEST_PROGRAM_DIR ${CMAKE_BINARY_DIR}/testprograms)

# tarvo_tests(lib [LINK extra...]): one GoogleTest executable per library, from every .cpp
# below tests/<lib>/ (sub-folders follow the library's source tree) except the child programs
# in programs/, the peers in peer/ and the fixtures in data/. Shared fixtures of the library's
# tests sit in tests/<lib>/ and are included by their bare name.
function(tarvo_tests lib)
  cmake_parse_arguments(T "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER test_sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(programs|peer|data)/")
  file(GLOB program_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/programs/*.cpp)
  set(programs)
  foreach(src IN LISTS program_sources)
    get_filename_component(prog ${src} NAME_WE)
    add_executable(${prog} ${src})
    target_link_libraries(${prog} PRIVATE ${lib} ${T_LINK})
    set_target_properties(${prog} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TARVO_TEST_PROGRAM_DIR})
    tarvo_warnings(${prog})
    list(APPEND programs ${prog})
  endforeach()
  add_executable(${lib}_tests ${test_sources})
  tarvo_moc_follows_sources(${lib}_tests ${test_sources})
  target_link_libraries(${lib}_tests PRIVATE ${lib} tarvo_test_support ${T_LINK}
    GTest::gtest GTest::gmock)
  target_include_directories(${lib}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(${lib}_tests PRIVATE
    TARVO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data/")
  tarvo_warnings(${lib}_tests)
  tarvo_pch(${lib}_tests ${TARVO_PCH_TEST_HEADERS})
  if(programs)
    add_dependencies(${lib}_tests ${programs})
  endif()
  # ctest names are gtest's own: parameterised cases carry the name their suite gives them,
  # not the printed value of their parameter.
  gtest_discover_tests(${lib}_tests
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${lib} ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()
