/*
 * Tests RtuMaster against scripted serial ports and a clock that the tests move, so time-outs need
 * no real waiting. The master opens ports through ScriptedFactory; each port works on a Line that
 * the factory owns, where a test queues input, sets faults and inspects what was written. A
 * request reaches the line's respond callback, which may queue the reply at once. Tests then
 * either call the blocking Read and Write, or start a transaction and step it with Wait. Results
 * are 0 for success, a positive exception code, -1 for a time-out or a refused open, -2 for a
 * refused call or failed write, and -3 while pending.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "ModbusRtuFrame.h"
#include "RtuMaster.h"

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;

// The CRC goes low byte first, as on the wire.
Bytes WithCrc(Bytes frame) {
  const uint16_t crc = ModbusCrc16(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  return frame;
}

// The far end of one scripted serial line, and a clock the test moves.
struct Line {
  // Set by the port's constructor and cleared by its destructor, so it shows whether the master
  // still holds the device.
  bool open = false;
  int opens = 0;
  int baud = 0;
  int parity = -1;
  std::deque<uint8_t> input;
  std::vector<Bytes> written;
  // Stays as the test sets it; a value above 0 makes the request look as if it were still being
  // sent.
  int outputQueued = 0;
  bool failWrites = false;
  int clearedErrors = 0;
  // Called with each frame written; may queue reply bytes.
  std::function<void(const Bytes&)> respond;
};

// A port that keeps no state of its own. The Line it refers to outlives it, so a test can still
// look at the line after the master has closed the port.
class ScriptedPort : public IRtuPort {
 public:
  ScriptedPort(Line& line, uint32_t& clock) : line_(line), clock_(clock) { line_.open = true; }
  ~ScriptedPort() override { line_.open = false; }
  int OutputQueued() override { return line_.outputQueued; }
  int InputWaiting() override { return static_cast<int>(line_.input.size()); }
  bool ReadByte(uint8_t& byte) override {
    if (line_.input.empty()) return false;
    byte = line_.input.front();
    line_.input.pop_front();
    return true;
  }
  bool Write(const uint8_t* data, size_t length) override {
    if (line_.failWrites) return false;
    line_.written.emplace_back(data, data + length);
    // Runs inside Write, so the reply is queued before Write returns. The master therefore has to
    // purge old input before it writes, or it would discard the answer.
    if (line_.respond) line_.respond(line_.written.back());
    return true;
  }
  void PurgeInput() override { line_.input.clear(); }
  void ClearError() override { ++line_.clearedErrors; }
  // Moves the clock by the whole time-out instead of sleeping, so a blocking call with no reply
  // gets to its deadline right away.
  void WaitForInput(int timeoutMs) override { clock_ += static_cast<uint32_t>(timeoutMs); }

 private:
  Line& line_;
  uint32_t& clock_;
};

class ScriptedFactory : public IRtuPortFactory {
 public:
  std::unique_ptr<IRtuPort> Open(int portNumber, int baud, int parity) override {
    // Leaves before the line is touched, so a refused open does not count in opens.
    if (refuse) return nullptr;
    Line& line = lines[portNumber];
    ++line.opens;
    line.baud = baud;
    line.parity = parity;
    return std::make_unique<ScriptedPort>(line, clock);
  }
  // Indexed by port number, 1 to 10, with entry 0 unused. The master must reject other numbers
  // before it calls Open.
  Line lines[11];
  uint32_t clock = 1000;
  bool refuse = false;
};

class RtuMasterTest : public ::testing::Test {
 protected:
  // The clock is read through the factory at each call, so a test changes the master's time by
  // assigning factory_.clock.
  RtuMasterTest() : master_(factory_, [this] { return factory_.clock; }) {}

  void Queue(int port, const Bytes& bytes) {
    auto& in = factory_.lines[port].input;
    in.insert(in.end(), bytes.begin(), bytes.end());
  }
  // A slave that answers every read with values 1, 2, 3, ... and acknowledges every write.
  void AnswerAll(int port, bool echo = false) {
    Line& line = factory_.lines[port];
    line.respond = [this, port, echo](const Bytes& request) {
      if (echo) Queue(port, request);
      Bytes reply = {request[0], request[1]};
      if (request[1] == 3) {
        // The quantity is in bytes 4 and 5, high byte first: 00 03 gives 3 registers and a byte
        // count of 6.
        const int count = request[4] << 8 | request[5];
        reply.push_back(static_cast<uint8_t>(2 * count));
        for (int i = 1; i <= count; ++i) {
          reply.push_back(0);
          reply.push_back(static_cast<uint8_t>(i));
        }
      } else {
        // A write is acknowledged with the request's start address and quantity, bytes 2 to 5.
        reply.insert(reply.end(), request.begin() + 2, request.begin() + 6);
      }
      Queue(port, WithCrc(reply));
    };
  }

  // Declared before master_, so it is destroyed after it: ports still open write to their Line
  // when they close, and that Line must still exist.
  ScriptedFactory factory_;
  RtuMaster master_;
  uint16_t values_[8] = {};
};

TEST_F(RtuMasterTest, PortNumbersOutsideOneToTenAreRefused) {
  for (int port : {0, 11, -1, 100}) EXPECT_EQ(master_.Open(port, 9600, 2, 500), -1) << port;
  EXPECT_EQ(master_.Open(1, 0, 2, 500), -1);
  EXPECT_EQ(master_.LinkCount(), 0);
}

TEST_F(RtuMasterTest, UnopenableDeviceTakesNoEntry) {
  factory_.refuse = true;
  EXPECT_EQ(master_.Open(3, 9600, 2, 500), -1);
  EXPECT_EQ(master_.LinkCount(), 0);
  EXPECT_EQ(master_.OpenCount(3), 0);
}

TEST_F(RtuMasterTest, LinksOnOnePortShareTheDeviceAndItsBaudRate) {
  AnswerAll(3);
  const int a = master_.Open(3, 9600, 2, 500);
  const int b = master_.Open(3, 9600, 1, 500);  // parity is not compared
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(factory_.lines[3].opens, 1);
  // The first open sets the parity; the second link's 1 is accepted but does not reach the device.
  EXPECT_EQ(factory_.lines[3].parity, 2);
  EXPECT_EQ(master_.OpenCount(3), 2);
  EXPECT_EQ(master_.Open(3, 19200, 2, 500), -1);
  EXPECT_EQ(master_.OpenCount(3), 2);

  // The device stays open until its last link closes, and the remaining handle keeps working.
  master_.Close(a);
  EXPECT_TRUE(factory_.lines[3].open);
  EXPECT_EQ(master_.Read(b, 1, 40001, 2, values_), 0);
  EXPECT_EQ(values_[1], 2);
  master_.Close(b);
  EXPECT_FALSE(factory_.lines[3].open);
  EXPECT_EQ(master_.OpenCount(3), 0);
  // Closed again, the port may be opened at another rate.
  EXPECT_GE(master_.Open(3, 19200, 2, 500), 0);
  EXPECT_EQ(factory_.lines[3].opens, 2);
}

TEST_F(RtuMasterTest, ClosedHandlesAreRefusedAndEntriesReused) {
  const int a = master_.Open(1, 9600, 2, 500);
  const int b = master_.Open(2, 9600, 2, 500);
  master_.Close(a);
  master_.Close(a);  // a second close does nothing
  // The second Close of a must not touch the count of another link.
  EXPECT_EQ(master_.OpenCount(2), 1);
  EXPECT_EQ(master_.Read(a, 1, 40001, 1, values_), -2);
  EXPECT_EQ(master_.ReadNwait(a, 1, 40001, 1, values_), -2);
  EXPECT_EQ(master_.WriteNwait(a, 1, 40001, 1, values_), -2);
  EXPECT_EQ(master_.Wait(a), -2);
  EXPECT_EQ(master_.Read(42, 1, 40001, 1, values_), -2);
  // The freed entry is used again, so a new link can get the number of an old handle. A caller
  // that keeps a closed handle may then reach another port.
  EXPECT_EQ(master_.Open(4, 9600, 2, 500), a);
  EXPECT_EQ(master_.LinkCount(), 2);
  (void)b;
}

// A negative count, 128 registers and a missing buffer are refused with -2 and nothing goes out.
// 128 registers would need a byte count of 256, which does not fit the reply's single byte.
TEST_F(RtuMasterTest, BadArgumentsAreRefusedBeforeSending) {
  const int h = master_.Open(1, 9600, 2, 500);
  EXPECT_EQ(master_.ReadNwait(h, 1, 40001, -1, values_), -2);
  EXPECT_EQ(master_.ReadNwait(h, 1, 40001, 128, values_), -2);
  EXPECT_EQ(master_.ReadNwait(h, 1, 40001, 2, nullptr), -2);
  EXPECT_TRUE(factory_.lines[1].written.empty());
}

TEST_F(RtuMasterTest, SendingPurgesStaleInput) {
  const int h = master_.Open(1, 9600, 2, 500);
  // Left over from before the request. Without the purge these bytes would be read as the start of
  // the reply.
  Queue(1, {0xDE, 0xAD});
  ASSERT_EQ(master_.ReadNwait(h, 1, 40613, 2, values_), 0);
  EXPECT_TRUE(factory_.lines[1].input.empty());
  EXPECT_EQ(factory_.lines[1].written.back(), (Bytes{0x01, 0x03, 0x02, 0x64, 0x00, 0x02, 0x84, 0x6C}));
}

TEST_F(RtuMasterTest, FailedWriteGivesMinusTwoAndClearsTheError) {
  const int h = master_.Open(1, 9600, 2, 500);
  factory_.lines[1].failWrites = true;
  EXPECT_EQ(master_.Read(h, 1, 40001, 1, values_), -2);
  EXPECT_EQ(master_.Write(h, 1, 40001, 1, values_), -2);
  // One for the failed read and one for the failed write.
  EXPECT_EQ(factory_.lines[1].clearedErrors, 2);
}

TEST_F(RtuMasterTest, WaitReportsTransmissionThenTimesOutAtTheDeadline) {
  const int h = master_.Open(1, 9600, 2, 500);
  // The clock stands at 1000, so the deadline is 1607. At 1607 the wait still returns -3, at 1608
  // it returns -1, and after that the handle has no transaction, which gives -2.
  ASSERT_EQ(master_.ReadNwait(h, 1, 40001, 1, values_), 0);  // window 607 ms
  factory_.lines[1].outputQueued = 5;
  EXPECT_EQ(master_.Wait(h), -3);
  factory_.lines[1].outputQueued = 0;
  factory_.clock += 607;
  EXPECT_EQ(master_.Wait(h), -3);  // now - deadline = 0 still waits
  factory_.clock += 1;
  EXPECT_EQ(master_.Wait(h), -1);
  EXPECT_EQ(master_.Wait(h), -2);  // the transaction is over
}

TEST_F(RtuMasterTest, LineThatNeverDrainsStillEndsAtTheDeadline) {
  const int h = master_.Open(1, 9600, 2, 500);
  factory_.lines[1].outputQueued = 3;
  // The deadline must count even while output is queued, or this blocking call would not return.
  EXPECT_EQ(master_.Read(h, 1, 40001, 1, values_), -1);
}

TEST_F(RtuMasterTest, DeadlineSurvivesTickCounterWrapAround) {
  // 256 ms before the counter wraps, so the 607 ms window ends at 351. After 600 ms the clock
  // reads 344 and the wait goes on; 8 ms later it reads 352 and the time is up. Comparing the raw
  // values would already time out before the wrap, so the difference has to be used.
  factory_.clock = 0xFFFFFF00u;
  const int h = master_.Open(1, 9600, 2, 500);
  ASSERT_EQ(master_.ReadNwait(h, 1, 40001, 1, values_), 0);
  factory_.clock += 600;  // wrapped past zero
  EXPECT_EQ(master_.Wait(h), -3);
  factory_.clock += 8;
  EXPECT_EQ(master_.Wait(h), -1);
}

TEST_F(RtuMasterTest, ReplyArrivingInPiecesCompletesOverSeveralWaits) {
  const int h = master_.Open(1, 9600, 2, 500);
  ASSERT_EQ(master_.ReadNwait(h, 1, 40613, 2, values_), 0);
  const Bytes reply = WithCrc({0x01, 0x03, 0x04, 0x04, 0x03, 0x00, 0x25});
  // Four of the nine bytes. The master has to keep them between waits, because the port hands each
  // byte out once.
  Queue(1, Bytes(reply.begin(), reply.begin() + 4));
  EXPECT_EQ(master_.Wait(h), -3);
  Queue(1, Bytes(reply.begin() + 4, reply.end()));
  EXPECT_EQ(master_.Wait(h), 0);
  EXPECT_EQ(values_[0], 0x0403);
  EXPECT_EQ(values_[1], 0x0025);
}

TEST_F(RtuMasterTest, CorruptReplyIsSetAsideAndTheWaitGoesOnToTheDeadline) {
  const int h = master_.Open(1, 9600, 2, 500);
  ASSERT_EQ(master_.ReadNwait(h, 1, 40001, 1, values_), 0);  // window 607 ms
  Bytes reply = WithCrc({0x01, 0x03, 0x02, 0x00, 0x01});
  // Changes a data byte after the CRC was added, so the address, function and length still look
  // right.
  reply[3] ^= 0x40;
  Queue(1, reply);
  EXPECT_EQ(master_.Wait(h), -3);
  factory_.clock += 608;
  EXPECT_EQ(master_.Wait(h), -1);
  SetAsideReplies counts;
  ASSERT_TRUE(master_.SetAside(h, counts));
  EXPECT_EQ(counts.badCrc, 1);
  EXPECT_EQ(SetAsideText(counts), "1 reply with a bad CRC");
}

// A reply must answer the request: frames that do not are set aside and counted, and the master
// takes the answer that follows them or ends at its deadline.
TEST_F(RtuMasterTest, OnlyTheFrameAnsweringTheRequestIsTaken) {
  // Slave 10 answering with two registers, 0x0403 and 0x0025. The frames below vary the slave, a
  // data bit, the function or the length, so each fails to be a full answer for one reason.
  const Bytes good = WithCrc({0x0A, 0x03, 0x04, 0x04, 0x03, 0x00, 0x25});
  const Bytes foreign = WithCrc({0x0B, 0x03, 0x04, 0x04, 0x03, 0x00, 0x25});
  Bytes bad = good;
  bad[4] ^= 0x01;
  const Bytes function6 = WithCrc({0x0A, 0x06, 0x02, 0x64, 0x00, 0x00});
  const Bytes function16 = WithCrc({0x0A, 0x10, 0x02, 0x64, 0x00, 0x02});
  const Bytes oneRegister = WithCrc({0x0A, 0x03, 0x02, 0x00, 0x07});
  // Register 40100 is address 99, 0x63. An acknowledgement must repeat both this address and the
  // quantity.
  const Bytes writeAnswer = WithCrc({0x0A, 0x10, 0x00, 0x63, 0x00, 0x02});
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct Case {
    const char* what;
    bool read;  // two registers from slave 10 at 40613, or two written at 40100
    Bytes line;
    int result;
    SetAsideReplies counts;
  };
  // After a bad frame the master must look for the answer among bytes it has already taken. The
  // noise 0A 03 F0 announces 240 + 5 = 245 bytes, more than ever arrive, and the cut-off frame
  // swallows the first four bytes of the answer behind it. Both cases still end with 0 and one bad
  // CRC counted.
  const Case cases[] = {
      {"the answer", true, good, 0, {}},
      {"a function-6 frame", true, function6, -1, {0, 0, 1, 0}},
      {"a function-16 frame", true, function16, -1, {0, 0, 1, 0}},
      {"slave 11 answering", true, foreign, -1, {0, 1, 0, 0}},
      {"slave 11's exception", true, WithCrc({0x0B, 0x83, 0x02}), -1, {0, 1, 0, 0}},
      {"three bad CRCs", true, join({bad, bad, bad}), -1, {3, 0, 0, 0}},
      {"a bad CRC, then the answer", true, join({bad, good}), 0, {1, 0, 0, 0}},
      {"slave 11, then the answer", true, join({foreign, good}), 0, {0, 1, 0, 0}},
      {"a shorter stray frame, then the answer", true, join({oneRegister, good}), 0, {0, 0, 1, 0}},
      {"a function-6 frame, then the answer", true, join({function6, good}), 0, {0, 0, 1, 0}},
      {"noise, then the answer", true, join({{0x0A, 0x03, 0xF0}, good}), 0, {1, 0, 0, 0}},
      {"a frame cut short, then the answer",
       true,
       join({Bytes(good.begin(), good.begin() + 5), good}),
       0,
       {1, 0, 0, 0}},
      {"one register of two", true, oneRegister, -5, {0, 0, 1, 0}},
      {"the exception", true, WithCrc({0x0A, 0x83, 0x02}), 2, {}},
      {"the write's answer", false, writeAnswer, 0, {}},
      {"another register echoed", false, WithCrc({0x0A, 0x10, 0x00, 0x64, 0x00, 0x02}), -1, {0, 0, 1, 0}},
      {"another quantity echoed", false, WithCrc({0x0A, 0x10, 0x00, 0x63, 0x00, 0x01}), -1, {0, 0, 1, 0}},
      {"a read answer to the write", false, good, -1, {0, 0, 1, 0}},
      {"slave 11 acknowledging", false, WithCrc({0x0B, 0x10, 0x00, 0x63, 0x00, 0x02}), -1, {0, 1, 0, 0}},
      {"the write's exception", false, WithCrc({0x0A, 0x90, 0x04}), 4, {}},
      {"a function-6 frame, then the answer", false, join({function6, writeAnswer}), 0, {0, 0, 1, 0}},
  };
  // The same results and counts must come out when the line echoes the request, so the echo itself
  // may not be counted as a stray frame.
  for (bool echo : {false, true}) {
    for (const Case& c : cases) {
      // Captures the loop variables by reference, which holds because the callback is replaced
      // before the next request is written.
      factory_.lines[4].respond = [&](const Bytes& request) {
        if (echo) Queue(4, request);
        Queue(4, c.line);
      };
      const int h = master_.Open(4, 9600, 2, 500);
      // A marker that no answer contains, so the checks below cannot pass on values from the case
      // before.
      values_[0] = values_[1] = 0x7777;
      uint16_t out[2] = {0x0102, 0x0304};
      const int result = c.read ? master_.Read(h, 10, 40613, 2, values_) : master_.Write(h, 10, 40100, 2, out);
      EXPECT_EQ(result, c.result) << c.what << (echo ? " (echo)" : "");
      if (c.read && result == 0) {
        EXPECT_EQ(values_[0], 0x0403) << c.what;
        EXPECT_EQ(values_[1], 0x0025) << c.what;
      }
      SetAsideReplies got;
      // Read before Close, since the counts are asked for by handle.
      ASSERT_TRUE(master_.SetAside(h, got));
      EXPECT_EQ(SetAsideText(got), SetAsideText(c.counts)) << c.what << (echo ? " (echo)" : "");
      master_.Close(h);
    }
  }
}

TEST_F(RtuMasterTest, BlockingReadAndWriteWithAndWithoutEcho) {
  for (bool echo : {false, true}) {
    AnswerAll(2, echo);
    const int h = master_.Open(2, 19200, 0, 500);
    EXPECT_EQ(master_.Read(h, 7, 40100, 3, values_), 0) << echo;
    // The scripted slave answers 1, 2, 3, so the third value shows that the whole reply was
    // decoded, also behind an echo.
    EXPECT_EQ(values_[2], 3);
    uint16_t out[2] = {0xBEEF, 0x0001};
    EXPECT_EQ(master_.Write(h, 7, 40100, 2, out), 0) << echo;
    master_.Close(h);
  }
}

TEST_F(RtuMasterTest, BytesBeyondTheReplyStayForThePurge) {
  const int h = master_.Open(1, 9600, 2, 500);
  ASSERT_EQ(master_.ReadNwait(h, 1, 40001, 1, values_), 0);
  Bytes reply = WithCrc({0x01, 0x03, 0x02, 0x12, 0x34});
  // The answer is 7 bytes long. The master stops reading there and leaves these three in the port,
  // where the purge before the next request removes them.
  reply.insert(reply.end(), {0xEE, 0xEE, 0xEE});
  Queue(1, reply);
  EXPECT_EQ(master_.Wait(h), 0);
  EXPECT_EQ(values_[0], 0x1234);
  EXPECT_EQ(factory_.lines[1].input.size(), 3u);
}

TEST_F(RtuMasterTest, CloseAllClosesEveryOpenPort) {
  master_.Open(1, 9600, 2, 500);
  master_.Open(5, 9600, 2, 500);
  // The ports are destroyed, not just marked closed: open is cleared by the destructor of the
  // scripted port.
  master_.CloseAll();
  EXPECT_FALSE(factory_.lines[1].open);
  EXPECT_FALSE(factory_.lines[5].open);
}

}  // namespace
}  // namespace korvane
