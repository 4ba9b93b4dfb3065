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
