#include "SerialChannel.h"

#include "DataTypePacking.h"
#include "korvane_modbus.h"

namespace korvane {

CSerialChannel::CSerialChannel(const CSerialSettings& settings, LinkWait linkWait)
    : CCommsChannel(settings, std::move(linkWait)),
      port_(settings.port),
      baud_(settings.baudRate),
      parity_(settings.parity) {
  StartWorker();
}

CSerialChannel::~CSerialChannel() { StopWorker(); }

int CSerialChannel::Execute(CCommsRequest& request) {
  const int refused = CheckCarried(request.dataType, request.reg, 2, kLastRegister);
  if (refused != COMMS_OK) return refused;
  const int count = DataTypeRegisters(request.dataType);
  uint16_t values[kMaxValueRegisters] = {};
  if (!request.isRead && !PackValue(request.dataType, request.value, values)) return COMMS_VALUE_NOT_CARRIED;

  const int handle = modbus_open(port_, baud_, parity_, kExtraCharacterTimes);
  if (handle < 0) return COMMS_SERIAL_NOT_SENT;
  const int attempts = AttemptsFor(request.retries);
  const auto slave = static_cast<unsigned char>(request.driveAddress);
  const auto reg = static_cast<unsigned int>(request.reg);
  int result = COMMS_SERIAL_NOT_SENT;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && AbortRequested()) break;
    result = request.isRead ? modbus_read(handle, slave, reg, count, values)
                            : modbus_write(handle, slave, reg, count, values);
    if (result == COMMS_OK) break;
  }
  modbus_close(handle);
  if (request.isRead && result == COMMS_OK) request.value = UnpackValue(request.dataType, values);
  return result;
}

}  // namespace korvane
