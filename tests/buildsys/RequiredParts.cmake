# Configures a copy of the source tree (symbolic links) from which one part is missing and
# expects the configuration to stop with an error that names the missing folder.
# Usage: cmake -DSOURCE=<tree> -DWORK=<scratch dir> -DMISSING=<part, e.g. src/logic> -P RequiredParts.cmake
foreach(v SOURCE WORK MISSING)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tree)
# Links every entry of the source tree, one level down where the missing part lives.
get_filename_component(missing_parent ${MISSING} DIRECTORY)
get_filename_component(missing_name ${MISSING} NAME)
file(GLOB top RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(e ${top})
  if(e MATCHES "^build" OR e STREQUAL ".git")
    continue()
  endif()
  if(e STREQUAL missing_parent)
    file(MAKE_DIRECTORY ${WORK}/tree/${e})
    file(GLOB inner RELATIVE ${SOURCE}/${e} ${SOURCE}/${e}/*)
    foreach(i ${inner})
      if(NOT i STREQUAL missing_name)
        file(CREATE_LINK ${SOURCE}/${e}/${i} ${WORK}/tree/${e}/${i} SYMBOLIC)
      endif()
    endforeach()
  elseif(NOT e STREQUAL MISSING)
    file(CREATE_LINK ${SOURCE}/${e} ${WORK}/tree/${e} SYMBOLIC)
  endif()
endforeach()

execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${WORK}/tree -B ${WORK}/out -G Ninja -DKORVANE_WITH_QT=OFF -DKORVANE_BENCH=OFF
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
file(REMOVE_RECURSE ${WORK})
if(rc EQUAL 0)
  message(FATAL_ERROR "configuring without ${MISSING}/ succeeded")
endif()
string(FIND "${err}" "${MISSING}/ is missing" at)
if(at EQUAL -1)
  message(FATAL_ERROR "configuring without ${MISSING}/ failed without naming it:\n${err}")
endif()
