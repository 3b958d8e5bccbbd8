# Fails when the communications library links or uses the data-sheet library: requests carry
# plain parameter references, and the programs that have data sheets make those.
if("korvane_eds" IN_LIST LINKS)
  message(FATAL_ERROR "korvane_comms links korvane_eds: ${LINKS}")
endif()
execute_process(COMMAND nm -C --undefined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REGEX MATCHALL "korvane::C(ParamInfo|NumerParamInfo|EnumParamInfo|EdsFile)[^\n]*" uses "${out}")
if(uses)
  message(FATAL_ERROR "korvane_comms uses data-sheet symbols:\n${uses}")
endif()
