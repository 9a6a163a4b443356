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

# moc reads each header of the project's libraries alone, with no include path: the classes it reads
# are declared in the header itself, and following every include into Qt's headers, as AUTOMOC does,
# cost about a second a header. A header without Q_OBJECT, Q_GADGET or Q_NAMESPACE gives an empty
# file, so a header that gains one needs no new configure run. One unit per target compiles them all.
# The plugins keep AUTOMOC: their metadata names an interface id that a platform header defines.
function(newsclient_moc target)
  set(outputs "")
  set(includes "")
  foreach(file IN LISTS ARGN)
    if(NOT file MATCHES "\\.h$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${file})
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc/moc_${id}.cpp)
    add_custom_command(OUTPUT ${out} COMMAND Qt6::moc -nn ${file} -o ${out} DEPENDS ${file} Qt6::moc VERBATIM)
    list(APPEND outputs ${out})
    string(APPEND includes "#include \"${out}\"\n")
  endforeach()
  set_source_files_properties(${outputs} PROPERTIES HEADER_FILE_ONLY ON)
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc/mocs.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT "${includes}")
  set_source_files_properties(${unit} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${outputs} ${unit})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()
