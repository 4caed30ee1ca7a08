# 64-bit Windows, with Debian's MinGW-w64 cross compiler.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(prova_triplet x86_64-w64-mingw32)
set(prova_compiler_package g++-mingw-w64-x86-64)
# Its programs run here under wine, without wine's own messages on their standard error, and
# without address-space randomisation, which now and then takes the place that wine must map at a
# fixed address, so that the program never starts (bench/wine-starts counts such starts).
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all setarch -R wine)
include("${CMAKE_CURRENT_LIST_DIR}/cross.cmake")
