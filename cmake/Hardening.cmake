# The hardening Debian gives its packages (dpkg-buildflags with hardening=+all), for a program
# that reads whatever a server on the internet sends it. QUELT_HARDENING:
#   full       Linux: the stack protector, fortified libc calls, stack-clash and control-flow
#              protection, a position-independent program, relocations read-only and bound at
#              the start. Windows: the stack protector (mingw-w64's libssp, linked in), beside
#              the linker's own ASLR (high-entropy, dynamic base) and DEP.
#   sanitizer  what the sanitizers work beside: all of full but the fortified calls, which
#              AddressSanitizer checks itself and which would hide its reports.
#   off        none.
set(QUELT_HARDENING full CACHE STRING "Hardening flags: full, sanitizer or off")
set_property(CACHE QUELT_HARDENING PROPERTY STRINGS full sanitizer off)

if(QUELT_HARDENING STREQUAL "off")
  return()
elseif(NOT QUELT_HARDENING MATCHES "^(full|sanitizer)$")
  message(FATAL_ERROR "QUELT_HARDENING must be full, sanitizer or off, not ${QUELT_HARDENING}")
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
if(WIN32)
  add_link_options(-fstack-protector-strong) # links libssp in
  return() # ASLR and DEP are the linker's defaults; Windows probes its stacks itself
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_compile_options(-fstack-clash-protection -fcf-protection)
add_link_options(-Wl,-z,relro -Wl,-z,now)
if(QUELT_HARDENING STREQUAL "full")
  # Level 3, not Debian 12's 2: the program's buffers are strings and vectors, whose sizes are
  # known only when running, which level 2 does not check. Fortified calls need an optimized
  # build; a plain debug build goes without them.
  add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=3>)
endif()
