# Licence texts of the libraries that an installation from the wheel takes along, from the copies that
# Debian keeps: the common licences of base-files, and the copyright file of the GCC runtime libraries
# (libgfortran5's and libquadmath0's documentation folders lead to that of gcc-<N>-base, which every
# system with libgcc-s1 has). Nothing is downloaded.
#
# SLOTSOLVE_LICENSE_TEXTS: <name as installed>=<source> for each text.

set(_common /usr/share/common-licenses)
set(_gcc "")
foreach(_pkg libgfortran5 libquadmath0)
  if(NOT _gcc AND EXISTS "/usr/share/doc/${_pkg}/copyright")
    get_filename_component(_gcc "/usr/share/doc/${_pkg}/copyright" REALPATH)
  endif()
endforeach()
if(NOT _gcc)
  file(GLOB _bases /usr/share/doc/gcc-*-base/copyright)
  list(SORT _bases COMPARE NATURAL ORDER DESCENDING)
  list(GET _bases 0 _gcc)
endif()

set(SLOTSOLVE_LICENSE_TEXTS
  "Apache-2.0=${_common}/Apache-2.0"
  "GPL-3=${_common}/GPL-3"
  "LGPL-2.1=${_common}/LGPL-2.1"
  "LGPL-2=${_common}/LGPL-2"
  "GCC-runtime.copyright=${_gcc}")
foreach(_text IN LISTS SLOTSOLVE_LICENSE_TEXTS)
  string(REGEX REPLACE "^[^=]*=" "" _path "${_text}")
  if(NOT _path OR NOT EXISTS "${_path}")
    message(FATAL_ERROR "licence text ${_text} not found: the installation from the wheel carries it "
      "(Debian's base-files and gcc-<N>-base keep these texts)")
  endif()
endforeach()
