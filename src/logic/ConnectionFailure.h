#pragma once
#include <string>

#include "DrivePrompts.h"

namespace korvane {

// Why a connection to a drive failed, in the terms the user can act on.
enum class EConnectionFailure {
  REFUSED,          // the host answered that nothing takes connections on that port
  NO_ROUTE,         // the host or its network cannot be reached from here
  CONNECT_TIMEOUT,  // no connection was made within the link's time-out
  NO_ANSWER,        // the link is up (or needs no connection) and the drive did not answer
  LINK_ERROR,       // the link failed otherwise: a serial device that does not open, a socket error
};

struct ConnectionFailure {
  EConnectionFailure kind = EConnectionFailure::NO_ANSWER;
  int error = 0;  // the system's error number, when there is one
  bool operator==(const ConnectionFailure&) const = default;
};

// What an identification that ended without the drive's answer means. `linkOpened` is false
// when the link never came up (its first request could not be queued); `linkError` is the
// error number the link kept then. Otherwise `status` is the request status the
// identification ended with.
ConnectionFailure DiagnoseConnectionFailure(bool linkOpened, int linkError, int status);

// Where the connection goes, as the user named it: "127.0.0.1:5020", "[::1]:502", the serial
// device's path.
std::string ConnectionEndpoint(const DriveConnectionChoice& choice);
// The time the link waits for one answer with this choice, in milliseconds.
int EffectiveTimeoutMs(const DriveConnectionChoice& choice);

// The numbered message for a failure, and its text filled in for this connection:
// "Connection refused by 127.0.0.1:5020", "no answer from drive address 11 at 127.0.0.1:502
// within 2 s", ...
int ConnectionFailureMessage(const ConnectionFailure& failure, const DriveConnectionChoice& choice);
std::string ConnectionFailureText(const ConnectionFailure& failure, const DriveConnectionChoice& choice);

}  // namespace korvane
