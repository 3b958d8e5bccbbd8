#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

class SimDrive;
class SimFaults;

// Modbus exception codes the drive answers with.
enum : uint8_t {
  MB_ILLEGAL_FUNCTION = 1,
  MB_ILLEGAL_ADDRESS = 2,
  MB_ILLEGAL_VALUE = 3,
  MB_GATEWAY_TARGET_FAILED = 11,  // a gateway's "the device at that unit id did not answer"
};

// Handles one request PDU (function code and data) against the drive: function codes 3, 6
// and 16; exception 1 for any other. A broadcast executes writes and answers nothing.
// Returns false when no reply is due; otherwise `reply` holds the reply PDU.
bool SimHandlePdu(SimDrive& drive, const SimFaults& faults, const uint8_t* pdu, size_t length, bool broadcast,
                  std::vector<uint8_t>& reply);

// One RTU frame (address, PDU, CRC already checked). The drive answers its own address only;
// address 0 is a broadcast. `reply` gets the whole frame with its CRC.
bool SimHandleRtuFrame(SimDrive& drive, const SimFaults& faults, uint8_t address, const std::vector<uint8_t>& frame,
                       std::vector<uint8_t>& reply);

// One Modbus/TCP frame (MBAP header and PDU). The drive answers its own unit id and 255
// (the "no unit" id of direct connections); the transaction bytes go back as received.
bool SimHandleMbapFrame(SimDrive& drive, const SimFaults& faults, uint8_t unit, const std::vector<uint8_t>& frame,
                        std::vector<uint8_t>& reply);

// The exception answer `code` to a Modbus/TCP request frame: same transaction, unit id and
// function code.
void SimMbapException(const std::vector<uint8_t>& frame, uint8_t code, std::vector<uint8_t>& reply);

}  // namespace korvane
