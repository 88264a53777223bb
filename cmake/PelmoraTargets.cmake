# Each subsystem folder is globbed so that new units join the build without
# touching this file; CONFIGURE_DEPENDS re-globs on every build.
function(pelmora_glob out dir)
  file(GLOB _files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${_files} PARENT_SCOPE)
endfunction()
