# Fails unless the library exports exactly the functions of korvane_modbus.h.
execute_process(COMMAND nm -D --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
# Whole "address type name" entries: a type letter alone would also match the last hex digit
# of an address ("...278d T modbus_read_nwait" read as the name "T").
string(REGEX MATCHALL "[0-9a-fA-F]+ [TtDdBbWwVvRr] [A-Za-z_][A-Za-z0-9_@.]*" entries "${out}")
set(names "")
foreach(e ${entries})
  string(REGEX REPLACE "^[0-9a-fA-F]+ . " "" n "${e}")
  list(APPEND names ${n})
endforeach()
list(SORT names)
set(expected modbus_close modbus_open modbus_read modbus_read_nwait modbus_set_aside modbus_set_port_device modbus_wait
             modbus_write modbus_write_nwait)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}\nexpected: ${expected}")
endif()
