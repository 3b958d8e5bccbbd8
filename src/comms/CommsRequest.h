#pragma once
#include <string>

#include "CommsStatus.h"
#include "SetAsideReplies.h"

namespace korvane {

// Fixed tags of requests that are not for a data-sheet parameter.
inline constexpr const char* kTagDriveId = "Drive Id";
inline constexpr const char* kTagSoftwareVersion = "Drive Software Version";
inline constexpr const char* kTagEEProm = "EEProm Register";

// One read or write of a parameter's registers, copied by value between the queue and its users.
struct CCommsRequest {
  int owner = 0;    // client id of the requester
  std::string tag;  // parameter name or one of the fixed tags
  bool isRead = true;
  int dataType = 0;      // data type code
  int driveAddress = 0;  // slave address / unit id
  int reg = 0;           // first register, 4xxxx numbering
  double value = 0.0;    // value to write, or value read
  int retries = 0;       // extra attempts after a failed one
  int status = COMMS_PENDING;
  // A parameter read that may travel in one request with the reads of the registers next to
  // it (links that carry register blocks only).
  bool blockable = false;
  // Goes with the owner's request queued just before it (a write's EEPROM store request): a
  // transfer that is stopped never runs the one without the other.
  bool withPrevious = false;
  // What the link received for this request and set aside, over all its attempts.
  SetAsideReplies setAside;
};

}  // namespace korvane
