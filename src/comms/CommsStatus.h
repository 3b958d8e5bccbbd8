#pragma once

namespace korvane {

// Status of a request, as the links return it and requesters see it. 0 is success; 1..255 is
// the code a drive sent (a Modbus exception code, or a Meshlane error code); above 255 a
// Meshlane receive failed with kMeshlaneSocketErrorBase + errno. Negative values are failures of
// the link itself, or requests the link refuses without sending anything. The numbers are kept
// stable: other layers show them to users.
inline constexpr int COMMS_OK = 0;
// No reply in time; serial: a reply with a bad CRC too.
inline constexpr int COMMS_NO_REPLY = -1;
// Serial: the port could not be opened, or the request could not be written.
inline constexpr int COMMS_SERIAL_NOT_SENT = -2;
// Serial library only: the transaction started without waiting has not finished yet.
inline constexpr int COMMS_SERIAL_NOT_FINISHED = -3;
// Serial: the reply held more register values than were asked for.
inline constexpr int COMMS_TOO_MANY_VALUES = -4;
// The reply held fewer register values than were asked for.
inline constexpr int COMMS_TOO_FEW_VALUES = -5;
// Modbus/TCP: no valid reply header (time-out, connection lost, wrong transaction or protocol).
inline constexpr int COMMS_BAD_REPLY_HEADER = -10;
// Meshlane: a reply with a wrong marker, length or command.
inline constexpr int COMMS_BAD_MESHLANE_REPLY = -11;
// Request not sent completely; Modbus/TCP: reply body missing or not matching the request.
inline constexpr int COMMS_NOT_SENT_OR_BAD_REPLY = -12;
// Modbus/TCP: the connection was lost and could not be made again for this request.
inline constexpr int COMMS_RECONNECT_FAILED = -13;
// Meshlane: the connection check was answered with a state other than "ready".
inline constexpr int COMMS_CHECK_REFUSED = -14;
// Queued, not executed yet.
inline constexpr int COMMS_PENDING = -20;
// (-21 is kept free for the drive session's kIdentifyFailed: an identification that could not start.)
// The link has no form for the value: FLOAT64 anywhere, two-register values over Meshlane, an
// unknown data type. Nothing is sent.
inline constexpr int COMMS_VALUE_NOT_CARRIED = -30;
// The register, or the last register of the value, lies outside 40001..105536 (Meshlane: up to
// 65535, its register field is 16 bits). Nothing is sent.
inline constexpr int COMMS_REGISTER_OUT_OF_RANGE = -31;

// Whether `status` is a code the drive sent: it answered, and refused the request.
inline constexpr bool IsDriveCode(int status) { return status >= 1 && status <= 255; }

// Whether the drive answered a read of a register block in a way that says it does not read
// blocks: an exception code, or a reply of the wrong length. A drive saying so is asked for the
// same registers one parameter at a time.
inline constexpr bool IsBlockRefusal(int status) {
  return IsDriveCode(status) || status == COMMS_TOO_MANY_VALUES || status == COMMS_TOO_FEW_VALUES;
}

// Holding registers in 4xxxx numbering: wire addresses 0..65535.
inline constexpr int kFirstRegister = 40001;
inline constexpr int kLastRegister = 105536;

// Attempts made for a request with `retries` extra attempts: at least one, and never so many
// that a peer failing for ever holds the channel without end.
inline constexpr int kMaxAttempts = 16;
inline constexpr int AttemptsFor(int retries) {
  return retries < 0 ? 1 : retries >= kMaxAttempts ? kMaxAttempts : retries + 1;
}

}  // namespace korvane
