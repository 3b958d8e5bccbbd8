# Fails when the communications library links the data-sheet library: requests carry plain
# parameter references, and the programs that have data sheets make those.
list(FIND LINKS korvane_eds found)
if(NOT found EQUAL -1)
  message(FATAL_ERROR "korvane_comms links korvane_eds: ${LINKS}")
endif()
