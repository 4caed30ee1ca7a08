# Runs after the archive is written, and writes it again so that it is the same wherever the
# commit is built: CPack writes the members in the order the file system lists them, so they
# are written again with sorted names, owner root, the one fixed time and no group or other
# write permission.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    set(work "${CPACK_TOPLEVEL_DIRECTORY}/repack")
    file(REMOVE_RECURSE "${work}")
    file(MAKE_DIRECTORY "${work}")
    execute_process(COMMAND tar -xzf "${package}" -C "${work}" COMMAND_ERROR_IS_FATAL ANY)
    file(GLOB top RELATIVE "${work}" "${work}/*")
    execute_process(
        COMMAND tar --sort=name --owner=0 --group=0 --numeric-owner "--mtime=@${CPACK_PROVA_SOURCE_DATE_EPOCH}"
                --mode=go-w --format=gnu -cf - ${top}
        COMMAND gzip -9n
        WORKING_DIRECTORY "${work}" OUTPUT_FILE "${package}" COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${work}")
endforeach()
