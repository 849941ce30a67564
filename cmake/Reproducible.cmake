# The same bytes from the same source, wherever and whenever it is built: no path of the
# checkout or the build in what is compiled (__FILE__, debugging information), no time of the
# build in the Windows program's header, and the zip's entries dated from the source's time.
#
# QUELT_SOURCE_DATE: the source's time in seconds since 1970, SOURCE_DATE_EPOCH where set (as
# distributions set it), else the last commit's time, else (a source archive without .git) one
# fixed time, 1980-01-01 00:00:00 UTC, the earliest that a zip's entry can carry.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" build_in_source)
if(NOT build_in_source)
  add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}/=build/)
endif()
add_compile_options(-Wdate-time) # __DATE__ and __TIME__ would differ each build
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp) # the PE header's time stamp, and its checksum
endif()

set(QUELT_SOURCE_DATE "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUELT_SOURCE_DATE "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE QUELT_SOURCE_DATE
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # A new commit reconfigures, so that the date follows it.
    if(EXISTS ${PROJECT_SOURCE_DIR}/.git/logs/HEAD)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                   ${PROJECT_SOURCE_DIR}/.git/logs/HEAD)
    endif()
  endif()
endif()
# QUELT_SOURCE_DATE_UTC: the same time as "YYYY-MM-DD hh:mm:ss UTC" (string(TIMESTAMP) gives
# SOURCE_DATE_EPOCH's time where that is set).
if(NOT QUELT_SOURCE_DATE MATCHES "^[0-9]+$")
  set(QUELT_SOURCE_DATE 315532800)
endif()
set(outer_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${QUELT_SOURCE_DATE})
string(TIMESTAMP QUELT_SOURCE_DATE_UTC "%Y-%m-%d %H:%M:%S UTC" UTC)
if(outer_epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} "${outer_epoch}")
endif()
