/*
 * Runs Meshlane requests against a scripted datagram transport and checks the bytes sent, the
 * replies accepted and the status returned. MeshlaneExchange makes one exchange for a command
 * code, while MeshlaneExecute takes a CCommsRequest, refuses what a single register cannot carry,
 * converts the value by data type and repeats failed attempts. A test sets the transport's reply
 * callback, which sees the request just sent and queues the datagrams to be received. The caller
 * owns the sequence counter, which advances for each attempt and ties a reply to its request.
 */
#include <gtest/gtest.h>

#include "DataTypePacking.h"
#include "MeshlaneExchange.h"
#include "ScriptedIo.h"

namespace korvane {
namespace {

using test::Bytes;
using test::ScriptedDatagrams;

// A reply datagram to `request`: same sequence bytes, marker, then the given bytes 4.. on.
Bytes ReplyTo(const Bytes& request, std::initializer_list<uint8_t> rest) {
  // The datagram is 16 bytes with the unused tail zero, so rest may hold at most 12. It starts
  // with the length byte and the reply command, followed by any data.
  Bytes out(16, 0);
  std::copy_n(request.begin(), 3, out.begin());
  out[3] = 0x81;
  std::copy(rest.begin(), rest.end(), out.begin() + 4);
  return out;
}

CCommsRequest Request(bool isRead, int type, int reg, double value = 0.0, int retries = 0) {
  CCommsRequest r;
  r.isRead = isRead;
  r.dataType = type;
  r.reg = reg;
  r.value = value;
  r.retries = retries;
  return r;
}

class MeshlaneTest : public ::testing::Test {
 protected:
  ScriptedDatagrams io_;
  // Advanced before sending, so the first request of a test carries sequence number 1.
  uint32_t sequence_ = 0;
};

TEST_F(MeshlaneTest, ReadSendsTheRegisterNumberUnchanged) {
  io_.reply = [this](const Bytes& request) { io_.Queue(ReplyTo(request, {4, 0x85, 0x12, 0x34})); };
  CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16, 40613);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, r), 0);
  EXPECT_EQ(r.value, 0x1234);
  ASSERT_EQ(io_.sent.size(), 1u);
  // Bytes 0 to 2 are the sequence number, 3 the marker, 4 the length, 5 the command and 6 to 7 the
  // register, high byte first: 40613 is 0x9EA5. The length counts marker, command and payload, so
  // it is 4 for a read, 6 for a write with its two value bytes and 2 for a connection check.
  EXPECT_EQ(io_.sent[0], (Bytes{0x00, 0x00, 0x01, 0x81, 0x04, 0x84, 0x9E, 0xA5, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MeshlaneTest, WriteSendsTheValue) {
  io_.reply = [this](const Bytes& request) { io_.Queue(ReplyTo(request, {2, 0x87})); };
  CCommsRequest w = Request(false, COMMS_SIGNED_INT16, 40100, -3);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, w), 0);
  EXPECT_EQ(io_.sent[0], (Bytes{0x00, 0x00, 0x01, 0x81, 0x06, 0x86, 0x9C, 0xA4, 0xFF, 0xFD, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MeshlaneTest, SequenceNumberIsTheCountersLow24Bits) {
  // The first check advances the counter to 0x00FFFFFF and the second to 0x01000000, whose low 24
  // bits are 0. The counter itself runs on; only the bytes sent wrap.
  sequence_ = 0x00FFFFFE;
  io_.reply = [this](const Bytes& request) { io_.Queue(ReplyTo(request, {3, 0x83, 2})); };
  EXPECT_EQ(MeshlaneConnectionCheck(io_, sequence_), 0);
  EXPECT_EQ(MeshlaneConnectionCheck(io_, sequence_), 0);
  EXPECT_EQ(io_.sent[0], (Bytes{0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(io_.sent[1].begin(), io_.sent[1].begin() + 3), (Bytes{0x00, 0x00, 0x00}));
  EXPECT_EQ(sequence_, 0x01000000u);
}

TEST_F(MeshlaneTest, StaleRepliesAreSkipped) {
  io_.reply = [this](const Bytes& request) {
    Bytes old = ReplyTo(request, {4, 0x85, 0xDE, 0xAD});
    old[2] = static_cast<uint8_t>(old[2] - 1);
    io_.Queue(old);
    io_.Queue(old);
    io_.Queue(ReplyTo(request, {4, 0x85, 0x00, 0x2A}));
  };
  CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16, 40001);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, r), 0);
  EXPECT_EQ(r.value, 42);
  EXPECT_EQ(io_.sent.size(), 1u);
}

TEST_F(MeshlaneTest, EndlessStaleRepliesEndAsATimeOut) {
  io_.reply = [this](const Bytes& request) {
    Bytes old = ReplyTo(request, {4, 0x85, 0, 1});
    // Changing the highest sequence byte makes the datagram stale although the two lower bytes
    // match, so all three have to be compared.
    old[0] ^= 0x40;
    for (int i = 0; i < 1000; ++i) io_.Queue(old);
  };
  CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16, 40001);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, r), -1);
}

// Late or repeated datagrams are dropped and counted; they do not give the wait a fresh time-out.
TEST_F(MeshlaneTest, StaleDatagramsKeepTheWaitsOwnDeadline) {
  struct Arrival {
    bool answer;  // the matching reply; otherwise the previous request's
    int delayMs;  // after the one before it
  };
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    int result;
    int64_t endsAt;  // transport clock when the exchange returns
    int stray;
  };
  // In the first case the stale datagram at 1900 leaves 100 ms of the 2000; the next is due at
  // 3800, so the wait ends at 2000 with one stray. A fresh time-out after each stale datagram
  // would instead have let the answer at 5800 through. The third case shows that an answer
  // arriving exactly at 2000 still counts.
  const Case cases[] = {
      {"a stale datagram every 1.9 s", {{false, 1900}, {false, 1900}, {false, 1900}, {true, 100}}, -1, 2000, 1},
      {"stale, duplicate, then the answer", {{false, 500}, {false, 500}, {true, 500}}, 0, 1500, 2},
      {"answer just in time after a stale one", {{false, 1000}, {true, 1000}}, 0, 2000, 1},
      {"answer after the time-out", {{true, 2100}}, -1, 2000, 0},
  };
  for (const Case& c : cases) {
    ScriptedDatagrams io;
    uint32_t sequence = 0x41;
    io.reply = [&io, &c](const Bytes& request) {
      for (const Arrival& a : c.arrivals) {
        Bytes d = ReplyTo(request, {4, 0x85, 0x00, a.answer ? uint8_t{0x2A} : uint8_t{0x99}});
        if (!a.answer) d[2] = static_cast<uint8_t>(d[2] - 1);
        io.Queue(d, a.delayMs);
      }
    };
    CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16, 40001);
    EXPECT_EQ(MeshlaneExecute(io, sequence, r, 2000), c.result) << c.what;
    EXPECT_EQ(io.clock, c.endsAt) << c.what;
    EXPECT_EQ(r.setAside.stray, c.stray) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(r.value, 42) << c.what;
    }
  }
}

TEST_F(MeshlaneTest, RetriesOnlyTimeOutsAnd253And255) {
  struct Case {
    const char* what;
    uint8_t failCommand;  // 0: no reply at all
    uint8_t code;
    int retries;
    int result;
    size_t sends;
  };
  // A failure that may be repeated is sent retries + 1 times: 253 with 2 retries makes 3 sends.
  // Error 2 goes out once despite 3 retries. An error reply uses the request's command plus 0x21,
  // here 0x84 + 0x21 = 0xA5, or the general 0xFF.
  const Case cases[] = {
      {"error 253", 0xA5, 253, 2, 253, 3}, {"error 255 via 0xFF", 0xFF, 255, 1, 255, 2}, {"error 2", 0xA5, 2, 3, 2, 1},
      {"time-out", 0, 0, 2, -1, 3},        {"time-out without retries", 0, 0, 0, -1, 1},
  };
  for (const Case& c : cases) {
    ScriptedDatagrams io;
    io.reply = [&io, &c](const Bytes& request) {
      if (c.failCommand) io.Queue(ReplyTo(request, {0, c.failCommand, c.code}));
    };
    uint32_t sequence = 0;
    CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16, 40001, 0, c.retries);
    EXPECT_EQ(MeshlaneExecute(io, sequence, r), c.result) << c.what;
    EXPECT_EQ(io.sent.size(), c.sends) << c.what;
  }
}

TEST_F(MeshlaneTest, RetryAfter253Succeeds) {
  int calls = 0;
  io_.reply = [this, &calls](const Bytes& request) {
    if (++calls == 1) {
      io_.Queue(ReplyTo(request, {0, 0xA7, 253}));
    } else {
      io_.Queue(ReplyTo(request, {2, 0x87}));
    }
  };
  CCommsRequest w = Request(false, COMMS_UNSIGNED_INT16, 40001, 5, 1);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, w), 0);
  EXPECT_EQ(io_.sent.size(), 2u);
  // Separate numbers keep a late reply to the first attempt from being taken for the second one's.
  EXPECT_NE(io_.sent[0][2], io_.sent[1][2]);  // every attempt has its own sequence number
}

// One exchange carries one 16-bit register with a 16-bit register number: a wider value is
// neither sent in part nor read as 0, and a register the field cannot name is not sent at all.
TEST_F(MeshlaneTest, WhatOneRegisterCannotCarryIsRefusedUnsent) {
  struct Case {
    int type;
    int reg;
    int status;
  };
  // The limits are tested from both sides: 40000 fits in 16 bits but lies below the first
  // register, 40001, and 65536 is the first number too large for the field.
  const Case cases[] = {
      {COMMS_FLOAT32, 40001, COMMS_VALUE_NOT_CARRIED},
      {COMMS_FLOAT64, 40001, COMMS_VALUE_NOT_CARRIED},
      {COMMS_SIGNED_INT32, 40001, COMMS_VALUE_NOT_CARRIED},
      {COMMS_UNSIGNED_INT32, 40001, COMMS_VALUE_NOT_CARRIED},
      {COMMS_UNSIGNED_INT16, 0, COMMS_REGISTER_OUT_OF_RANGE},
      {COMMS_UNSIGNED_INT16, 40000, COMMS_REGISTER_OUT_OF_RANGE},
      {COMMS_UNSIGNED_INT16, 65536, COMMS_REGISTER_OUT_OF_RANGE},
      {COMMS_UNSIGNED_INT16, 99999, COMMS_REGISTER_OUT_OF_RANGE},
  };
  for (const Case& c : cases) {
    for (bool isRead : {true, false}) {
      // The value has bits above the low 16, so a request cut to one register, or a read that
      // overwrote it, would show in r.value.
      CCommsRequest r = Request(isRead, c.type, c.reg, 0x00051234);
      EXPECT_EQ(MeshlaneExecute(io_, sequence_, r), c.status) << c.type << " at " << c.reg << " read " << isRead;
      EXPECT_EQ(r.value, 0x00051234) << c.type;
    }
  }
  // A refusal comes before the sequence counter advances, so it uses up no number.
  EXPECT_TRUE(io_.sent.empty());
  EXPECT_EQ(sequence_, 0u);
  // The last register the field can name still goes out.
  io_.reply = [this](const Bytes& request) { io_.Queue(ReplyTo(request, {4, 0x85, 0x00, 0x07})); };
  CCommsRequest last = Request(true, COMMS_UNSIGNED_INT16, 65535);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, last), COMMS_OK);
  ASSERT_EQ(io_.sent.size(), 1u);
  EXPECT_EQ(io_.sent[0][6], 0xFF);
  EXPECT_EQ(io_.sent[0][7], 0xFF);
}

// A drive answering "busy" for ever ends the request after a bounded number of attempts,
// whatever retry count the requester asked for.
TEST_F(MeshlaneTest, BusyForEverEndsAfterBoundedAttempts) {
  io_.reply = [this](const Bytes& request) { io_.Queue(ReplyTo(request, {0, 0x84 + 0x21, 253})); };
  CCommsRequest r = Request(true, COMMS_UNSIGNED_INT16, 40001);
  r.retries = 1000000;
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, r), 253);
  EXPECT_EQ(io_.sent.size(), static_cast<size_t>(kMaxAttempts));
}

TEST_F(MeshlaneTest, ReadValueIsUnpackedByDataType) {
  io_.reply = [this](const Bytes& request) { io_.Queue(ReplyTo(request, {4, 0x85, 0xFF, 0xFD})); };
  CCommsRequest s = Request(true, COMMS_SIGNED_INT16, 40001);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, s), 0);
  EXPECT_EQ(s.value, -3);
  CCommsRequest b = Request(true, COMMS_BOOL, 40001);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, b), 0);
  EXPECT_EQ(b.value, 1);
}

TEST_F(MeshlaneTest, MalformedReplies) {
  struct Case {
    const char* what;
    int command;
    std::vector<uint8_t> rest;  // bytes 4.. of the reply
    int marker;
    int result;
  };
  // Each reply must carry the request's command plus 1 and the length for its kind: 4 for a read,
  // 2 for a write, 3 for a check. Anything else gives -11, while a well-formed check reply with a
  // state other than 2 gives -14. Error code 0 also becomes -11, because returning it as it stands
  // would look like success.
  const Case cases[] = {
      {"wrong marker", 0x84, {4, 0x85, 0, 1}, 0x80, -11},
      {"wrong read length", 0x84, {3, 0x85, 0, 1}, 0x81, -11},
      {"wrong write length", 0x86, {4, 0x87}, 0x81, -11},
      {"wrong check length", 0x82, {2, 0x83, 2}, 0x81, -11},
      {"unknown command", 0x84, {4, 0x99, 0, 1}, 0x81, -11},
      {"reply to another command", 0x84, {2, 0x87}, 0x81, -11},
      {"check answered with state 1", 0x82, {3, 0x83, 1}, 0x81, -14},
      {"check answered with state 2", 0x82, {3, 0x83, 2}, 0x81, 0},
      {"error code 0", 0x84, {0, 0xA5, 0}, 0x81, -11},
      {"error code 7 via 0xFF", 0x86, {0, 0xFF, 7}, 0x81, 7},
  };
  for (const Case& c : cases) {
    ScriptedDatagrams io;
    io.reply = [&io, &c](const Bytes& request) {
      Bytes reply(16, 0);
      // The sequence bytes have to match, or the reply would be skipped as stale and end in a
      // time-out before the fault under test is looked at.
      std::copy_n(request.begin(), 3, reply.begin());
      reply[3] = static_cast<uint8_t>(c.marker);
      std::copy(c.rest.begin(), c.rest.end(), reply.begin() + 4);
      io.Queue(reply);
    };
    uint32_t sequence = 0;
    uint16_t value = 0;
    EXPECT_EQ(MeshlaneExchange(io, sequence, c.command, 40001, 0, &value), c.result) << c.what;
  }
}

TEST_F(MeshlaneTest, ShortDatagramIsNotTakenForAReply) {
  // These 4 bytes repeat the right sequence number and marker but stop before length and command,
  // so the result is a malformed reply and not a stale one.
  io_.reply = [this](const Bytes& request) { io_.Queue(Bytes(request.begin(), request.begin() + 4)); };
  uint16_t value = 0;
  EXPECT_EQ(MeshlaneExchange(io_, sequence_, 0x84, 40001, 0, &value), -11);
}

TEST_F(MeshlaneTest, SocketErrorsAndUnsentRequests) {
  io_.reply = [this](const Bytes&) { io_.incoming.push_back({{}, ECONNREFUSED}); };
  uint16_t value = 0;
  // The errno is added to a base, which keeps socket errors apart from the error codes sent by the
  // drive.
  EXPECT_EQ(MeshlaneExchange(io_, sequence_, 0x84, 40001, 0, &value), kMeshlaneSocketErrorBase + ECONNREFUSED);
  EXPECT_EQ(MeshlaneExchange(io_, sequence_, 0x85, 40001, 0, &value), -12);
  io_.failSend = true;
  EXPECT_EQ(MeshlaneExchange(io_, sequence_, 0x84, 40001, 0, &value), -12);
  io_.failSend = false;
  // Counted only now, after the failed send, so the check below concerns the refused write alone.
  const size_t before = io_.sent.size();
  CCommsRequest w = Request(false, COMMS_FLOAT64, 40001, 1.0);
  EXPECT_EQ(MeshlaneExecute(io_, sequence_, w), COMMS_VALUE_NOT_CARRIED);
  EXPECT_EQ(io_.sent.size(), before);
}

}  // namespace
}  // namespace korvane
