# Helpers that keep the per-folder CMakeLists short and alike.

# Adds a test folder when it has a CMakeLists.txt: the tests mirror the layers, and a layer
# without tests of its own (a folder of headers only) has no test folder.
function(quill_add_folder dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# quill_library(NAME SOURCES ... DEPS ...): a static library of the engine or the game.
# DEPS are exactly the libraries whose headers the folder includes (tools/check_layers.py reads
# them). Engine folders see only the repository root; game folders under src/ see src/ as well.
function(quill_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  set(include_dirs ${PROJECT_SOURCE_DIR})
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "^${PROJECT_SOURCE_DIR}/src/")
    list(APPEND include_dirs ${PROJECT_SOURCE_DIR}/src)
  endif()
  if(NOT ARG_SOURCES)
    # A folder of headers only, or one whose modules are not written yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_dirs})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${include_dirs})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quill_warnings(${name})
endfunction()

# The .cpp files of the calling folder, without the other platform's files and main.cpp.
function(quill_folder_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win\\.cpp$")
  endif()
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    list(FILTER sources EXCLUDE REGEX "_linux\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# quill_test(NAME SOURCES ... DEPS ...): a GoogleTest binary registered with CTest.
function(quill_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUILL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  quill_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ENVIRONMENT "MESA_SHADER_CACHE_DIR=${PROJECT_BINARY_DIR}/mesa-cache")
endfunction()

# quill_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program that ./quill bench runs.
function(quill_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUILL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  quill_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY QUILL_BENCHES ${name})
endfunction()

# quill_fuzz(NAME SOURCES ... DEPS ...): a libFuzzer target, only with QUILL_FUZZ and clang.
function(quill_fuzz name)
  if(NOT QUILL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# quill_embed_texts(OUT NAMESPACE ns FILES ...): a .cpp, generated at build time, that holds each
# file's text as a std::string_view named after the file (see cmake/EmbedTexts.cmake); its path
# goes into OUT for the library's SOURCES. The program never reads these files at run time.
function(quill_embed_texts out)
  cmake_parse_arguments(ARG "" "NAMESPACE" "FILES" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded_texts.cpp)
  list(JOIN ARG_FILES "|" texts)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DNAMESPACE=${ARG_NAMESPACE} "-DTEXTS=${texts}"
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedTexts.cmake
    DEPENDS ${ARG_FILES} ${PROJECT_SOURCE_DIR}/cmake/EmbedTexts.cmake
    COMMENT "Embedding the texts of ${ARG_NAMESPACE}" VERBATIM)
  set(${out} ${output} PARENT_SCOPE)
endfunction()
