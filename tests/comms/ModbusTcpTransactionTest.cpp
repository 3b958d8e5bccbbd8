/*
 * Checks Modbus TCP frames, single-value transactions and block reads against a scripted byte
 * stream. Replies are queued beforehand or produced by the stream's reply callback when a frame is
 * sent. The caller owns the transaction counter, which is incremented before a request goes out,
 * so queued replies must be written for the next number: a counter of 0 is sent as bytes 01 00. A
 * result of 0 is success, a positive one is the drive's exception code and a negative one a
 * failure found on this side.
 */
#include <gtest/gtest.h>

#include "DataTypePacking.h"
#include "ModbusTcpTransaction.h"
#include "ScriptedIo.h"

namespace korvane {
namespace {

using test::Bytes;
using test::ScriptedStream;

// The defaults, register 40001 on unit 1, go out as address 0 and unit 1; the reply bytes written
// out in the tests depend on that.
CCommsRequest Request(bool isRead, int type, int reg = 40001, double value = 0.0, int unit = 1) {
  CCommsRequest r;
  r.isRead = isRead;
  r.dataType = type;
  r.reg = reg;
  r.value = value;
  r.driveAddress = unit;
  return r;
}

// MBAP header for a reply body, with the given transaction bytes.
Bytes Reply(uint8_t t0, uint8_t t1, const Bytes& body) {
  // t0 and t1 are in wire order, so transaction 0x0105 is passed as 0x05, 0x01. The body starts
  // with the unit, which the length field counts.
  Bytes out = {t0, t1, 0, 0, static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size() & 0xFF)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(ModbusTcpFrame, WriteOfTwoRegisters) {
  const uint16_t values[] = {0x1234, 0x5678};
  // Building a frame does not advance the transaction: 0 goes out as 0. The length 0x0B is unit 1
  // + function 1 + address 2 + count 2 + byte count 1 + data 4.
  const Bytes frame = BuildModbusTcpFrame(0, Request(false, COMMS_UNSIGNED_INT32), 2, values);
  EXPECT_EQ(frame, (Bytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x01, 0x10, 0x00, 0x00, 0x00, 0x02, 0x04, 0x12, 0x34,
                          0x56, 0x78}));
}

TEST(ModbusTcpFrame, ReadCarriesTransactionLowByteFirst) {
  // Only the transaction is sent low byte first; the other fields are high byte first. Register
  // 40613 becomes address 612, or 0x0264. A read carries no values, hence the null pointer.
  const Bytes frame = BuildModbusTcpFrame(0x0102, Request(true, COMMS_FLOAT32, 40613, 0, 9), 2, nullptr);
  EXPECT_EQ(frame, (Bytes{0x02, 0x01, 0x00, 0x00, 0x00, 0x06, 0x09, 0x03, 0x02, 0x64, 0x00, 0x02}));
}

TEST(ModbusTcpTransaction, WriteOfAThirtyTwoBitValueSendsLowHalfFirst) {
  ScriptedStream io;
  io.Queue(Reply(0x01, 0x00, {0x01, 0x10, 0x00, 0x00, 0x00, 0x02}));
  uint16_t transaction = 0;
  CCommsRequest r = Request(false, COMMS_UNSIGNED_INT32, 40001, 0x56781234);
  EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), 0);
  EXPECT_EQ(transaction, 1);
  ASSERT_EQ(io.sent.size(), 1u);
  EXPECT_EQ(io.sent[0], (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x0B, 0x01, 0x10, 0x00, 0x00, 0x00, 0x02, 0x04, 0x12, 0x34,
                               0x56, 0x78}));
}

TEST(ModbusTcpTransaction, ReplyMustEchoTransactionBytesInTheirOrder) {
  ScriptedStream io;
  uint16_t transaction = 0x0101;  // incremented to 0x0102 for this request
  CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16);
  // The request goes out with bytes 02 01. This reply has them swapped, which reads as 0x0201, a
  // transaction not sent yet, so the header is rejected with -10.
  io.Queue(Reply(0x01, 0x02, {0x01, 0x03, 0x02, 0x00, 0x05}));
  EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), -10);
  EXPECT_EQ(io.sent[0][0], 0x02);
  EXPECT_EQ(io.sent[0][1], 0x01);

  // The rest of the rejected reply is still waiting; it must not be read as the next header.
  EXPECT_FALSE(io.incoming.empty());
  io.Queue(Reply(0x03, 0x01, {0x01, 0x03, 0x02, 0x00, 0x05}));
  // This request is 0x0103. The value 5 is reached only if the bytes left by the rejected reply
  // are not taken for its header.
  EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), 0);
  EXPECT_EQ(r.value, 5.0);
}

TEST(ModbusTcpTransaction, ReadUnpacksByDataType) {
  struct Case {
    int type;
    Bytes data;
    double value;
  };
  // Each register is high byte first, but the low register comes first: 00 00 3F C0 gives 0x0000
  // and 0x3FC0, together 0x3FC00000, which is 1.5.
  const Case cases[] = {
      {COMMS_FLOAT32, {0x00, 0x00, 0x3F, 0xC0}, 1.5},
      {COMMS_SIGNED_INT32, {0xFF, 0xFE, 0xFF, 0xFF}, -2},
      {COMMS_SIGNED_INT16, {0xFF, 0xFD}, -3},
      {COMMS_UNSIGNED_INT16, {0xFF, 0xFD}, 65533},
  };
  for (const Case& c : cases) {
    ScriptedStream io;
    uint16_t transaction = 0;
    Bytes body = {0x01, 0x03, static_cast<uint8_t>(c.data.size())};
    body.insert(body.end(), c.data.begin(), c.data.end());
    io.Queue(Reply(0x01, 0x00, body));
    CCommsRequest r = Request(true, c.type);
    r.value = 99;
    EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), 0) << c.type;
    EXPECT_EQ(r.value, c.value) << c.type;
    // Byte 11 is the low byte of the register count in a read request.
    EXPECT_EQ(io.sent[0][11], DataTypeRegisters(c.type)) << c.type;
  }
}

// reply holds the whole frame, not just the body, so that the header can be wrong too.
struct BadReply {
  const char* what;
  bool isRead;
  Bytes reply;  // after the request with transaction 1 (bytes 01 00), unit 1, register 40001
  int code;
};

TEST(ModbusTcpTransaction, MalformedAndExceptionReplies) {
  // A header that is missing, cut short or has another protocol gives -10; a body that is
  // incomplete or does not fit the request gives -12. A read reply's length must be 3 plus its
  // byte count, so 6 with a byte count of 2 fails. A write reply must repeat address and count. An
  // exception counts only as the request's function plus 0x80, 0x83 for a read and 0x90 for a
  // write, and its code 0 is refused because it would look like success.
  const BadReply cases[] = {
      {"nothing at all", true, {}, -10},
      {"header cut short", true, {0x01, 0x00, 0x00}, -10},
      {"protocol not 0", true, {0x01, 0x00, 0x00, 0x01, 0x00, 0x05, 0x01, 0x03, 0x02, 0x00, 0x01}, -10},
      {"body cut short", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02}, -12},
      {"empty body", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, -12},
      {"body of one byte", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01}, -12},
      {"wrong unit", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x02, 0x03, 0x02, 0x00, 0x01}, -12},
      {"write reply to a read", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x10, 0x00, 0x00, 0x00, 0x01}, -12},
      {"more registers than asked", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x03, 0x04, 0, 1, 0, 2}, -12},
      {"odd byte count", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x03, 0, 1, 0}, -12},
      {"length disagrees with byte count", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x02, 0, 1, 9}, -12},
      {"exception 0x83", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x02}, 2},
      {"exception 0x90 to a read", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x90, 0x04}, -12},
      {"exception 0x86 to a read", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x86, 0x02}, -12},
      {"exception code 0", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x00}, -12},
      {"exception without code", true, {0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0x83}, -12},
      {"write echo of another address",
       false,
       {0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x10, 0x00, 0x01, 0x00, 0x01},
       -12},
      {"write echo of another count",
       false,
       {0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x10, 0x00, 0x00, 0x00, 0x02},
       -12},
      {"write reply too long",
       false,
       {0x01, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00},
       -12},
      {"read reply to a write", false, {0x01, 0x00, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02, 0x00, 0x01}, -12},
      {"exception 0x90", false, {0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x90, 0x03}, 3},
      {"exception 0x83 to a write", false, {0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x03}, -12},
      {"exception of another unit", false, {0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x02, 0x90, 0x03}, -12},
      {"good write", false, {0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x10, 0x00, 0x00, 0x00, 0x01}, 0},
  };
  for (const BadReply& c : cases) {
    ScriptedStream io;
    io.Queue(c.reply);
    uint16_t transaction = 0;
    CCommsRequest r = Request(c.isRead, COMMS_UNSIGNED_INT16, 40001, 7);
    EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), c.code) << c.what;
  }
}

TEST(ModbusTcpTransaction, UnsentRequest) {
  ScriptedStream io;
  uint16_t transaction = 0;
  // A failed send shares its status with a malformed reply, so the code alone does not tell the
  // two apart.
  io.failSend = true;
  CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16);
  EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), COMMS_NOT_SENT_OR_BAD_REPLY);
}

// Values without a register form and registers outside 40001..105536 never reach the wire;
// the edges of the range do.
TEST(ModbusTcpTransaction, RequestsTheLinkCannotCarryAreRefusedUnsent) {
  struct Case {
    bool isRead;
    int type;
    int reg;
    int status;  // COMMS_OK: sent (and answered)
  };
  // Register 105536 is address 65535, the last that 16 bits can hold. A 32-bit value there would
  // need 105537 as well, while one at 105535 just fits.
  const Case cases[] = {
      {true, COMMS_FLOAT64, 40001, COMMS_VALUE_NOT_CARRIED},
      {false, COMMS_FLOAT64, 40001, COMMS_VALUE_NOT_CARRIED},
      {true, 42, 40001, COMMS_VALUE_NOT_CARRIED},
      {true, COMMS_UNSIGNED_INT16, 0, COMMS_REGISTER_OUT_OF_RANGE},
      {false, COMMS_UNSIGNED_INT16, 40000, COMMS_REGISTER_OUT_OF_RANGE},
      {true, COMMS_UNSIGNED_INT16, 105537, COMMS_REGISTER_OUT_OF_RANGE},
      {false, COMMS_SIGNED_INT32, 105536, COMMS_REGISTER_OUT_OF_RANGE},  // its second register is past the end
      {true, COMMS_UNSIGNED_INT16, 105536, COMMS_OK},
      {true, COMMS_FLOAT32, 105535, COMMS_OK},
      {false, COMMS_UNSIGNED_INT16, 99999, COMMS_OK},
  };
  for (const Case& c : cases) {
    ScriptedStream io;
    uint16_t transaction = 0;
    const int count = DataTypeRegisters(c.type);
    // For registers 0 and 40000 the difference is negative and the cast wraps, which does no harm:
    // the address is used only in the reply, and those requests are not sent.
    const auto address = static_cast<uint16_t>(c.reg - 40001);
    // The drive answers whatever comes.
    io.reply = [&](const Bytes& sent) {
      Bytes body = {0x01, static_cast<uint8_t>(c.isRead ? 3 : 16)};
      if (c.isRead) {
        body.push_back(static_cast<uint8_t>(2 * count));
        body.resize(body.size() + 2 * static_cast<size_t>(count), 0);
      } else {
        body.insert(body.end(), {static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), 0,
                                 static_cast<uint8_t>(count)});
      }
      const Bytes reply = Reply(sent[0], sent[1], body);
      io.incoming.insert(io.incoming.end(), reply.begin(), reply.end());
    };
    CCommsRequest r = Request(c.isRead, c.type, c.reg, 3.25);
    EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), c.status) << c.reg << " type " << c.type;
    EXPECT_EQ(io.sent.size(), c.status == COMMS_OK ? 1u : 0u) << c.reg << " type " << c.type;
  }
}

// A reply that comes after its request was given up on arrives during a later transaction: it
// is recognised by its transaction and read past, not taken for this reply nor failing it.
TEST(ModbusTcpTransaction, LateReplyOfAnEarlierTransactionIsSkipped) {
  ScriptedStream io;
  uint16_t transaction = 0x0104;                                // this request goes out as 0x0105
  io.Queue(Reply(0x03, 0x01, {0x01, 0x03, 0x02, 0x11, 0x11}));  // for 0x0103
  io.Queue(Reply(0x04, 0x01, {0x01, 0x83, 0x02}));              // for 0x0104
  io.Queue(Reply(0x05, 0x01, {0x01, 0x03, 0x02, 0x00, 0x2A}));
  CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16);
  EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), COMMS_OK);
  EXPECT_EQ(r.value, 42);
  // A transaction never sent (here: one ahead) is no late reply.
  io.Queue(Reply(0x07, 0x01, {0x01, 0x03, 0x02, 0x00, 0x2B}));
  // This request goes out as 0x0106, so 0x0107 cannot belong to an earlier one and fails the
  // header check instead of being skipped.
  EXPECT_EQ(ModbusTcpTransaction(io, transaction, r), COMMS_BAD_REPLY_HEADER);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

TEST(ModbusTcpReadRegisters, ReadsTheBlockAndTellsAWrongNumberOfRegisters) {
  struct Case {
    const char* what;
    Bytes body;
    int status;
  };
  // A well-formed reply with another number of registers gets its own status: byte count 4 is two
  // registers, 8 is four. ModbusTcpTransaction reports extra registers as -12 instead. A byte
  // count that does not match the data, 6 with two bytes following, is a malformed reply.
  const Case cases[] = {
      {"three registers", {0x01, 0x03, 0x06, 0x00, 0x01, 0xFF, 0xFE, 0x12, 0x34}, COMMS_OK},
      {"two of three", {0x01, 0x03, 0x04, 0x00, 0x01, 0xFF, 0xFE}, COMMS_TOO_FEW_VALUES},
      {"four of three", {0x01, 0x03, 0x08, 0x00, 0x01, 0xFF, 0xFE, 0x12, 0x34, 0x00, 0x00}, COMMS_TOO_MANY_VALUES},
      {"exception", {0x01, 0x83, 0x03}, 3},
      {"byte count disagrees with the frame", {0x01, 0x03, 0x06, 0x00, 0x01}, COMMS_NOT_SENT_OR_BAD_REPLY},
      {"another unit", {0x02, 0x03, 0x06, 0x00, 0x01, 0xFF, 0xFE, 0x12, 0x34}, COMMS_NOT_SENT_OR_BAD_REPLY},
  };
  for (const Case& c : cases) {
    ScriptedStream io;
    io.Queue(Reply(0x01, 0x00, c.body));
    uint16_t transaction = 0;
    uint16_t values[3] = {};
    EXPECT_EQ(ModbusTcpReadRegisters(io, transaction, 1, 40010, 3, values), c.status) << c.what;
    ASSERT_EQ(io.sent.size(), 1u) << c.what;
    EXPECT_EQ(io.sent[0], (Bytes{0x01, 0x00, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00, 0x09, 0x00, 0x03})) << c.what;
    if (c.status == COMMS_OK) {
      EXPECT_EQ(values[0], 0x0001);
      EXPECT_EQ(values[1], 0xFFFE);
      EXPECT_EQ(values[2], 0x1234);
    }
  }
}

TEST(ModbusTcpReadRegisters, RefusesWhatOneRequestCannotAskFor) {
  ScriptedStream io;
  uint16_t transaction = 0;
  // Modbus allows at most 125 registers in one read, so 126 is the first count refused. The block
  // at 105536 is refused because its second register lies past the end.
  uint16_t values[126] = {};
  EXPECT_EQ(ModbusTcpReadRegisters(io, transaction, 1, 40001, 126, values), COMMS_VALUE_NOT_CARRIED);
  EXPECT_EQ(ModbusTcpReadRegisters(io, transaction, 1, 40001, 0, values), COMMS_VALUE_NOT_CARRIED);
  EXPECT_EQ(ModbusTcpReadRegisters(io, transaction, 1, 105536, 2, values), COMMS_REGISTER_OUT_OF_RANGE);
  EXPECT_EQ(ModbusTcpReadRegisters(io, transaction, 1, 40000, 2, values), COMMS_REGISTER_OUT_OF_RANGE);
  EXPECT_TRUE(io.sent.empty());
}

}  // namespace
}  // namespace korvane
