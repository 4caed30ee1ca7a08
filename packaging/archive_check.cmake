# One step of the portable archive's checks (packaging/archive.cmake), run with cmake -P:
#   make      makes the archive of the build BUILD in CHECK, unpacks it there (UNPACKED is its
#             top folder), installs each of its components beside it as the install rules say,
#             and makes CHECK/broken, a copy of its programs whose greeting lost its last blank;
#   contents  the archive holds the installed files, no more and no fewer;
#   relink    the archive's objects and its relink command give this build's PROGRAMS again,
#             (their names, between blanks), linked with CXX given as two words, as a wrapper
#             such as ccache gives it.
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGV} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(STEP STREQUAL "make")
    file(REMOVE_RECURSE "${CHECK}")
    run(cpack --config "${BUILD}/CPackConfig.cmake" -B "${CHECK}/package")
    file(GLOB archive "${CHECK}/package/*.tar.gz")
    file(MAKE_DIRECTORY "${CHECK}/unpacked")
    run(${CMAKE_COMMAND} -E chdir "${CHECK}/unpacked" ${CMAKE_COMMAND} -E tar xzf "${archive}")
    foreach(component IN ITEMS programs docs runtime)
        run(${CMAKE_COMMAND} --install "${BUILD}" --prefix "${CHECK}/installed" --component ${component})
    endforeach()
    file(COPY "${UNPACKED}/bin/" DESTINATION "${CHECK}/broken")
    file(WRITE "${CHECK}/broken/hello_words" "#!/bin/sh\necho 'Hello C++ World from Tolbrane and the Brenlox!'\n")
elseif(STEP STREQUAL "contents")
    file(GLOB_RECURSE archived RELATIVE "${UNPACKED}" "${UNPACKED}/*")
    file(GLOB_RECURSE installed RELATIVE "${CHECK}/installed" "${CHECK}/installed/*")
    if(NOT archived STREQUAL installed OR archived STREQUAL "")
        message(FATAL_ERROR "the archive holds\n  ${archived}\nbut the install rules name\n  ${installed}")
    endif()
    list(LENGTH archived count)
    message(STATUS "the archive holds the ${count} files the install rules name")
elseif(STEP STREQUAL "relink")
    set(relinked "${CHECK}/relinked")
    file(REMOVE_RECURSE "${relinked}")
    file(MAKE_DIRECTORY "${relinked}")
    run(${CMAKE_COMMAND} -E env "CXX=env ${CXX}" sh "${UNPACKED}/lib/prova/relink/relink" WORKING_DIRECTORY "${relinked}")
    separate_arguments(programs UNIX_COMMAND "${PROGRAMS}")
    foreach(program IN LISTS programs)
        run(${CMAKE_COMMAND} -E compare_files "${relinked}/${program}" "${BUILD}/${program}")
    endforeach()
    message(STATUS "relinked: the same programs as ${BUILD}")
else()
    message(FATAL_ERROR "unknown step '${STEP}'")
endif()
