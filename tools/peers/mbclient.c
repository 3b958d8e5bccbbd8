/* Benchmark client on the system's libmodbus: N single-register reads in a tight loop.
 *
 *   korvane-mbclient --tcp PORT [--count N] [--reg ADDRESS] [--slave ID]
 *   korvane-mbclient --rtu DEVICE [--baud B] [--count N] [--reg ADDRESS] [--slave ID]
 *
 * Prints "OK <reads> <elapsed ns>" or "FAIL <read index> <error>".
 */
#include <errno.h>
#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long now_ns(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int main(int argc, char** argv) {
  int port = -1, baud = 115200, count = 2000, reg = 0, slave = 1;
  const char* device = NULL;
  for (int i = 1; i + 1 < argc; i += 2) {
    const char* a = argv[i];
    const char* v = argv[i + 1];
    if (!strcmp(a, "--tcp"))
      port = atoi(v);
    else if (!strcmp(a, "--rtu"))
      device = v;
    else if (!strcmp(a, "--baud"))
      baud = atoi(v);
    else if (!strcmp(a, "--count"))
      count = atoi(v);
    else if (!strcmp(a, "--reg"))
      reg = atoi(v);
    else if (!strcmp(a, "--slave"))
      slave = atoi(v);
    else {
      fprintf(stderr, "unknown option %s\n", a);
      return 2;
    }
  }
  modbus_t* ctx = device ? modbus_new_rtu(device, baud, 'N', 8, 1) : modbus_new_tcp("127.0.0.1", port);
  if (!ctx || (port < 0 && !device)) return 2;
  modbus_set_slave(ctx, slave);
  modbus_set_response_timeout(ctx, 1, 0);
  if (modbus_connect(ctx) != 0) {
    printf("FAIL connect %s\n", modbus_strerror(errno));
    return 1;
  }
  uint16_t value;
  long long start = now_ns();
  for (int i = 0; i < count; ++i) {
    if (modbus_read_registers(ctx, reg, 1, &value) != 1) {
      printf("FAIL %d %s\n", i, modbus_strerror(errno));
      return 1;
    }
  }
  long long elapsed = now_ns() - start;
  printf("OK %d %lld\n", count, elapsed);
  modbus_close(ctx);
  modbus_free(ctx);
  return 0;
}
