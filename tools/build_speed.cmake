# Build speed. The suite links a hundred executables against the same large static libraries:
# a faster linker halves the link's CPU time on the two-core machines the suite must stay quick on.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld WIPER_LINKER_LLD)
if(WIPER_LINKER_LLD)
  add_link_options(-fuse-ld=lld)
else()
  check_linker_flag(CXX -fuse-ld=gold WIPER_LINKER_GOLD)
  if(WIPER_LINKER_GOLD)
    add_link_options(-fuse-ld=gold)
  endif()
endif()

# Line tables only (-g1) instead of full debug information, for builds nobody steps through with a
# debugger (CI): a backtrace still names every function, file and line, and the libraries compile
# about a tenth faster and link smaller. At a desk full debug information stays.
option(WIPER_DEBUG_LINES_ONLY "Give RelWithDebInfo builds line tables only (-g1)" OFF)
if(WIPER_DEBUG_LINES_ONLY)
  foreach(language C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${language}_FLAGS_RELWITHDEBINFO
                         "${CMAKE_${language}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# Batched (unity) compiles of the program's own libraries and programs, for builds made once from
# nothing (CI): a library's sources compiled several to a translation unit parse the shared
# toolkit, ICU and standard headers once instead of once per file, which is most of a file's compile
# time. Each function compiles to the same code at the same optimisation. At a desk it stays off, so
# that one changed file recompiles alone. The test folders follow WIPER_UNITY_TESTS instead
# (tests/CMakeLists.txt).
option(WIPER_UNITY_BUILD "Compile the libraries' and programs' sources in batches" OFF)
set(WIPER_UNITY_BUILD_BATCH 8 CACHE STRING "Source files per batch when WIPER_UNITY_BUILD is on")
if(WIPER_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${WIPER_UNITY_BUILD_BATCH})
  # GCC takes the files of a batch for headers and warns about a class of one file that holds a
  # member of a type local to it (an anonymous namespace), which is fine in a file of its own.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endif()

# The files of a library that share a file-local name (a static function, a constant in an anonymous
# namespace) with another file of the same library compile on their own in a batched build: in one
# batch the two names would clash. A new clash shows as a "redefinition" or "ambiguous" error in
# CI's build only; name the file here (or give the local name a distinct one).
# wiper_unity_apart(TARGET FILE...), files by their path under the source tree.
function(wiper_unity_apart target)
  if(NOT TARGET ${target})
    return()
  endif()
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set_source_files_properties(${files} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

function(_wiper_unity_apart_all)
  wiper_unity_apart(da_engine
    disks/engine/fs_info.cpp
    disks/engine/schedule_text.cpp)
  wiper_unity_apart(editor
    editor/de_editor_dlgs.cpp
    editor/de_form_fields.cpp
    editor/de_init.cpp
    editor/de_open_dlg.cpp
    editor/de_switcher.cpp
    editor/de_widgets.cpp
    editor/fx_de_hex.cpp)
  wiper_unity_apart(fsengine
    fsengine/fat/fat32_processor.cpp
    fsengine/fat/fat_label.cpp
    fsengine/fat/fat_layout.cpp
    fsengine/fat/fat_processor.cpp
    fsengine/reiserfs/reiserfs_create.cpp
    fsengine/reiserfs/reiserfs_processor.cpp
    fsengine/reiserfs/reiserfs_relocate.cpp
    fsengine/reiserfs/reiserfs_walk.cpp)
  wiper_unity_apart(gr
    gr/input_devices.cpp
    gr/window.cpp)
  wiper_unity_apart(toolkit
    toolkit/FXArrowButton.cpp
    toolkit/FXButton.cpp
    toolkit/FXColorSelectorMessages.cpp
    toolkit/FXColorWellInput.cpp
    toolkit/FXDCWindow.cpp
    toolkit/FXLabelText.cpp
    toolkit/FXMDIButton.cpp
    toolkit/FXMDIChildGeometry.cpp
    toolkit/FXMDIChildInput.cpp
    toolkit/FXMenubar.cpp
    toolkit/FXRegistry.cpp
    toolkit/FXReplaceDialog.cpp
    toolkit/FXTabItem.cpp
    toolkit/FXTextCommands.cpp
    toolkit/FXTextDnd.cpp
    toolkit/FXTextEdit.cpp
    toolkit/FXTextFieldMessages.cpp
    toolkit/FXTextRows.cpp
    toolkit/FXThemeXPGeometry.cpp
    toolkit/FXTopWindowLayout.cpp
    toolkit/FXTopWindowPlacement.cpp)
  wiper_unity_apart(widgets
    widgets/FXQDaBrowser.cpp
    widgets/FXQDaGraphItems.cpp
    widgets/FXQDaGraphView.cpp
    widgets/FXQDaLockDialog.cpp
    widgets/FXQDirTreeList.cpp
    widgets/FXQFileBrowser.cpp
    widgets/FXQIconItem.cpp
    widgets/FXQTagTable.cpp)
  wiper_unity_apart(wipe
    wipe/simple_wipe_operation.cpp
    wipe/w_container.cpp)
  wiper_unity_apart(wiper_wizard
    wiper/WiperAlgorithmEditor.cpp)
endfunction()
if(WIPER_UNITY_BUILD)
  # Once every folder has declared its targets.
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _wiper_unity_apart_all)
endif()
