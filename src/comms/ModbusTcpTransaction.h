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

// One transaction: increments `transaction`, sends, receives and checks the reply. Returns 0,
// an exception code, -10 (header missing or wrong) or -12 (not sent, body missing or wrong).
// A successful read leaves the value in request.value.
int ModbusTcpTransaction(IStreamIo& io, uint16_t& transaction, CCommsRequest& request);

}  // namespace korvane
