# Builds the web page (web/) with Debian's emscripten into WebAssembly. The
# platform file that comes with emscripten does the work; this one finds it
# and lets emscripten's JavaScript tools, run by /usr/bin/node, find the
# parser they need (Debian keeps it in /usr/share/nodejs).
if(DEFINED ENV{EMSCRIPTEN})
    set(EMSCRIPTEN_ROOT_PATH $ENV{EMSCRIPTEN})
else()
    set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten)
endif()
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

set(CMAKE_CXX_COMPILER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

# C++ exceptions are caught, as on every other platform: the format raises
# its errors as exceptions, and emscripten leaves catching them off unless
# asked.
set(CMAKE_CXX_FLAGS_INIT -fexceptions)
set(CMAKE_EXE_LINKER_FLAGS_INIT -fexceptions)
