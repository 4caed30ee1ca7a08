# 32-bit x86 (Debian's i386): 32-bit long; its programs run on x86-64 as they are.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(prova_triplet i686-linux-gnu)
set(prova_compiler_package g++-i686-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/cross.cmake")
