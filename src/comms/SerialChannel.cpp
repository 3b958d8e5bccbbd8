#include "SerialChannel.h"

#include "DataTypePacking.h"
#include "korvane_modbus.h"

namespace korvane {

CSerialChannel::CSerialChannel(const CSerialSettings& settings)
    : CCommsChannel(settings), port_(settings.port), baud_(settings.baudRate), parity_(LinkParity(settings.parity)) {
  StartWorker();
}

CSerialChannel::~CSerialChannel() { StopWorker(); }

int CSerialChannel::LinkParity(int settingsParity) {
  if (settingsParity == 0) return 1;
  if (settingsParity == 2) return 0;
  return 2;
}

int CSerialChannel::Execute(CCommsRequest& request) {
  const int count = DataTypeRegisters(request.dataType);
  uint16_t values[kMaxValueRegisters] = {};
  // A type without a register encoding has nothing to send; writing zeros would change the drive.
  if (!request.isRead && !PackValue(request.dataType, request.value, values)) return -2;

  const int handle = modbus_open(port_, baud_, parity_, kExtraCharacterTimes);
  if (handle < 0) return -2;
  const int attempts = request.retries < 0 ? 1 : request.retries + 1;
  const auto slave = static_cast<unsigned char>(request.driveAddress);
  const auto reg = static_cast<unsigned int>(request.reg);
  int result = -2;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && AbortRequested()) break;
    result = request.isRead ? modbus_read(handle, slave, reg, count, values)
                            : modbus_write(handle, slave, reg, count, values);
    if (result == 0) break;
  }
  modbus_close(handle);
  if (request.isRead && result == 0) request.value = UnpackValue(request.dataType, values);
  return result;
}

}  // namespace korvane
