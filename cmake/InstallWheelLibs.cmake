# Install step of a build from the wheel: the libraries that the built program loads from the wheel's
# folder, found as the loader finds them (libscip's own needs included), and the licence texts of each.
# Set before: SLOTSOLVE_PROGRAM, SLOTSOLVE_WHEEL_LIBDIR, SLOTSOLVE_WHEEL, SLOTSOLVE_LIBDEST,
# SLOTSOLVE_LICENSEDEST, SLOTSOLVE_LICENSE_TEXTS (see WheelLicenses.cmake).

# what each library is, its licence and the texts that go with it; a library not listed stops the
# installation, so that none goes along without its notices
set(_names libscip libgfortran libquadmath)
set(_what_libscip "SCIP 10.0 with SoPlex, Apache License 2.0 (libscip also bundles the libraries that \
`slotsolve -v` lists under \"External libraries\"; their own licences are not among these texts)")
set(_texts_libscip Apache-2.0)
set(_what_libgfortran "GNU Fortran runtime library of GCC, GNU GPL version 3 or later with the GCC \
Runtime Library Exception 3.1 (in GCC-runtime.copyright)")
set(_texts_libgfortran GCC-runtime.copyright GPL-3)
set(_what_libquadmath "GCC quad-precision math library, GNU LGPL version 2.1 or later and GNU LGPL \
(Library) version 2 or later, by file (see GCC-runtime.copyright)")
set(_texts_libquadmath GCC-runtime.copyright LGPL-2.1 LGPL-2)

string(REGEX REPLACE "([][^$.*+?()|\\])" "\\\\\\1" _wheel "${SLOTSOLVE_WHEEL_LIBDIR}")
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${SLOTSOLVE_PROGRAM}"
     RESOLVED_DEPENDENCIES_VAR _libs UNRESOLVED_DEPENDENCIES_VAR _unresolved
     POST_INCLUDE_REGEXES "^${_wheel}/" POST_EXCLUDE_REGEXES ".")
if(NOT _libs)
  message(FATAL_ERROR "the program loads no library from ${SLOTSOLVE_WHEEL_LIBDIR}")
endif()

set(_index "Licences of the libraries in ${SLOTSOLVE_LIBDEST}/, taken from the Python wheel \
${SLOTSOLVE_WHEEL}; the texts are Debian's copies.\n")
set(_needed "")
foreach(_lib IN LISTS _libs)
  get_filename_component(_file "${_lib}" NAME)
  set(_found "")
  foreach(_name IN LISTS _names)
    if(NOT _found AND _file MATCHES "^${_name}[-.]")
      set(_found "${_name}")
    endif()
  endforeach()
  if(NOT _found)
    message(FATAL_ERROR "no licence text is known for ${_file}; name it in ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  list(APPEND _needed ${_texts_${_found}})
  string(REPLACE ";" ", " _list "${_texts_${_found}}")
  string(APPEND _index "\n${_file}: ${_what_${_found}}.\n  Texts: ${_list}\n")
endforeach()

file(INSTALL ${_libs} DESTINATION "${CMAKE_INSTALL_PREFIX}/${SLOTSOLVE_LIBDEST}" FOLLOW_SYMLINK_CHAIN)

set(_dest "${CMAKE_INSTALL_PREFIX}/${SLOTSOLVE_LICENSEDEST}")
list(REMOVE_DUPLICATES _needed)
foreach(_text IN LISTS SLOTSOLVE_LICENSE_TEXTS)
  string(REGEX MATCH "^[^=]*" _name "${_text}")
  string(REGEX REPLACE "^[^=]*=" "" _source "${_text}")
  list(FIND _needed "${_name}" _at)
  if(_at GREATER -1)
    file(INSTALL "${_source}" DESTINATION "${_dest}" RENAME "${_name}")
  endif()
endforeach()
message(STATUS "Installing: ${_dest}/README")
file(WRITE "${_dest}/README" "${_index}")
