# What keeps the builds of scripts/test short on a small machine (docs/ARCHITECTURE.md, "Build time",
# has the figures):
# - executables link with lld where the compiler can use it (the shared libraries of the client keep
#   the system linker, which packs their relative relocations);
# - the benchmarks can be left out of a build (NEWSCLIENT_BENCHMARKS=OFF; the sanitizer build runs
#   none, so it builds none).
option(NEWSCLIENT_BENCHMARKS "Build the benchmarks of bench/" ON)

include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" NEWSCLIENT_HAS_LLD)
if(NEWSCLIENT_HAS_LLD)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fuse-ld=lld>")
endif()
