// Requests through the drive session and its channel worker, for bench/session/run.sh:
//   session_bench --tcp PORT [--address N] [--count N] [--mode single|status] [--eds-dir DIR] [--poll-us US]
// single: one parameter read at a time, each taken before the next is queued (the
//         parameter window's single reads);
// status: the status window's roles queued together and all taken, again and again.
// Prints "OK <reads> <elapsed ns>" or "FAIL <what>".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CDriveSession.h"
#include "ChannelHolder.h"
#include "EdsLibrary.h"
#include "InstallPaths.h"
#include "ParamSet.h"

using namespace korvane;

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const std::string& what) {
  std::printf("FAIL %s\n", what.c_str());
  return 1;
}

// Pause between polls of the status batch (0: wait for each completion through the session).
int g_pollUs = 20;

// Takes one completion, waiting for it through the session; false after 5 s of nothing.
bool TakeOne(CDriveSession& session, CCommsRequest& r) {
  const auto end = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    const int got = session.NextCompletion(r);
    if (got == 1) return r.status == 0;
    if (got < 0 || Clock::now() > end) return false;
    session.WaitCompletion(std::chrono::milliseconds(100));
  }
}

// Waits until the worker has executed the whole batch, polling gently so that the poller
// does not take the processor from the worker and the drive; false after 5 s.
bool WaitBatch(CDriveSession& session) {
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (session.CountOutstanding() > 0) {
    if (Clock::now() > end) return false;
    if (g_pollUs > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(g_pollUs));
    else
      session.WaitCompletion(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = -1, address = 10, count = 2000;
  std::string mode = "single", edsDir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    const char* v = argv[i + 1];
    if (a == "--tcp")
      port = std::atoi(v);
    else if (a == "--address")
      address = std::atoi(v);
    else if (a == "--count")
      count = std::atoi(v);
    else if (a == "--mode")
      mode = v;
    else if (a == "--eds-dir")
      edsDir = v;
    else if (a == "--poll-us")
      g_pollUs = std::atoi(v);
    else
      return Fail("unknown option " + a);
  }
  if (port <= 0 || count <= 0 || (mode != "single" && mode != "status")) return Fail("usage");

  CEdsLibrary library;
  library.Scan(edsDir.empty() ? GetEdsDir() : edsDir + "/");
  CChannelHolder holder;
  CDriveSession session(holder, nullptr, nullptr);
  DriveConnectionChoice choice;
  choice.kind = COMMS_KIND_MODBUS_TCP;
  choice.tcpAddress = "127.0.0.1";
  choice.tcpPort = static_cast<uint16_t>(port);
  choice.tcpDriveAddress = address;
  DriveIdentity id;
  if (!session.Connect(choice) || !session.CheckDrive(false, 1, &id)) return Fail("identification");
  CParamSet set(&library);
  try {
    set.CreateForDrive(id);
  } catch (const CKPFException&) {
    return Fail("no data sheet for the drive");
  }
  const CEdsFile& sheet = *set.GetEdsFile();

  std::vector<const CParamInfo*> params;
  if (mode == "single") {
    params.push_back(set.FindParamInfo(sheet.GetRoleParam(SYS_MOTOR_SPEED)));
  } else {
    for (int role : {SYS_MOTOR_SPEED, SYS_MOTOR_TORQUE, SYS_DRIVE_STATUS, SYS_MOTOR_CURRENT, SYS_OUTPUT_VOLTAGE,
                     SYS_BUS_VOLTAGE, SYS_MOTOR_TEMPERATURE, SYS_INVERTER_TEMPERATURE}) {
      if (sheet.GetSystemInfo().IsRoleAssigned(role)) params.push_back(set.FindParamInfo(sheet.GetRoleParam(role)));
    }
  }
  for (const CParamInfo* p : params)
    if (!p || !p->IsReadable()) return Fail("status parameter missing");

  CCommsRequest r;
  int reads = 0;
  const auto start = Clock::now();
  while (reads < count) {
    for (const CParamInfo* p : params)
      if (!session.QueueDriveRead(p, 0)) return Fail("queue");
    if (params.size() > 1 && !WaitBatch(session)) return Fail("batch");
    for (size_t i = 0; i < params.size(); ++i) {
      if (!TakeOne(session, r)) return Fail("read " + std::to_string(reads) + " status " + std::to_string(r.status));
      set.SetValueFromDrive(r.tag, r.value);
      ++reads;
    }
  }
  const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  std::printf("OK %d %lld\n", reads, ns);
  return 0;
}
