/*
 * Turns the way an identification ended into a failure kind, and that into a numbered message
 * filled in for the connection. DiagnoseConnectionFailure goes first by whether the link opened
 * and then by the request status. Its result travels with the connection choice to
 * ConnectionFailureText, which takes the message number from ConnectionFailureMessage and fills in
 * the endpoint, the waiting time or a reason.
 */
#include "ConnectionFailure.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "CommsStatus.h"
#include "MeshlaneChannel.h"
#include "MeshlaneExchange.h"
#include "MessageIds.h"
#include "ModbusTcpChannel.h"
#include "NumericLocale.h"
#include "SerialAccess.h"
#include "SerialChannel.h"
#include "SerialDevices.h"
#include "Strings.h"

namespace korvane {

namespace {

// Error 0 means that the system reported nothing wrong, so it counts as silence from the drive and
// not as a broken link.
ConnectionFailure FromError(int error) {
  switch (error) {
    case 0: return {EConnectionFailure::NO_ANSWER, 0};
    case ECONNREFUSED: return {EConnectionFailure::REFUSED, error};
    case EHOSTUNREACH:
    case ENETUNREACH: return {EConnectionFailure::NO_ROUTE, error};
    case ETIMEDOUT: return {EConnectionFailure::CONNECT_TIMEOUT, error};
    default: return {EConnectionFailure::LINK_ERROR, error};
  }
}

// An IPv6 address has colons of its own, so it needs brackets before a port follows: ::1 becomes
// [::1], while a host name or an IPv4 address stays bare.
std::string HostText(const std::string& address) {
  return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

// The %g format drops trailing zeros: 2000 ms gives 2 and 500 ms gives 0.5.
std::string Seconds(int ms) { return FormatC("%g", ms / 1000.0); }

std::string Fill(int number, std::initializer_list<std::string> values) {
  std::string text = LoadString(number);
  int n = 1;
  // The first value replaces %1, the second %2, so the order of the values at each call must match
  // the numbering in the message text.
  for (const std::string& v : values) text = ReplaceFirst(text, "%" + std::to_string(n++), v);
  return text;
}

// Why the link failed, for LINK_ERROR: the serial device's own trouble, or the system's text.
std::string LinkErrorReason(const ConnectionFailure& failure, const DriveConnectionChoice& choice) {
  if (choice.kind == COMMS_KIND_SERIAL) {
    const std::string why = CheckSerialDevice(ConnectionEndpoint(choice));
    if (!why.empty()) return why;
  }
  // Error 0 would give a text that speaks of success, so the general input/output error takes its
  // place.
  return failure.error != 0 ? std::strerror(failure.error) : std::strerror(EIO);
}

}  // namespace

ConnectionFailure DiagnoseConnectionFailure(bool linkOpened, int linkError, int status) {
  if (!linkOpened) return FromError(linkError);
  // A connected socket learns of a refusal only when it receives.
  if (status >= kMeshlaneSocketErrorBase) return FromError(status - kMeshlaneSocketErrorBase);
  // The serial link opens its device for every request: a device that does not open fails it.
  if (status == COMMS_SERIAL_NOT_SENT) return {EConnectionFailure::LINK_ERROR, 0};
  return {EConnectionFailure::NO_ANSWER, 0};
}

std::string ConnectionEndpoint(const DriveConnectionChoice& choice) {
  switch (choice.kind) {
    case COMMS_KIND_SERIAL: return ResolveSerialDevice(choice.serialPort, choice.serialDevice);
    case COMMS_KIND_MODBUS_TCP: return HostText(choice.tcpAddress) + ":" + std::to_string(choice.tcpPort);
    case COMMS_KIND_MESHLANE: return HostText(choice.meshlaneAddress) + ":" + std::to_string(choice.meshlanePort);
    default: return {};
  }
}

int EffectiveTimeoutMs(const DriveConnectionChoice& choice) {
  if (choice.Timing().timeoutMs > 0) return choice.Timing().timeoutMs;
  switch (choice.kind) {
    case COMMS_KIND_MODBUS_TCP: return CModbusTcpChannel::kReplyTimeoutMs;
    case COMMS_KIND_MESHLANE: return CMeshlaneChannel::kReplyTimeoutMs;
    // 11 bits times 1000 ms over the baud rate, rounded up: 100 characters at 9600 baud are
    // 1100000 / 9600 = 114.6, so 115 ms. A baud rate of 0 must not reach the division.
    default:
      // The serial link's own wait is counted in characters of 11 bits.
      return choice.baudRate > 0
                 ? static_cast<int>((int64_t{CSerialChannel::kExtraCharacterTimes} * 11000 + choice.baudRate - 1) /
                                    choice.baudRate)
                 : 0;
  }
}

int ConnectionFailureMessage(const ConnectionFailure& failure, const DriveConnectionChoice& choice) {
  switch (failure.kind) {
    case EConnectionFailure::REFUSED: return MSG_CONNECTION_REFUSED;
    case EConnectionFailure::NO_ROUTE: return MSG_NO_ROUTE_TO_HOST;
    case EConnectionFailure::CONNECT_TIMEOUT: return MSG_CONNECT_TIMED_OUT;
    case EConnectionFailure::LINK_ERROR: return MSG_LINK_FAILED;
    case EConnectionFailure::NO_ANSWER:
      // Meshlane addresses the drive by its IP address alone.
      return choice.kind == COMMS_KIND_MESHLANE ? MSG_NO_ANSWER_FROM_DRIVE : MSG_NO_ANSWER_FROM_ADDRESS;
  }
  return MSG_LINK_FAILED;
}

std::string ConnectionFailureText(const ConnectionFailure& failure, const DriveConnectionChoice& choice) {
  const std::string endpoint = ConnectionEndpoint(choice);
  const std::string seconds = Seconds(EffectiveTimeoutMs(choice));
  const int number = ConnectionFailureMessage(failure, choice);
  switch (failure.kind) {
    case EConnectionFailure::REFUSED:
    case EConnectionFailure::NO_ROUTE: return Fill(number, {endpoint});
    case EConnectionFailure::CONNECT_TIMEOUT: return Fill(number, {endpoint, seconds});
    case EConnectionFailure::LINK_ERROR: return Fill(number, {endpoint, LinkErrorReason(failure, choice)});
    case EConnectionFailure::NO_ANSWER:
      // This message names no drive address, so the endpoint is its first value here and the
      // second one below.
      if (number == MSG_NO_ANSWER_FROM_DRIVE) return Fill(number, {endpoint, seconds});
      return Fill(number, {std::to_string(choice.kind == COMMS_KIND_SERIAL ? choice.serialDriveAddress
                                                                           : choice.tcpDriveAddress),
                           endpoint, seconds});
  }
  return Fill(number, {endpoint, std::strerror(failure.error)});
}

}  // namespace korvane
