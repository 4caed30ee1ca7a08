# 64-bit IBM Z (Debian's s390x): big-endian, unsigned char.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(prova_triplet s390x-linux-gnu)
set(prova_compiler_package g++-s390x-linux-gnu)
# Its programs run here under qemu, with the target's libraries from the cross compiler's.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/${prova_triplet})
include("${CMAKE_CURRENT_LIST_DIR}/cross.cmake")
