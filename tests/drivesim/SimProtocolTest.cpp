// The protocol side without sockets: Modbus PDUs, RTU and Modbus/TCP framing and address
// rules, Meshlane datagrams.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SimDrive.h"
#include "SimFaults.h"
#include "SimFixtureSheet.h"
#include "SimMbapFramer.h"
#include "SimMeshlane.h"
#include "SimModbus.h"
#include "SimRtuFramer.h"
#include "SimWire.h"

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the CRC low byte first, as RTU sends it: 0x6C84 goes out as 84 6C. The frame is taken by
// value, so the caller's bytes stay as they were.
Bytes WithCrc(Bytes frame) {
  const uint16_t crc = SimCrc16(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  return frame;
}

// Gives each test a fresh drive built from model 1 of the fixture sheet, and helpers that pass one
// request straight to a protocol handler. An empty result means that no reply is due; an exception
// is a reply like any other. The drive keeps its registers between calls within a test, so the
// order of writes and reads matters there.
class SimProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadFixtureSheet(1, sheet_, error)) << error;
    drive_ = std::make_unique<SimDrive>(sheet_, 7);
  }
  // Reads the drive itself, past protocol and configured faults, so a write can be checked even
  // when it gave no reply. It takes register numbers such as 40100, not wire addresses.
  uint16_t Reg(long reg) const { return drive_->Get(SimDrive::WireAddress(reg)); }

  // Reply PDU, or {} when none is due.
  Bytes Pdu(Bytes request, bool broadcast = false) {
    Bytes reply;
    if (!SimHandlePdu(*drive_, faults_, request.data(), request.size(), broadcast, reply)) return {};
    return reply;
  }
  // The address is the one the simulated drive listens on, not the one in the frame. Frames are
  // passed complete with their CRC.
  Bytes Rtu(const Bytes& frame, uint8_t address = 1) {
    Bytes reply;
    if (!SimHandleRtuFrame(*drive_, faults_, address, frame, reply)) return {};
    return reply;
  }
  Bytes Mbap(const Bytes& frame, uint8_t unit = 1) {
    Bytes reply;
    if (!SimHandleMbapFrame(*drive_, faults_, unit, frame, reply)) return {};
    return reply;
  }
  // Pads the request to 16 bytes, because the handler refuses shorter ones. A test of a short
  // datagram must therefore call the handler directly.
  Bytes Meshlane(Bytes request) {
    request.resize(std::max<size_t>(request.size(), 16));
    // The handler receives only a pointer to write through, so the buffer must have its full size
    // beforehand.
    Bytes reply(16);
    if (!SimHandleMeshlane(*drive_, faults_, request.data(), request.size(), reply.data())) return {};
    return reply;
  }

  SimSheet sheet_;
  std::unique_ptr<SimDrive> drive_;
  // Without a configuration the tests expect plain answers. A test that wants faults assigns a new
  // object made from its own SimFaultConfig.
  SimFaults faults_;
};

TEST(SimWire, CrcOfAKnownReadRequest) {
  const Bytes frame{0x01, 0x03, 0x02, 0x64, 0x00, 0x02};
  EXPECT_EQ(SimCrc16(frame.data(), frame.size()), 0x6C84);
  const Bytes whole = WithCrc(frame);
  EXPECT_EQ(HexBytes(whole), "01 03 02 64 00 02 84 6C");
  // Running the CRC over the frame and its own CRC gives 0, which holds only with the low byte
  // first. Receivers can check a frame this way.
  EXPECT_EQ(SimCrc16(whole.data(), whole.size()), 0);
}

TEST_F(SimProtocolTest, FunctionCodesAndTheirExceptions) {
  struct Case {
    Bytes request;
    Bytes reply;
    const char* what;
  };
  // The cases run in order on one drive. The first read has to come before the writes, since it
  // expects the initial 50 and 80. Addresses are the register less 40001: 0x0063 is 40100, 0x0095
  // is 40150. A refusal repeats the function with 0x80 added, so 16 gives 0x90 and 43 gives 0xAB.
  const Case cases[] = {
      {{3, 0x00, 0x63, 0x00, 0x02}, {3, 4, 0x00, 50, 0x00, 80}, "read two registers from 40100"},
      {{3, 0x02, 0x64, 0x00, 0x01}, {3, 2, 0x04, 0x01}, "Drive Id"},
      {{3, 0x00, 0x63, 0x00, 0x00}, {0x83, 3}, "count 0"},
      {{3, 0x00, 0x63, 0x00, 0x7E}, {0x83, 3}, "count 126"},
      {{3, 0x00, 0x63, 0x00}, {0x83, 3}, "short request"},
      {{3, 0x00, 0x81, 0x00, 0x03}, {0x83, 2}, "40130..40132, the last not held"},
      {{3, 0xFF, 0xFF, 0x00, 0x02}, {0x83, 2}, "past the last address"},
      {{6, 0x00, 0x63, 0x00, 0x3C}, {6, 0x00, 0x63, 0x00, 0x3C}, "single write echoes the request"},
      {{6, 0x00, 0x95, 0x00, 0x01}, {0x86, 2}, "single write to a READ_ONLY parameter"},
      {{6, 0x00, 0x63, 0x17, 0x71}, {0x86, 3}, "single write above the maximum"},
      {{16, 0x00, 0x63, 0x00, 0x02, 0x04, 0x00, 0x3D, 0x00, 0x51}, {16, 0x00, 0x63, 0x00, 0x02}, "multiple write"},
      {{16, 0x00, 0x63, 0x00, 0x02, 0x03, 0x00, 0x3D, 0x00}, {0x90, 3}, "byte count not 2 x count"},
      {{16, 0x00, 0x63, 0x00, 0x02, 0x04, 0x00, 0x3D}, {0x90, 3}, "values missing"},
      {{16, 0x00, 0x63, 0x00, 0x00, 0x00}, {0x90, 3}, "count 0"},
      {{16, 0x03, 0xE7, 0x00, 0x01, 0x02, 0x00, 0x01}, {0x90, 2}, "register 41000 not held"},
      {{4, 0x00, 0x63, 0x00, 0x01}, {0x84, 1}, "read input registers"},
      {{1, 0x00, 0x00, 0x00, 0x08}, {0x81, 1}, "read coils"},
      {{43, 14, 1, 0}, {0xAB, 1}, "device identification"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexBytes(Pdu(c.request)), HexBytes(c.reply)) << c.what;
  // These come from the accepted multiple write, which replaced the 0x3C of the single write
  // before it. The refused requests that follow have left both registers alone.
  EXPECT_EQ(Reg(40100), 0x3D);
  EXPECT_EQ(Reg(40101), 0x51);
}

TEST_F(SimProtocolTest, ConfiguredExceptionAnswersForAnyRegisterOfTheRange) {
  SimFaultConfig config;
  config.exceptions[40101] = 4;
  config.exceptions[40613] = 11;
  faults_ = SimFaults(config);
  // The read covers 40100 and 40101, and only the second has a code; one such register is enough
  // to refuse the whole request.
  EXPECT_EQ(HexBytes(Pdu({3, 0x00, 0x63, 0x00, 0x02})), "83 04");
  EXPECT_EQ(HexBytes(Pdu({3, 0x00, 0x63, 0x00, 0x01})), "03 02 00 32") << "40100 alone is fine";
  EXPECT_EQ(HexBytes(Pdu({16, 0x00, 0x63, 0x00, 0x02, 0x04, 0x00, 0x3D, 0x00, 0x51})), "90 04");
  // The code belongs to 40101, yet 40100 is unchanged too: the configured exception has to be
  // found before the first register is stored.
  EXPECT_EQ(Reg(40100), 50) << "nothing written";
  // Code 11 is sent as the byte 0x0B.
  EXPECT_EQ(HexBytes(Pdu({3, 0x02, 0x64, 0x00, 0x01})), "83 0B");
}

TEST_F(SimProtocolTest, ReadsLongerThanTheDrivesBlockGetException3) {
  SimFaultConfig config;
  // The limit is inclusive: two registers still pass and three do not, although the protocol
  // itself would allow 125.
  config.maxBlock = 2;
  faults_ = SimFaults(config);
  EXPECT_EQ(HexBytes(Pdu({3, 0x00, 0x63, 0x00, 0x02})), "03 04 00 32 00 50") << "two registers: within the block";
  EXPECT_EQ(HexBytes(Pdu({3, 0x00, 0x63, 0x00, 0x03})), "83 03") << "three registers: one too many";
}

TEST(SimWire, LineTimeOfAnRtuExchange) {
  struct Case {
    size_t request, reply;
    int baud;
    long long micros;
    const char* what;
  };
  // For the first case, 15 characters make 165 bits and the silence 38.5. Together 203.5 bits at
  // 19200 baud take 10598.96 microseconds, expected as 10599. At 115200 baud the 165 bits take
  // 1432.29, and 1750 are added, giving 3182.
  const Case cases[] = {
      // (8 + 7) characters of 11 bits, and 3.5 characters of silence, at 19200 baud.
      {8, 7, 19200, 10599, "single read at 19200"},
      {8, 7, 9600, 21198, "single read at 9600"},
      // A 125-register reply is 255 bytes.
      {8, 255, 19200, 152682, "125 registers at 19200"},
      // Above 19200 baud the silent interval is a fixed 1.75 ms.
      {8, 7, 115200, 3182, "single read at 115200"},
      {8, 7, 0, 0, "no line"},
  };
  // A baud rate of 0 stands for no line and must give 0, so it has to be caught before anything is
  // divided by it.
  for (const Case& c : cases) EXPECT_EQ(SimRtuLineMicros(c.request, c.reply, c.baud), c.micros) << c.what;
}

TEST_F(SimProtocolTest, RtuAnswersOwnAddressOnlyAndBroadcastsExecuteSilently) {
  const Bytes read = WithCrc({0x05, 0x03, 0x02, 0x64, 0x00, 0x01});
  const Bytes reply = Rtu(read, 5);
  EXPECT_EQ(HexBytes(reply), HexBytes(WithCrc({0x05, 0x03, 0x02, 0x04, 0x01})));
  // The same bytes are given to a drive at address 6, so the address alone decides that there is
  // no reply.
  EXPECT_TRUE(Rtu(read, 6).empty()) << "another drive's request";

  EXPECT_TRUE(Rtu(WithCrc({0x06, 0x06, 0x00, 0x63, 0x00, 0x40}), 5).empty());
  // Silence would not be enough here: a drive that stored the value without answering would also
  // be silent. So the register is checked as well.
  EXPECT_EQ(Reg(40100), 50) << "another drive's write is not ours";

  EXPECT_TRUE(Rtu(WithCrc({0x00, 0x06, 0x00, 0x63, 0x00, 0x41}), 5).empty());
  EXPECT_EQ(Reg(40100), 0x41) << "a broadcast write is executed";
  EXPECT_TRUE(Rtu(WithCrc({0x00, 0x10, 0x00, 0x63, 0x00, 0x02, 0x04, 0x00, 0x42, 0x00, 0x43}), 5).empty());
  // The broadcast with function 16 stores 0x42 in 40100 and 0x43 in 40101; the second register
  // shows that the whole block was written.
  EXPECT_EQ(Reg(40101), 0x43);
  EXPECT_TRUE(Rtu(WithCrc({0x00, 0x03, 0x02, 0x64, 0x00, 0x01}), 5).empty()) << "a broadcast read has no answer";
  EXPECT_TRUE(Rtu(WithCrc({0x00, 0x04, 0x02, 0x64, 0x00, 0x01}), 5).empty()) << "nor an unknown broadcast";

  const Bytes exception = Rtu(WithCrc({0x05, 0x10, 0x00, 0x95, 0x00, 0x01, 0x02, 0x00, 0x01}), 5);
  // Sent to the drive's own address, the refused write to read-only 40150 is answered: 0x90, code
  // 2 and a new CRC.
  EXPECT_EQ(HexBytes(exception), HexBytes(WithCrc({0x05, 0x90, 0x02})));
}

TEST(SimRtuFramerTest, FramesByFunctionCodeAndByQuietLine) {
  SimRtuFramer framer;
  Bytes frame;
  const Bytes read = WithCrc({0x01, 0x03, 0x02, 0x64, 0x00, 0x02});
  // This frame is 13 bytes long. Its length follows from the byte count 0x04 in the seventh byte:
  // seven bytes up to there, four of values and two of CRC.
  const Bytes write = WithCrc({0x01, 0x10, 0x00, 0x63, 0x00, 0x02, 0x04, 0x00, 0x3D, 0x00, 0x51});

  // A frame in pieces, then two frames in one piece.
  framer.Push(read.data(), 1);
  // The first argument says whether the line has gone quiet. With false, the framer may give out a
  // frame only when the bytes themselves show where it ends.
  EXPECT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_NONE);
  framer.Push(read.data() + 1, 6);
  // Seven of eight bytes have arrived: only the last CRC byte is missing, and the framer has to
  // keep waiting.
  EXPECT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_NONE);
  framer.Push(read.data() + 7, 1);
  ASSERT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_FRAME);
  EXPECT_EQ(frame, read);
  Bytes both = write;
  both.insert(both.end(), read.begin(), read.end());
  framer.Push(both.data(), both.size());
  ASSERT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_FRAME);
  EXPECT_EQ(frame, write);
  // The second frame came in the same Push, so callers have to repeat Take until it returns
  // TAKE_NONE; no further bytes may arrive to prompt them.
  ASSERT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_FRAME);
  EXPECT_EQ(frame, read);
  EXPECT_EQ(framer.Buffered(), 0u);

  // A damaged frame is dropped; the next one is taken.
  Bytes bad = read;
  // Changes one bit of the register address and leaves the CRC as it was, so the frame has the
  // right length but fails the check.
  bad[3] ^= 0x01;
  framer.Push(bad.data(), bad.size());
  // The length of a read request is known, so the damage is found at once, without waiting for a
  // quiet line.
  EXPECT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_DISCARDED);
  framer.Push(read.data(), read.size());
  EXPECT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_FRAME);

  // A function code of unknown length waits for the quiet line.
  const Bytes other = WithCrc({0x01, 0x2B, 0x0E, 0x01, 0x00});
  framer.Push(other.data(), other.size());
  EXPECT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_NONE);
  // The silence marks the end of the frame here, and the CRC can then be checked over everything
  // received.
  ASSERT_EQ(framer.Take(true, frame), SimRtuFramer::TAKE_FRAME);
  EXPECT_EQ(frame, other);

  // An incomplete frame is given up when the line goes quiet.
  framer.Push(read.data(), 5);
  EXPECT_EQ(framer.Take(false, frame), SimRtuFramer::TAKE_NONE);
  // Five of eight bytes are dropped once the line is quiet. Left in the buffer, they would be
  // joined to the next request and damage it.
  EXPECT_EQ(framer.Take(true, frame), SimRtuFramer::TAKE_DISCARDED);
  EXPECT_EQ(framer.Buffered(), 0u);
}

TEST_F(SimProtocolTest, MbapEchoesTransactionBytesAndChecksTheUnit) {
  // Transaction 0x0102 sent low byte first comes back exactly as sent.
  const Bytes read{0x02, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x02, 0x64, 0x00, 0x01};
  EXPECT_EQ(HexBytes(Mbap(read)), "02 01 00 00 00 05 01 03 02 04 01");
  EXPECT_TRUE(Mbap(read, 2).empty()) << "unit 1 is not drive 2";
  Bytes noUnit = read;
  noUnit[6] = 0xFF;
  // Unit 0xFF is accepted by drive 2 as well, and the reply carries 0xFF back, not the drive's own
  // number.
  EXPECT_EQ(HexBytes(Mbap(noUnit, 2)), "02 01 00 00 00 05 FF 03 02 04 01");

  // The write example: two registers 0x1234 0x5678 at 40001 is refused, nothing there.
  const Bytes write{0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x01, 0x10, 0x00,
                    0x00, 0x00, 0x02, 0x04, 0x12, 0x34, 0x56, 0x78};
  // The length 0x0B counts the 11 bytes from the unit on, so the frame is well formed; it is
  // refused with code 2 because of the register, not its shape.
  EXPECT_EQ(HexBytes(Mbap(write)), "00 00 00 00 00 03 01 90 02");
  const Bytes exception{0x07, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x04, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(HexBytes(Mbap(exception)), "07 00 00 00 00 03 01 84 01");
}

TEST(SimMbapFramerTest, SplitsStreamAndRejectsImpossibleLengths) {
  SimMbapFramer framer;
  Bytes frame;
  const Bytes a{0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x02, 0x64, 0x00, 0x01};
  const Bytes foreign{0x00, 0x02, 0x00, 0x01, 0x00, 0x03, 0x01, 0x03, 0x00};
  Bytes stream = foreign;
  stream.insert(stream.end(), a.begin(), a.end());
  // Ten bytes are the whole foreign frame of nine and the first byte of the good one. The foreign
  // frame must be dropped without being reported, and the single byte kept for the next Push.
  framer.Push(stream.data(), 10);
  EXPECT_EQ(framer.Take(frame), SimMbapFramer::TAKE_NONE);
  framer.Push(stream.data() + 10, stream.size() - 10);
  ASSERT_EQ(framer.Take(frame), SimMbapFramer::TAKE_FRAME) << "protocol id 1 is skipped";
  EXPECT_EQ(frame, a);
  EXPECT_EQ(framer.Take(frame), SimMbapFramer::TAKE_NONE);

  // Lengths 0 and 1 leave no room for a unit and a function code, and 255 and 300 are more than
  // the 254 bytes Modbus/TCP allows. Each gets a new framer, so one broken stream cannot affect
  // the next.
  for (uint16_t length : {0, 1, 255, 300}) {
    SimMbapFramer f;
    const Bytes header{0x00, 0x01, 0x00, 0x00, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)};
    f.Push(header.data(), header.size());
    // Six bytes of header are enough to decide; waiting for a body with an impossible length could
    // stall the connection.
    EXPECT_EQ(f.Take(frame), SimMbapFramer::TAKE_BROKEN) << length;
  }
}

TEST_F(SimProtocolTest, MeshlaneRepliesByteForByte) {
  struct Case {
    Bytes request;
    Bytes reply;  // 16 bytes; {} for no reply
    const char* what;
  };
  // Pads with zeros to the 16 bytes of a datagram, so the expected replies also require that
  // unused bytes are 0.
  auto d = [](Bytes b) {
    b.resize(16);
    return b;
  };
  // The first three bytes are the client's own and come back unchanged. Registers are sent by
  // number: 0x9CA4 is 40100, 0xA028 is 41000. A refusal has length 0, the reply command plus 0x20
  // (0x85 becomes 0xA5, 0x87 becomes 0xA7) and then the code.
  const Case cases[] = {
      {d({0x00, 0x00, 0x01, 0x81, 0x02, 0x82}), d({0x00, 0x00, 0x01, 0x81, 0x03, 0x83, 0x02}), "connection check"},
      {d({0x12, 0x34, 0x56, 0x81, 0x04, 0x84, 0x9E, 0xA5}), d({0x12, 0x34, 0x56, 0x81, 0x04, 0x85, 0x04, 0x01}),
       "read Drive Id, register 40613 sent as 0x9EA5"},
      {d({0x00, 0x00, 0x03, 0x81, 0x04, 0x84, 0x9C, 0xCC}), d({0x00, 0x00, 0x03, 0x81, 0x04, 0x85, 0x00, 37}),
       "software version register 40140"},
      {d({0x00, 0x00, 0x04, 0x81, 0x06, 0x86, 0x9C, 0xA4, 0x00, 0x3C}), d({0x00, 0x00, 0x04, 0x81, 0x02, 0x87}),
       "write 60 to 40100"},
      {d({0x00, 0x00, 0x05, 0x81, 0x06, 0x86, 0x9C, 0xB6, 0x00, 0x01}), d({0x00, 0x00, 0x05, 0x81, 0x00, 0xA7, 0x02}),
       "write to 40118, not held"},
      {d({0x00, 0x00, 0x06, 0x81, 0x06, 0x86, 0x9C, 0xD6, 0x00, 0x01}), d({0x00, 0x00, 0x06, 0x81, 0x00, 0xA7, 0x02}),
       "write to READ_ONLY 40150"},
      {d({0x00, 0x00, 0x07, 0x81, 0x04, 0x84, 0xA0, 0x28}), d({0x00, 0x00, 0x07, 0x81, 0x00, 0xA5, 0x02}),
       "read of 41000, not held"},
      {d({0x00, 0x00, 0x08, 0x81, 0x04, 0x84, 0x00, 0x05}), d({0x00, 0x00, 0x08, 0x81, 0x00, 0xA5, 0x02}),
       "register below 40001"},
      {d({0x00, 0x00, 0x09, 0x81, 0x06, 0x86, 0x9C, 0xA4, 0x17, 0x71}), d({0x00, 0x00, 0x09, 0x81, 0x00, 0xA7, 0x03}),
       "value above the maximum"},
      {d({0x00, 0x00, 0x0A, 0x81, 0x02, 0x84, 0x9E, 0xA5}), d({0x00, 0x00, 0x0A, 0x81, 0x00, 0xA5, 0x03}),
       "length byte wrong for a read"},
      {d({0x00, 0x00, 0x0B, 0x81, 0x04, 0x90, 0x9E, 0xA5}), d({0x00, 0x00, 0x0B, 0x81, 0x00, 0xFF, 0x01}),
       "unknown command"},
      {d({0x00, 0x00, 0x0C, 0x80, 0x04, 0x84, 0x9E, 0xA5}), {}, "wrong marker: ignored"},
  };
  for (const Case& c : cases) EXPECT_EQ(HexBytes(Meshlane(c.request)), HexBytes(c.reply)) << c.what;
  // The accepted write stored 60, and the later attempt with 0x1771 (6001) was refused without
  // changing it.
  EXPECT_EQ(Reg(40100), 60);

  const Bytes shortRequest{0x00, 0x00, 0x01, 0x81, 0x02, 0x82};
  Bytes reply(16);
  // Called directly, since the Meshlane helper would pad these six bytes to a full datagram that
  // gets an answer.
  EXPECT_FALSE(SimHandleMeshlane(*drive_, faults_, shortRequest.data(), shortRequest.size(), reply.data()))
      << "datagrams are 16 bytes";
}

TEST_F(SimProtocolTest, MeshlaneConfiguredErrorCode) {
  SimFaultConfig config;
  config.exceptions[40613] = 253;
  faults_ = SimFaults(config);
  Bytes request{0x00, 0x00, 0x01, 0x81, 0x04, 0x84, 0x9E, 0xA5};
  // The code 253 appears as 0xFD after the refusal command 0xA5; the rest of the datagram is zero.
  EXPECT_EQ(HexBytes(Meshlane(request)), "00 00 01 81 00 A5 FD 00 00 00 00 00 00 00 00 00");
  Bytes check{0x00, 0x00, 0x02, 0x81, 0x02, 0x82};
  // Byte 5 is the command. It is the normal 0x83, so a configured code affects only requests that
  // name its register.
  EXPECT_EQ(Meshlane(check)[5], 0x83) << "the connection check names no register";
}

TEST(SimFaultsTest, RatesAreReproducibleAndExtremesAreExact) {
  SimFaultConfig config;
  config.dropRate = 0.3;
  config.seed = 42;
  // Two objects with the same seed, each keeping its own sequence. The loop draws from both in
  // step, so any difference shows at the draw where it occurs.
  SimFaults a(config), b(config);
  int drops = 0;
  for (int i = 0; i < 1000; ++i) {
    const bool da = a.DropNow();
    EXPECT_EQ(da, b.DropNow());
    drops += da;
  }
  // At a rate of 0.3 about 300 of 1000 draws should drop. The limits are wide, so they catch a
  // wrong rate without depending on the exact sequence.
  EXPECT_GT(drops, 200);
  EXPECT_LT(drops, 400);
  config.dropRate = 1.0;
  config.badCrcRate = 0.0;
  // Rates of 1 and 0 must hold for each draw without exception; the process tests rely on this
  // when they expect a fault from a single request.
  SimFaults always(config);
  for (int i = 0; i < 100; ++i) {
    EXPECT_TRUE(always.DropNow());
    EXPECT_FALSE(always.BadCrcNow());
  }
}

}  // namespace
}  // namespace korvane
