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

# Unity builds: the sources of a library are compiled a few at a time as one unit, so the Qt and
# standard headers they share are parsed once per batch instead of once per file.
option(NEWSCLIENT_UNITY_BUILD "Compile each library's sources in batches (unity build)" ON)
if(NEWSCLIENT_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
