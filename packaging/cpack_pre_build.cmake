# Runs after the staged install, before archiving: the stripped programs also lose the .comment
# section, which only names the compilers that built them and their start-up files.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/bin/[^/]+$")
foreach(program IN LISTS staged)
    execute_process(COMMAND "${CPACK_PROVA_OBJCOPY}" --remove-section=.comment "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
