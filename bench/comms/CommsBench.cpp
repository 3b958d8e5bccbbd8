// Single-register reads through a channel and its worker thread, as the tool makes them:
// all queued at once, outcomes taken by polling.
//
//   comms_bench --tcp PORT [--count N] [--reg R]
//   comms_bench --rtu PORT_NUMBER [--baud B] [--count N] [--reg R] [--slave S]
//
// Prints "OK <reads> <elapsed ns>" or "FAIL <status> <read index>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "CommsClient.h"
#include "DataTypePacking.h"
#include "ModbusTcpChannel.h"
#include "SerialChannel.h"

using namespace korvane;

int main(int argc, char** argv) {
  int tcpPort = -1, serialPort = -1, baud = 115200, count = 2000, reg = 40001, slave = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const int v = std::atoi(argv[i + 1]);
    if (a == "--tcp")
      tcpPort = v;
    else if (a == "--rtu")
      serialPort = v;
    else if (a == "--baud")
      baud = v;
    else if (a == "--count")
      count = v;
    else if (a == "--reg")
      reg = v;
    else if (a == "--slave")
      slave = v;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  std::unique_ptr<CCommsChannel> channel;
  if (tcpPort > 0) {
    channel = std::make_unique<CModbusTcpChannel>(
        CNetSettings(COMMS_KIND_MODBUS_TCP, "127.0.0.1", static_cast<uint16_t>(tcpPort)));
  } else if (serialPort > 0) {
    channel = std::make_unique<CSerialChannel>(CSerialSettings(serialPort, baud, PARITY_NONE));
  } else {
    std::fprintf(stderr, "usage: comms_bench --tcp PORT | --rtu PORT_NUMBER [--baud B] [--count N]\n");
    return 2;
  }
  CCommsClient client(channel.get(), slave);
  const CommsParamRef param{"Bench", 0, reg, COMMS_UNSIGNED_INT16};

  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) {
    if (!client.ReadParam(param, 0, 0)) {
      std::printf("FAIL not-connected %d\n", i);
      return 1;
    }
  }
  int taken = 0;
  CCommsRequest r;
  while (taken < count) {
    const int got = client.TakeResult(r);
    if (got == 1) {
      if (r.status != 0) {
        std::printf("FAIL %d %d\n", r.status, taken);
        return 1;
      }
      ++taken;
      continue;
    }
    if (got < 0) {
      std::printf("FAIL not-connected %d\n", taken);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
  std::printf("OK %d %lld\n", count, static_cast<long long>(elapsed.count()));
  return 0;
}
