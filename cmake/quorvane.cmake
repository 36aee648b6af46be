# qv_library(NAME [LINK libs...] [EXCLUDE regexes...]): a static library of every .cpp in the current
# folder (subfolders included). The folder's parent is on the include path, so headers are included
# as "folder/file.h". The engine libraries (qv_<folder>) that LINK names are the floors and folders
# this one may include; the layer check (cmake/check_layers.cmake) holds the includes to them.
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "LINK;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LINK)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(allowed ${folder})
  foreach(lib ${ARG_LINK})
    if(lib MATCHES "^qv_([a-z]+)$" AND IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1})
      list(APPEND allowed ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(JOIN allowed "," allowed_text)
  set_property(GLOBAL APPEND PROPERTY QV_LAYERS "${folder}=${allowed_text}")
endfunction()

# The layer check: every include of an engine folder names the folder itself or one it links;
# tools include no app/ header. It runs on every build, so a wrong include fails the build.
function(qv_add_layer_check)
  get_property(layers GLOBAL PROPERTY QV_LAYERS)
  list(JOIN layers ";" layers_text)
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_target(check_layers ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} "-DLAYERS=${layers_text}"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking that includes run downward only"
    VERBATIM)
endfunction()

# qv_test(NAME [LINK libs...]): a GoogleTest executable of every .cpp in the current folder,
# registered with CTest as one test.
function(qv_test name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QV_SOURCE_DIR=${PROJECT_SOURCE_DIR};QV_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# qv_bench(NAME [LINK libs...]): a Google Benchmark executable of every .cpp in the current folder.
function(qv_bench name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK} benchmark::benchmark Threads::Threads)
endfunction()
