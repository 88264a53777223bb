file(GLOB _tips ${SRC}/*.Txt)
foreach(t ${_tips})
  file(COPY ${t} DESTINATION ${DST})
endforeach()
