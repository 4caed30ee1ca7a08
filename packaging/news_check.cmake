# Run with cmake -P: the newest release that the users' NEWS names ("* prova <version>, <date>",
# the first such line) is the software's VERSION, released on DATE (YYYY-MM-DD): both are set in
# CMakeLists.txt, and the news must follow them.
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${NEWS}" releases REGEX "^\\* ")
list(LENGTH releases count)
if(count EQUAL 0)
    message(FATAL_ERROR "${NEWS} names no release: no line '* prova <version>, <YYYY-MM-DD>'")
endif()
list(GET releases 0 newest)
if(NOT newest MATCHES "^\\* prova ([^ ,]+), ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
    message(FATAL_ERROR "${NEWS}: its newest release reads '${newest}', not '* prova <version>, <YYYY-MM-DD>'")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION OR NOT CMAKE_MATCH_2 STREQUAL DATE)
    message(FATAL_ERROR "${NEWS}: its newest release is ${CMAKE_MATCH_1} of ${CMAKE_MATCH_2}, but the software is "
        "${VERSION} of ${DATE}: the version and date are set in CMakeLists.txt")
endif()
message(STATUS "${NEWS}: its newest release is ${VERSION} of ${DATE}")
