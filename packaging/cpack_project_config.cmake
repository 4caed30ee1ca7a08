# Read by cpack before it packs: the tools it runs take the release's time, strip among them,
# which writes the time it runs into a Windows program's header unless told another.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_PROVA_SOURCE_DATE_EPOCH}")
endif()
