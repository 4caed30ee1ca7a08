# Runs after the packages are written, and writes them again so that they are the same wherever
# the commit is built.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(package MATCHES "[.]deb$")
        # CPack gives the package's three members the modes its umask gives new files; ar's
        # deterministic mode writes them as 0644, owned by root, in the order dpkg needs.
        set(work "${CPACK_TOPLEVEL_DIRECTORY}/repack")
        file(REMOVE_RECURSE "${work}")
        file(MAKE_DIRECTORY "${work}")
        execute_process(COMMAND "${CPACK_PROVA_AR}" x "${package}" WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE "${package}")
        execute_process(COMMAND "${CPACK_PROVA_AR}" rcD "${package}" debian-binary control.tar.gz data.tar.gz
            WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
        file(REMOVE_RECURSE "${work}")
        continue()
    endif()
    if(NOT package MATCHES "[.]tar[.]gz$")
        continue()
    endif()
    # CPack writes an archive's members in the order the file system lists them; written again
    # with sorted names, owner root, the fixed time and no group or other write permission.
    set(work "${CPACK_TOPLEVEL_DIRECTORY}/repack")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    execute_process(COMMAND tar -xzf "${package}" -C "${work}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB top RELATIVE "${work}" "${work}/*")
    execute_process(
        COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner "--mtime=@${CPACK_PROVA_SOURCE_DATE_EPOCH}"
                --clamp-mtime --mode=go-w --format=gnu -cf - ${top}
        COMMAND gzip -9n
        WORKING_DIRECTORY "${work}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${work}")
endforeach()
