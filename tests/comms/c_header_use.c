/* A C program using the library through its header: the header must compile as C and the
 * functions must link by their plain names. */
#include <stdio.h>

#include "korvane_modbus.h"

int main(void) {
  unsigned short v[1] = {0};
  int failures = 0;
  if (modbus_open(0, 9600, 0, 500) != -1) ++failures;
  if (modbus_open(11, 9600, 2, 500) != -1) ++failures;
  if (modbus_set_port_device(1, "/dev/null") != 0) ++failures;
  if (modbus_open(1, 9600, 0, 500) != -1) ++failures; /* not a terminal */
  if (modbus_read(0, 1, 40001, 1, v) != -2) ++failures;
  if (modbus_write(0, 1, 40001, 1, v) != -2) ++failures;
  if (modbus_read_nwait(0, 1, 40001, 1, v) != -2) ++failures;
  if (modbus_write_nwait(0, 1, 40001, 1, v) != -2) ++failures;
  if (modbus_wait(0) != -2) ++failures;
  if (modbus_set_aside(0, NULL, NULL, NULL, NULL) != -2) ++failures;
  modbus_close(0);
  if (failures) printf("%d checks failed\n", failures);
  return failures ? 1 : 0;
}
