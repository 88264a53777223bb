# Each source folder is globbed so that new units join the build without
# touching a CMakeLists.txt; CONFIGURE_DEPENDS re-globs on every build.
function(pelmora_glob out dir)
  file(GLOB _files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_files} PARENT_SCOPE)
endfunction()

# One static library per layer folder: pelmora_<name> from the folder's own
# files. A folder without a .cpp makes no library yet; its CMakeLists.txt
# is ready for the first file. LINKS is passed to target_link_libraries as
# it stands: lower layers PUBLIC (their headers show in ours), packages
# PRIVATE (only our .cpp files include them).
function(pelmora_layer name)
  cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
  pelmora_glob(_files ${CMAKE_CURRENT_SOURCE_DIR})
  set(_cpp ${_files})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(NOT _cpp)
    return()
  endif()
  add_library(pelmora_${name} STATIC ${_files})
  target_link_libraries(pelmora_${name} ${L_LINKS})
  target_precompile_headers(pelmora_${name} REUSE_FROM pelmora_pch)
endfunction()
