// The exported C interface of libkorvane_modbus: one process-wide master on real devices.
#include "PosixSerialPort.h"
#include "RtuMaster.h"
#include "korvane_modbus.h"

namespace {

// Built on the first call from either Master() or modbus_set_port_device, so a device can be set
// before the master exists, and both work on the same factory.
korvane::PosixSerialPortFactory& Factory() {
  static korvane::PosixSerialPortFactory factory;
  return factory;
}

// Destroyed at exit after being constructed after the factory, so ports still open are closed
// while the factory exists.
korvane::RtuMaster& Master() {
  // Evaluating the argument finishes the factory before the master's own construction ends,
  // whichever export is called first; statics are destroyed in reverse order.
  static korvane::RtuMaster master(Factory());
  return master;
}

}  // namespace

extern "C" {

// Handles belong to the one process-wide master, so every part of the process that loads this
// library shares them.
int modbus_open(int port, int baud, int parity, int extra_chars) {
  return Master().Open(port, baud, parity, extra_chars);
}

void modbus_close(int handle) { Master().Close(handle); }

int modbus_read(int handle, unsigned char slave, unsigned int reg, int count, unsigned short* values) {
  return Master().Read(handle, slave, reg, count, values);
}

int modbus_write(int handle, unsigned char slave, unsigned int reg, int count, unsigned short* values) {
  return Master().Write(handle, slave, reg, count, values);
}

int modbus_read_nwait(int handle, unsigned char slave, unsigned int reg, int count, unsigned short* values) {
  return Master().ReadNwait(handle, slave, reg, count, values);
}

int modbus_write_nwait(int handle, unsigned char slave, unsigned int reg, int count, unsigned short* values) {
  return Master().WriteNwait(handle, slave, reg, count, values);
}

int modbus_wait(int handle) { return Master().Wait(handle); }

// On -2 none of the outputs is written. On 0 each count goes only to a non-null pointer, so a
// caller may pass null for those it does not need.
int modbus_set_aside(int handle, int* bad_crc, int* foreign_address, int* stray, int* cut_short) {
  korvane::SetAsideReplies counts;
  if (!Master().SetAside(handle, counts)) return -2;
  if (bad_crc) *bad_crc = counts.badCrc;
  if (foreign_address) *foreign_address = counts.foreignAddress;
  if (stray) *stray = counts.stray;
  if (cut_short) *cut_short = counts.cutShort;
  return 0;
}

// Goes to the factory directly and does not construct the master. A null device is passed on as an
// empty string.
int modbus_set_port_device(int port, const char* device) {
  return Factory().SetDevice(port, device ? device : "") ? 0 : -1;
}

}  // extern "C"
