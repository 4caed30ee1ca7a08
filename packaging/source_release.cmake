# Makes the source release, run with cmake -P: OUTPUT (prova-<version>.tar.gz) holds the files
# of the commit checked out in the git tree SOURCE, but debian/ (a distribution brings its own),
# under one folder NAME. The same commit gives the same bytes from any clone, path, umask, user
# or time: names sorted, owners 0, modes without group or other write, every time TIME (the
# release's, in seconds), and no name or time in the gzip header.
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGV} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

execute_process(COMMAND git -C "${SOURCE}" status --porcelain --untracked-files=no OUTPUT_VARIABLE changed
    COMMAND_ERROR_IS_FATAL ANY)
if(changed)
    message(WARNING "the source release holds the commit checked out, not these changes:\n${changed}")
endif()

get_filename_component(work "${OUTPUT}.d" ABSOLUTE)
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
run(git -C "${SOURCE}" archive --format=tar "--prefix=${NAME}/" --output=${work}/commit.tar HEAD -- . ":(exclude)debian")
run(tar -xf commit.tar WORKING_DIRECTORY "${work}")
run(tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner "--mtime=@${TIME}" --mode=u+rw,go=u,go-w
    --file=release.tar "${NAME}" WORKING_DIRECTORY "${work}")
run(gzip -9 --no-name --stdout release.tar OUTPUT_FILE "${OUTPUT}" WORKING_DIRECTORY "${work}")
file(REMOVE_RECURSE "${work}")
message(STATUS "made ${OUTPUT}")
