# wiper_embed_files(TARGET FILE...): a static library TARGET that holds each file (a path under the
# source tree) as a byte array, and a header "TARGET.h" that declares them: for "drive16.png" the
# array drive16_png and its length drive16_png_size. The arrays are remade whenever a file changes.
set(WIPER_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)

function(wiper_embed_files target)
  set(sources)
  set(declarations "// Made by the build: the files of ${target} as byte arrays.\n#pragma once\n\n#include <cstddef>\n\n")
  foreach(file ${ARGN})
    get_filename_component(path ${file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    get_filename_component(leaf ${path} NAME)
    string(MAKE_C_IDENTIFIER ${leaf} name)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}/${name}.cpp)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${path} -DOUTPUT=${output} -DNAME=${name} -P ${WIPER_EMBED_SCRIPT}
      DEPENDS ${path} ${WIPER_EMBED_SCRIPT}
      COMMENT "Embedding ${leaf}"
      VERBATIM)
    list(APPEND sources ${output})
    string(APPEND declarations "extern const unsigned char ${name}[];\nextern const std::size_t ${name}_size;\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}/${target}.h CONTENT "${declarations}")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${target})
endfunction()
