# 64-bit POWER, little-endian (Debian's ppc64el), with unsigned char.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(prova_triplet powerpc64le-linux-gnu)
set(prova_compiler_package g++-powerpc64le-linux-gnu)
# Its programs run here under qemu, with the target's libraries from the cross compiler's.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le -L /usr/${prova_triplet})
include("${CMAKE_CURRENT_LIST_DIR}/cross.cmake")
