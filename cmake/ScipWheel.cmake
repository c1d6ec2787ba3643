# Provides the imported target slot_scip from the libscip that the pinned
# PySCIPOpt wheel bundles. The wheel goes into a project-local virtual
# environment; the system Python is never touched.

set(SLOTSOLVE_SCIP_WHEEL "pyscipopt==6.2.1" CACHE STRING "wheel that bundles libscip")
set(SLOTSOLVE_VENV "${CMAKE_SOURCE_DIR}/.venv" CACHE PATH "project-local environment for the wheel")

find_program(SLOTSOLVE_PYTHON NAMES python3 python REQUIRED)

set(_stamp "${SLOTSOLVE_VENV}/.slotsolve-wheel")
set(_want "${SLOTSOLVE_SCIP_WHEEL}")
set(_have "")
if(EXISTS "${_stamp}")
  file(READ "${_stamp}" _have)
endif()

if(NOT _have STREQUAL _want)
  message(STATUS "Installing ${_want} into ${SLOTSOLVE_VENV}")
  execute_process(COMMAND "${SLOTSOLVE_PYTHON}" -m venv "${SLOTSOLVE_VENV}"
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "could not create the virtual environment ${SLOTSOLVE_VENV}")
  endif()
  # --no-deps: only the bundled shared library is used.
  execute_process(COMMAND "${SLOTSOLVE_VENV}/bin/python" -m pip install
                          --disable-pip-version-check --no-deps --quiet "${_want}"
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "pip could not install ${_want}")
  endif()
  file(WRITE "${_stamp}" "${_want}")
endif()

file(GLOB _libs "${SLOTSOLVE_VENV}/lib/python*/site-packages/pyscipopt.libs/libscip-*.so*")
list(LENGTH _libs _n)
if(NOT _n EQUAL 1)
  message(FATAL_ERROR "expected one bundled libscip in ${SLOTSOLVE_VENV}, found: ${_libs}")
endif()
list(GET _libs 0 SLOTSOLVE_SCIP_LIBRARY)
get_filename_component(SLOTSOLVE_SCIP_LIBDIR "${SLOTSOLVE_SCIP_LIBRARY}" DIRECTORY)
message(STATUS "Using bundled SCIP library ${SLOTSOLVE_SCIP_LIBRARY}")

add_library(slot_scip SHARED IMPORTED GLOBAL)
set_target_properties(slot_scip PROPERTIES IMPORTED_LOCATION "${SLOTSOLVE_SCIP_LIBRARY}")
