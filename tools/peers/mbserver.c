/* Modbus server for tests and benchmarks, built on the system's libmodbus.
 *
 *   korvane-mbserver --tcp [--port P] [options]
 *   korvane-mbserver --rtu DEVICE [--baud B] [--parity N|E|O] [options]
 * options: --slave ID (RTU address answered, default 1), --registers N (holding registers from
 *          address 0, default 1000), --set ADDR=VALUE (preset, repeatable)
 *
 * Prints "READY <port>" (0 for RTU) on stdout once it serves; runs until killed.
 */
#include <errno.h>
#include <modbus.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static volatile sig_atomic_t g_stop = 0;
/* libmodbus restarts its waits after a signal, so a stop request ends the process at once. */
static void on_signal(int sig) {
  (void)sig;
  _exit(0);
}

static int usage(void) {
  fprintf(stderr,
          "usage: korvane-mbserver --tcp [--port P] | --rtu DEVICE [--baud B] [--parity N|E|O]\n"
          "       [--slave ID] [--registers N] [--set ADDR=VALUE]...\n");
  return 2;
}

int main(int argc, char** argv) {
  int tcp = 0, port = 0, baud = 115200, slave = 1, registers = 1000;
  char parity = 'N';
  const char* device = NULL;
  int presets[256][2];
  int npresets = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : NULL;
    if (!strcmp(a, "--tcp")) {
      tcp = 1;
    } else if (!strcmp(a, "--rtu") && v) {
      device = v, ++i;
    } else if (!strcmp(a, "--port") && v) {
      port = atoi(v), ++i;
    } else if (!strcmp(a, "--baud") && v) {
      baud = atoi(v), ++i;
    } else if (!strcmp(a, "--parity") && v) {
      parity = v[0], ++i;
    } else if (!strcmp(a, "--slave") && v) {
      slave = atoi(v), ++i;
    } else if (!strcmp(a, "--registers") && v) {
      registers = atoi(v), ++i;
    } else if (!strcmp(a, "--set") && v && npresets < 256) {
      if (sscanf(v, "%i=%i", &presets[npresets][0], &presets[npresets][1]) != 2) return usage();
      ++npresets, ++i;
    } else {
      return usage();
    }
  }
  if (!tcp && !device) return usage();
  signal(SIGTERM, on_signal);
  signal(SIGINT, on_signal);
  signal(SIGPIPE, SIG_IGN);

  modbus_mapping_t* map = modbus_mapping_new_start_address(0, 0, 0, 0, 0, registers, 0, 0);
  if (!map) return 1;
  for (int i = 0; i < npresets; ++i) {
    if (presets[i][0] >= 0 && presets[i][0] < registers) map->tab_registers[presets[i][0]] = (uint16_t)presets[i][1];
  }
  uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];

  if (tcp) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx) return 1;
    int listener = modbus_tcp_listen(ctx, 1);
    if (listener < 0) {
      fprintf(stderr, "listen: %s\n", modbus_strerror(errno));
      return 1;
    }
    struct sockaddr_in addr;
    socklen_t len = sizeof addr;
    getsockname(listener, (struct sockaddr*)&addr, &len);
    printf("READY %d\n", ntohs(addr.sin_port));
    fflush(stdout);
    while (!g_stop) {
      if (modbus_tcp_accept(ctx, &listener) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (;;) {
        int rc = modbus_receive(ctx, query);
        if (rc > 0) {
          modbus_reply(ctx, query, rc, map);
        } else if (rc == -1) {
          break; /* connection closed or broken: wait for the next client */
        }
        if (g_stop) break;
      }
      modbus_close(ctx);
    }
    close(listener);
    modbus_free(ctx);
  } else {
    modbus_t* ctx = modbus_new_rtu(device, baud, parity, 8, 1);
    if (!ctx) return 1;
    modbus_set_slave(ctx, slave);
    if (modbus_connect(ctx) != 0) {
      fprintf(stderr, "open %s: %s\n", device, modbus_strerror(errno));
      return 1;
    }
    printf("READY 0\n");
    fflush(stdout);
    while (!g_stop) {
      int rc = modbus_receive(ctx, query);
      if (rc > 0) {
        modbus_reply(ctx, query, rc, map);
      } else if (rc == -1 && errno != EMBBADCRC && errno != EMBBADDATA) {
        if (errno == EINTR) continue;
        /* a broken line: back off instead of spinning */
        usleep(10000);
        modbus_flush(ctx);
      }
    }
    modbus_close(ctx);
    modbus_free(ctx);
  }
  modbus_mapping_free(map);
  return 0;
}
