# Cross build for 32-bit Windows with Debian's mingw-w64 (posix thread model: GoogleTest needs std::thread).
set(BILANCO_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
