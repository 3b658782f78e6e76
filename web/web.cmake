# The web page: the same game built with emscripten into tallyfruit.js and tallyfruit.wasm
# (./web.sh builds it with the SDL2 family from tools/web/build-deps.sh). The page's own
# files (index.html, page.js, the manifest and the service worker) are copied beside them.
tallyfruit_layer(tallyfruit_web PROGRAM DIRS web/app USES engine libs ${GAME_FOLDERS} cli)
target_link_libraries(tallyfruit_web PRIVATE cli)
set_target_properties(tallyfruit_web PROPERTIES OUTPUT_NAME tallyfruit SUFFIX ".js")

# SDL's audio for the page needs these two library functions; given through a response file
# because CMake mangles the '$' of their names on a command line.
set(web_rsp ${CMAKE_BINARY_DIR}/web-library-funcs.rsp)
file(WRITE ${web_rsp} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[\"$autoResumeAudioContext\",\"$dynCall\"]\n")
target_link_options(tallyfruit_web PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=67108864
  -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web
  -sMINIFY_HTML=0
  -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=[\"ccall\",\"FS\",\"IDBFS\",\"addRunDependency\",\"removeRunDependency\",\"UTF8ToString\",\"ENV\"]"
  "@${web_rsp}")
set_property(TARGET tallyfruit_web APPEND PROPERTY LINK_DEPENDS ${web_rsp})
