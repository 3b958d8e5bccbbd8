#pragma once
#include <cstdint>
#include <vector>

#include "CommsRequest.h"
#include "NetIo.h"

namespace korvane {

// The Modbus/TCP request for a request of the queue: MBAP header (transaction bytes low byte
// first), unit, function 3 or 16, start, count, and for a write the byte count and values.
std::vector<uint8_t> BuildModbusTcpFrame(uint16_t transaction, const CCommsRequest& request, int count,
                                         const uint16_t* values);

// One transaction: increments `transaction`, sends, receives and checks the reply. Replies to
// the last few earlier transactions (late answers to requests given up on) are read past.
// Returns COMMS_OK, an exception code, COMMS_BAD_REPLY_HEADER (header missing or wrong),
// COMMS_NOT_SENT_OR_BAD_REPLY (not sent, body missing or wrong), or without sending anything
// COMMS_VALUE_NOT_CARRIED / COMMS_REGISTER_OUT_OF_RANGE. A successful read leaves the value in
// request.value.
int ModbusTcpTransaction(IStreamIo& io, uint16_t& transaction, CCommsRequest& request);

// One function-3 read of `count` (1..125) registers from `reg` (4xxxx numbering) into
// `values`. Statuses as ModbusTcpTransaction, except that a whole reply carrying another number
// of registers than asked for gives COMMS_TOO_MANY_VALUES or COMMS_TOO_FEW_VALUES.
int ModbusTcpReadRegisters(IStreamIo& io, uint16_t& transaction, int driveAddress, int reg, int count,
                           uint16_t* values);

}  // namespace korvane
