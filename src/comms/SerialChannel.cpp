/*
 * Runs Modbus requests over a serial port: Execute carries one typed value, ReadBlock a run of raw
 * registers. Both check their arguments before touching the port, open a link, repeat the
 * transaction until it succeeds or the attempts run out, and close the link on the way out. The
 * constructor fixes port, baud rate, parity and extra reply time, which every open then uses.
 */
#include "SerialChannel.h"

#include "DataTypePacking.h"
#include "ModbusRtuFrame.h"
#include "ReadBlocks.h"
#include "korvane_modbus.h"

#include <algorithm>
#include <cstdint>

namespace korvane {

namespace {

SetAsideReplies SetAsideOf(int handle) {
  SetAsideReplies s;
  modbus_set_aside(handle, &s.badCrc, &s.foreignAddress, &s.stray, &s.cutShort);
  return s;
}

}  // namespace

CSerialChannel::CSerialChannel(const CSerialSettings& settings, LinkWait linkWait)
    : CCommsChannel(settings, std::move(linkWait)),
      port_(settings.port),
      baud_(settings.baudRate),
      parity_(settings.parity),
      extraChars_(ExtraCharactersFor(settings.timeoutMs, settings.baudRate)) {
  // Started in the body, once the fields above are set, because Execute and ReadBlock read them.
  StartWorker();
}

int CSerialChannel::ExtraCharactersFor(int timeoutMs, int baud) {
  if (timeoutMs <= 0 || baud <= 0) return kExtraCharacterTimes;
  // The minimum is taken in 64 bits, so the narrowing to int cannot overflow however long the
  // time-out.
  return static_cast<int>(std::min<int64_t>(RtuCharacterTimes(timeoutMs, baud), 10'000'000));
}

// Stopped in this body, while the fields and overrides of this class still exist; the base
// destructor would run too late for that.
CSerialChannel::~CSerialChannel() { StopWorker(); }

int CSerialChannel::Execute(CCommsRequest& request) {
  const int refused = CheckCarried(request.dataType, request.reg, 2, kLastRegister);
  if (refused != COMMS_OK) return refused;
  const int count = DataTypeRegisters(request.dataType);
  uint16_t values[kMaxValueRegisters] = {};
  // Packing comes before the open, so a value that does not fit its type fails without using the
  // port.
  if (!request.isRead && !PackValue(request.dataType, request.value, values)) return COMMS_VALUE_NOT_CARRIED;

  const int handle = modbus_open(port_, baud_, parity_, extraChars_);
  if (handle < 0) return COMMS_SERIAL_NOT_SENT;
  const int attempts = AttemptsFor(request.retries);
  const auto slave = static_cast<unsigned char>(request.driveAddress);
  const auto reg = static_cast<unsigned int>(request.reg);
  int result = COMMS_SERIAL_NOT_SENT;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // An abort is honoured only between attempts: the first always runs, and the result of the
    // last finished attempt is what the caller gets.
    if (attempt > 0 && AbortRequested()) break;
    result = request.isRead ? modbus_read(handle, slave, reg, count, values)
                            : modbus_write(handle, slave, reg, count, values);
    // The library counts afresh for every request, so each attempt is added here, and before the
    // close, since a closed handle has no counts to give.
    request.setAside += SetAsideOf(handle);
    if (result == COMMS_OK) break;
  }
  modbus_close(handle);
  // After a failed read request.value keeps what it held.
  if (request.isRead && result == COMMS_OK) request.value = UnpackValue(request.dataType, values);
  return result;
}

int CSerialChannel::ReadBlock(int driveAddress, int firstReg, int count, uint16_t* values, int retries) {
  if (count < 1 || count > kMaxBlockRegisters) return COMMS_VALUE_NOT_CARRIED;
  // Widened to 64 bits because firstReg + count could overflow an int. The last register read is
  // firstReg + count - 1: ten registers from 40001 end at 40010.
  if (firstReg < kFirstRegister || int64_t{firstReg} + count - 1 > kLastRegister) return COMMS_REGISTER_OUT_OF_RANGE;
  const int handle = modbus_open(port_, baud_, parity_, extraChars_);
  if (handle < 0) return COMMS_SERIAL_NOT_SENT;
  const int attempts = AttemptsFor(retries);
  int result = COMMS_SERIAL_NOT_SENT;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && AbortRequested()) break;
    result = modbus_read(handle, static_cast<unsigned char>(driveAddress), static_cast<unsigned int>(firstReg), count,
                         values);
    // A drive that does not read blocks says so again on every attempt.
    if (result == COMMS_OK || IsBlockRefusal(result)) break;
  }
  modbus_close(handle);
  return result;
}

}  // namespace korvane
