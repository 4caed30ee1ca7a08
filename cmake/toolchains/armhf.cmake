# 32-bit ARM with hardware floating point (Debian's armhf): 32-bit long, unsigned char.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(prova_triplet arm-linux-gnueabihf)
set(prova_compiler_package g++-arm-linux-gnueabihf)
# Its programs run here under qemu, with the target's libraries from the cross compiler's.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/${prova_triplet})
include("${CMAKE_CURRENT_LIST_DIR}/cross.cmake")
