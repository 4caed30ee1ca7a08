# Runs after the packages are written. CPack writes an archive's members in the order the file
# system lists them; written again here with sorted names, owner root, the fixed time and no
# group or other write permission, the archive is the same wherever the commit is built.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "[.]tar[.]gz$")
        continue()
    endif()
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
