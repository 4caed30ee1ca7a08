# Read by cpack once for each generator: what each package holds, and the one time all of its
# files carry, so that the same commit gives the same bytes.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_PROVA_SOURCE_DATE_EPOCH}")

if(CPACK_GENERATOR STREQUAL "DEB")
    if(CPACK_PROVA_SELF_CONTAINED)
        message(FATAL_ERROR "the Debian package is made by the package preset, which links the programs dynamically")
    endif()
    # The copyright file is the licence in Debian's form, so LICENSE stays out; the README tells
    # how to build from source, which the manual pages do not need.
    set(CPACK_COMPONENTS_ALL programs debian)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    if(NOT CPACK_PROVA_SELF_CONTAINED)
        message(FATAL_ERROR "the portable archive is made by the archive preset, which links the programs self-contained")
    endif()
    set(CPACK_COMPONENTS_ALL programs docs runtime)
    set(CPACK_ARCHIVE_FILE_NAME "prova-${CPACK_PACKAGE_VERSION}-linux-x86_64")
    set(CPACK_PACKAGE_FILE_NAME "prova-${CPACK_PACKAGE_VERSION}-linux-x86_64")
    # Everything under one folder named after the archive.
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
