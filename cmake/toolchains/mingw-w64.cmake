# 64-bit Windows, with Debian's MinGW-w64 cross compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(prova_triplet x86_64-w64-mingw32)
# Its programs run here under wine, without wine's own messages on their standard error.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all wine)
include("${CMAKE_CURRENT_LIST_DIR}/cross.cmake")
