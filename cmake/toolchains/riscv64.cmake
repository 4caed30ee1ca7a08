# 64-bit RISC-V (Debian's riscv64), little-endian with unsigned char.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(prova_triplet riscv64-linux-gnu)
set(prova_compiler_package g++-riscv64-linux-gnu)
# Its programs run here under qemu, with the target's libraries from the cross compiler's.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/${prova_triplet})
include("${CMAKE_CURRENT_LIST_DIR}/cross.cmake")
