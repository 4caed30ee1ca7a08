# The source release, prova-<version>.tar.gz, made by the dist target (`cmake --workflow --preset
# dist`) from the commit checked out, and its checks. A tree unpacked from the release has no git
# history and no debian/: it makes no release, and has no changelog to check.
set(PROVA_SOURCE_RELEASE "${PROJECT_BINARY_DIR}/prova-${PROVA_VERSION}.tar.gz")
set(release_script -DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=prova-${PROVA_VERSION} -DTIME=${PROVA_RELEASED}
    -P ${CMAKE_CURRENT_LIST_DIR}/source_release.cmake)
# Where no release can be made, configuring says why, and so does the dist target, which fails.
find_program(PROVA_GIT git)
set(no_release "")
if(NOT PROVA_DIST)
    # A distribution's package build, from a release: no dist target at all.
elseif(NOT EXISTS "${PROJECT_SOURCE_DIR}/.git")
    set(no_release "it is made from a git clone's history, and this tree is not a clone (an unpacked source release, say)")
elseif(NOT PROVA_GIT)
    set(no_release "it is made with git from the clone's history, and git is not installed (Debian's package git)")
    if(BUILD_TESTING AND PROVA_TEST_TOOLS_REQUIRED)
        message(FATAL_ERROR "git is not installed, and PROVA_TEST_TOOLS_REQUIRED asks for the source release's tests")
    endif()
else()
    add_custom_target(dist COMMAND ${CMAKE_COMMAND} -DOUTPUT=${PROVA_SOURCE_RELEASE} ${release_script}
        BYPRODUCTS ${PROVA_SOURCE_RELEASE} VERBATIM)
endif()
if(no_release)
    message(STATUS "prova: the dist target makes no source release: ${no_release}")
    add_custom_target(dist COMMAND ${CMAKE_COMMAND} -E false COMMENT "prova: no source release: ${no_release}" VERBATIM)
endif()

if(BUILD_TESTING AND EXISTS "${PROJECT_SOURCE_DIR}/debian/changelog")
    add_test(NAME Release/ChangelogNamesTheVersion
        COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/debian/changelog -DVERSION=${PROVA_VERSION}
            -P ${CMAKE_CURRENT_LIST_DIR}/changelog_check.cmake)
endif()

# The release's checks, run with `ctest --preset dist` (label dist), as GNU's distcheck checks a
# release: a release is made in a folder of its own and unpacked; it holds the commit's files but
# debian/, owned by 0 and dated the release's day; a second clone makes the same bytes; its
# checksums and signatures pass, and refuse a changed byte and another key; and the
# unpacked tree, which no build may write to, configures, builds and passes the whole suite out of
# it, and installs into a DESTDIR exactly the files the install rules name.
if(BUILD_TESTING AND TARGET dist AND NOT no_release)
    set(script -DSOURCE=${PROJECT_SOURCE_DIR} -DCHECK=${PROJECT_BINARY_DIR}/dist-check -DNAME=prova-${PROVA_VERSION}
        -DTIME=${PROVA_RELEASED} "-DGENERATOR=${CMAKE_GENERATOR}" -P ${CMAKE_CURRENT_LIST_DIR}/dist_check.cmake)
    set(steps Made:make HoldsTheCommitButDebian:contents SameBytesFromAnotherClone:same
        BuildsReadOnlyPassesTheSuiteAndInstalls:distcheck)
    # The release is signed with gpg, and checked with each tool the README names.
    set(missing "")
    foreach(tool IN ITEMS gpg gpgv sqv)
        string(TOUPPER "PROVA_${tool}" variable)
        find_program(${variable} ${tool})
        if(NOT ${variable})
            list(APPEND missing ${tool})
        endif()
    endforeach()
    list(JOIN missing ", " missing)
    if(NOT missing)
        list(APPEND steps SignedAndVerified:signed)
    elseif(PROVA_TEST_TOOLS_REQUIRED)
        message(FATAL_ERROR
            "${missing} not installed, and PROVA_TEST_TOOLS_REQUIRED asks for the test that signs the release")
    else()
        message(STATUS "prova: ${missing} not installed: Dist/SignedAndVerified is not made")
    endif()
    set(dist_tests "")
    foreach(step IN LISTS steps)
        string(REPLACE ":" ";" step "${step}")
        list(GET step 0 name)
        list(GET step 1 what)
        add_test(NAME Dist/${name} COMMAND ${CMAKE_COMMAND} -DSTEP=${what} ${script})
        list(APPEND dist_tests Dist/${name})
    endforeach()
    set_tests_properties(${dist_tests} PROPERTIES LABELS dist TIMEOUT 120 FIXTURES_REQUIRED prova_dist)
    set_tests_properties(Dist/Made PROPERTIES FIXTURES_SETUP prova_dist FIXTURES_REQUIRED "")
    # The distcheck builds the whole project with two jobs, and runs its suite with two.
    set_tests_properties(Dist/BuildsReadOnlyPassesTheSuiteAndInstalls PROPERTIES PROCESSORS 2 TIMEOUT 900)
endif()
