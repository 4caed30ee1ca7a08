# 64-bit IBM Z (Debian's s390x): big-endian, unsigned char.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(prova_triplet s390x-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/cross.cmake")
