# Cross build of what ships, for 32-bit Windows from XP SP3 on: the win32 thread model, whose
# runtime brings no posix threads library (and so no import newer than XP). The tests need
# std::thread and use mingw-i686.cmake.
set(BILANCO_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686-common.cmake)
