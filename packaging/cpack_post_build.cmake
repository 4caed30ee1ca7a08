# Runs after the archive is written, and writes it again so that it is the same wherever the
# commit is built: CPack writes the members in the order the file system lists them, so they
# are written again with sorted names, the one fixed time and no group or other write
# permission; a .tar.gz with owner root, a .zip with no owner at all (zip -X), its times in UTC.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    # A folder of its own: the archives of several targets may be packed at once, into one folder.
    get_filename_component(name "${package}" NAME)
    set(work "${CPACK_TOPLEVEL_DIRECTORY}/repack/${name}")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${package}" WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB top RELATIVE "${work}" "${work}/*")
    if(package MATCHES "\\.zip$")
        file(REMOVE "${package}")
        execute_process(COMMAND chmod -R u+rw,go=u,go-w ${top} WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND find ${top} -exec touch -h -d @${CPACK_PROVA_SOURCE_DATE_EPOCH} {} +
            WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
        execute_process(
            COMMAND find ${top}
            COMMAND env LC_ALL=C sort
            COMMAND env TZ=UTC zip -X -q -9 -@ "${package}"
            WORKING_DIRECTORY "${work}" COMMAND_ERROR_IS_FATAL ANY)
    else()
        execute_process(
            COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner "--mtime=@${CPACK_PROVA_SOURCE_DATE_EPOCH}"
                    --mode=u+rw,go=u,go-w --format=gnu -cf - ${top}
            COMMAND gzip -9n
            WORKING_DIRECTORY "${work}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
    endif()
    file(REMOVE_RECURSE "${work}")
endforeach()
