/*
 * Answers Modbus requests for one simulated drive. The RTU and TCP handlers check the address,
 * strip their framing and pass the bare PDU to SimHandlePdu, which checks the request, asks the
 * configured faults and only then touches the drive. The answer gets its framing back on the way
 * out. A handler returns true when there is a reply to send and false when the line stays silent.
 */
#include "SimModbus.h"

#include "SimDrive.h"
#include "SimFaults.h"
#include "SimWire.h"

namespace korvane {

namespace {

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void PutBe16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// A broadcast gets no answer, not even an error, so callers can return this result directly.
bool Exception(uint8_t function, int code, bool broadcast, std::vector<uint8_t>& reply) {
  if (broadcast) return false;
  reply = {static_cast<uint8_t>(function | 0x80), static_cast<uint8_t>(code)};
  return true;
}

}  // namespace

bool SimHandlePdu(SimDrive& drive, const SimFaults& faults, const uint8_t* pdu, size_t length, bool broadcast,
                  std::vector<uint8_t>& reply) {
  reply.clear();
  if (length == 0) return false;
  const uint8_t function = pdu[0];
  switch (function) {
    case 3: {
      if (broadcast) return false;  // nobody could take the answer
      if (length != 5) return Exception(function, MB_ILLEGAL_VALUE, broadcast, reply);
      const uint16_t start = Be16(pdu + 1), count = Be16(pdu + 3);
      // 125 registers make 250 data bytes, which still fit the one-byte count of the reply.
      if (count < 1 || count > 125) return Exception(function, MB_ILLEGAL_VALUE, broadcast, reply);
      // A drive that reads fewer registers at a time than the protocol allows.
      if (count > faults.Config().maxBlock) return Exception(function, MB_ILLEGAL_VALUE, broadcast, reply);
      // Past 0xFFFF the addresses in the loop below would wrap to 0: start 0xFFFF passes with
      // count 1 but not with 2.
      if (long{start} + count > 0x10000) return Exception(function, MB_ILLEGAL_ADDRESS, broadcast, reply);
      if (int code = faults.ExceptionFor(start, count)) return Exception(function, code, broadcast, reply);
      if (int code = drive.CheckRead(start, count)) return Exception(function, code, broadcast, reply);
      reply = {3, static_cast<uint8_t>(2 * count)};
      for (int k = 0; k < count; ++k) PutBe16(reply, drive.Get(static_cast<uint16_t>(start + k)));
      return true;
    }
    case 6: {
      if (length != 5) return Exception(function, MB_ILLEGAL_VALUE, broadcast, reply);
      const uint16_t addr = Be16(pdu + 1), value = Be16(pdu + 3);
      if (int code = faults.ExceptionFor(addr, 1)) return Exception(function, code, broadcast, reply);
      if (int code = drive.Write(addr, &value, 1)) return Exception(function, code, broadcast, reply);
      // The write has taken effect by now; a broadcast only goes without the answer.
      if (broadcast) return false;
      reply.assign(pdu, pdu + 5);
      return true;
    }
    case 16: {
      if (length < 6) return Exception(function, MB_ILLEGAL_VALUE, broadcast, reply);
      const uint16_t start = Be16(pdu + 1), count = Be16(pdu + 3);
      const uint8_t bytes = pdu[5];
      // For two registers the byte count must be 4 and the PDU 10 bytes long. This keeps the loop
      // that collects the values inside the request.
      if (count < 1 || count > 123 || bytes != 2 * count || length != 6u + bytes)
        return Exception(function, MB_ILLEGAL_VALUE, broadcast, reply);
      if (long{start} + count > 0x10000) return Exception(function, MB_ILLEGAL_ADDRESS, broadcast, reply);
      if (int code = faults.ExceptionFor(start, count)) return Exception(function, code, broadcast, reply);
      std::vector<uint16_t> values(count);
      for (int k = 0; k < count; ++k) values[k] = Be16(pdu + 6 + 2 * k);
      // The whole block goes over in one call, so a refused value leaves none of it written.
      if (int code = drive.Write(start, values.data(), count)) return Exception(function, code, broadcast, reply);
      if (broadcast) return false;
      reply = {16};
      PutBe16(reply, start);
      PutBe16(reply, count);
      return true;
    }
    default: return Exception(function, MB_ILLEGAL_FUNCTION, broadcast, reply);
  }
}

bool SimHandleRtuFrame(SimDrive& drive, const SimFaults& faults, uint8_t address, const std::vector<uint8_t>& frame,
                       std::vector<uint8_t>& reply) {
  reply.clear();
  if (frame.size() < 4) return false;
  const bool broadcast = frame[0] == 0;
  if (!broadcast && frame[0] != address) return false;  // another drive on the line
  std::vector<uint8_t> pdu;
  // The size less 3 leaves out the address and the two CRC bytes, which are not compared here.
  if (!SimHandlePdu(drive, faults, frame.data() + 1, frame.size() - 3, broadcast, pdu)) return false;
  uint8_t from = address;
  // Replacement comes after the request was carried out, so a write has already changed the drive,
  // and an exception reply is replaced too. Shorter frames have no start and count to look up.
  if (frame.size() >= 8) {
    const auto start = static_cast<uint16_t>(frame[2] << 8 | frame[3]);
    // In function 6 bytes 4 and 5 hold the value, not a count.
    const int count = frame[1] == 6 ? 1 : frame[4] << 8 | frame[5];
    switch (faults.MisreplyFor(start, count)) {
      case SimMisreply::FUNCTION_6: pdu = {6, frame[2], frame[3], 0, 0}; break;
      case SimMisreply::OTHER_SLAVE: from = static_cast<uint8_t>(address + 1); break;
      case SimMisreply::NONE: break;
    }
  }
  reply.reserve(pdu.size() + 3);
  reply.push_back(from);
  reply.insert(reply.end(), pdu.begin(), pdu.end());
  // Computed after any replacement, so a misreply still carries a matching CRC. It goes out low
  // byte first, unlike the registers.
  const uint16_t crc = SimCrc16(reply.data(), reply.size());
  reply.push_back(static_cast<uint8_t>(crc & 0xFF));
  reply.push_back(static_cast<uint8_t>(crc >> 8));
  return true;
}

namespace {

// Transaction id and unit id are copied from the request so the master can match the answer. The
// length counts the unit id too: one register read gives a PDU of 4 bytes and a length of 5.
void MbapReply(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& pdu, std::vector<uint8_t>& reply) {
  const size_t rest = pdu.size() + 1;
  reply = {frame[0], frame[1], 0, 0, static_cast<uint8_t>(rest >> 8), static_cast<uint8_t>(rest & 0xFF), frame[6]};
  reply.insert(reply.end(), pdu.begin(), pdu.end());
}

}  // namespace

// Reads the function code at byte 7, so the frame must have at least 8 bytes.
void SimMbapException(const std::vector<uint8_t>& frame, uint8_t code, std::vector<uint8_t>& reply) {
  MbapReply(frame, {static_cast<uint8_t>(frame[7] | 0x80), code}, reply);
}

bool SimHandleMbapFrame(SimDrive& drive, const SimFaults& faults, uint8_t unit, const std::vector<uint8_t>& frame,
                        std::vector<uint8_t>& reply) {
  reply.clear();
  if (frame.size() < 8) return false;
  // Unit 0xFF is accepted besides the drive's own, and the reply repeats whichever was sent.
  if (frame[6] != unit && frame[6] != 0xFF) return false;
  std::vector<uint8_t> pdu;
  if (!SimHandlePdu(drive, faults, frame.data() + 7, frame.size() - 7, false, pdu)) return false;
  MbapReply(frame, pdu, reply);
  return true;
}

}  // namespace korvane
