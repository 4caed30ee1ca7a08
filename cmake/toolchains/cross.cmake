# A target built with Debian's cross compiler for `prova_triplet` (the package g++-<triplet>,
# or g++-mingw-w64-x86-64), which finds the target's libraries and headers in /usr/<triplet>.
# Included by each target's file, which names the system and processor.
set(CMAKE_CXX_COMPILER ${prova_triplet}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${prova_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
