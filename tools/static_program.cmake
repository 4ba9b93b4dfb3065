# Statically linked programs for the boot environment: the wiper and the test drivers the boot tests
# run, each one file with ICU's data (cut down, see make_icu_subset.sh), libpng, zlib and libblkid
# inside, so the boot image needs no shared library and no data file beyond the program's resource
# archive.
# The normal build makes them through the target boot-programs (tests/boot), which the boot image's
# build asks for too.
set(WIPER_BOOT_DIR ${PROJECT_BINARY_DIR}/boot)
set(WIPER_STATIC_ARCHIVES)
foreach(name icui18n icuuc png16 z blkid)
  find_library(WIPER_STATIC_${name} NAMES lib${name}.a)
  list(APPEND WIPER_STATIC_ARCHIVES ${WIPER_STATIC_${name}})
endforeach()

# The Unicode data the static programs use, cut down from ICU's own package.
set(WIPER_ICU_SUBSET ${WIPER_BOOT_DIR}/icu_subset.o)
add_custom_command(OUTPUT ${WIPER_ICU_SUBSET}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/make_icu_subset.sh ${WIPER_BOOT_DIR}/icu ${WIPER_ICU_SUBSET}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/make_icu_subset.sh
  COMMENT "Cutting ICU's data down to what the static programs use"
  VERBATIM)
add_custom_target(boot_icu_subset DEPENDS ${WIPER_ICU_SUBSET})

# The project's own libraries that `libraries` need, directly or through others (imported ones,
# such as ICU's shared libraries, are left out: their static archives are linked instead).
function(wiper_project_archives out)
  set(seen)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending library)
    if(NOT TARGET ${library} OR library IN_LIST seen)
      continue()
    endif()
    get_target_property(imported ${library} IMPORTED)
    if(imported)
      continue()
    endif()
    list(APPEND seen ${library})
    get_target_property(direct ${library} LINK_LIBRARIES)
    if(direct)
      list(APPEND pending ${direct})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# wiper_static_program(TARGET PROGRAM SOURCES... LIBRARIES...): boot/bin/TARGET linked statically from
# the sources and the project's libraries, with the compile definitions of the normal program PROGRAM
# where there is one; the boot image carries it under PROGRAM's name. The file keeps the target's
# name: Ninja names a phony target after every output file, so a static file named like the normal
# program would take the program's own name (`ninja da-driver`) away from it.
function(wiper_static_program target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LIBRARIES")
  add_executable(${target} EXCLUDE_FROM_ALL ${arg_SOURCES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WIPER_BOOT_DIR}/bin)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  add_dependencies(${target} boot_icu_subset)
  target_link_options(${target} PRIVATE -static -s)
  # The libraries (and the normal program) are looked at once every folder has declared its own: they
  # can come from folders configured after this one.
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _wiper_static_link [[${target}]] [[${name}]] ${arg_LIBRARIES})")
endfunction()

function(_wiper_static_link target name)
  if(TARGET ${name})
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    add_dependencies(${target} ${name})
  endif()
  wiper_project_archives(libraries ${ARGN})
  set(archives)
  foreach(library ${libraries})
    list(APPEND archives $<TARGET_FILE:${library}>)
    add_dependencies(${target} ${library})
  endforeach()
  target_link_libraries(${target} PRIVATE -Wl,--start-group ${archives} ${WIPER_STATIC_ARCHIVES} -Wl,--end-group
                        ${WIPER_ICU_SUBSET} Threads::Threads ${CMAKE_DL_LIBS})
endfunction()
