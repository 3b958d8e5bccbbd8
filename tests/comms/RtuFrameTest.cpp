/*
 * Pins down the bytes of Modbus RTU requests, the reply time windows, and how RtuReply recognises
 * an answer in a byte stream. The frame tests compare built requests with literal bytes. The reply
 * tests start a collector with a request, push bytes one at a time as a serial line would deliver
 * them, and then ask for the result, or call TimedOut when no answer came. The collector has to
 * tell an echo of the request from the reply and count the frames that do not answer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CommsStatus.h"
#include "ModbusRtuFrame.h"

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;

// Modbus RTU sends the CRC low byte first, unlike the register values, which go high byte first.
Bytes WithCrc(Bytes frame) {
  const uint16_t crc = ModbusCrc16(frame.data(), frame.size());
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
  return frame;
}

TEST(RtuFrame, ReadRequestIsTheDocumentedEightBytes) {
  // Register 40613 is address 40613 - 40001 = 612 = 0x0264, the third and fourth bytes.
  EXPECT_EQ(BuildRtuReadFrame(1, 40613, 2), (Bytes{0x01, 0x03, 0x02, 0x64, 0x00, 0x02, 0x84, 0x6C}));
  EXPECT_EQ(BuildRtuReadFrame(1, 40001, 1), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}));
}

TEST(RtuFrame, WriteRequestCarriesByteCountAndValuesHighByteFirst) {
  const uint16_t values[] = {0x1234, 0x5678};
  // Two registers give the byte count 0x04 ahead of the values; with 7 header bytes and 2 CRC
  // bytes the frame has 13.
  EXPECT_EQ(BuildRtuWriteFrame(1, 40001, 2, values),
            (Bytes{0x01, 0x10, 0x00, 0x00, 0x00, 0x02, 0x04, 0x12, 0x34, 0x56, 0x78, 0x88, 0x9B}));
}

TEST(RtuFrame, IntactFrameHasCrcZero) {
  const Bytes frame = BuildRtuReadFrame(17, 40100, 3);
  // Running the CRC over a frame together with its own CRC, low byte first, leaves 0, so a
  // receiver can test a frame without splitting it.
  EXPECT_EQ(ModbusCrc16(frame.data(), frame.size()), 0);
  Bytes broken = frame;
  broken[3] ^= 0x01;
  EXPECT_NE(ModbusCrc16(broken.data(), broken.size()), 0);
}

TEST(RtuFrame, RegisterNumbersMapToWireAddresses) {
  struct Case {
    unsigned int reg;
    uint16_t address;
  };
  // The address is the register minus 40001 cut to 16 bits: 105536 gives 65535, 105537 wraps to 0,
  // and 40000 wraps to 0xFFFF.
  for (const Case c :
       {Case{40001, 0}, Case{40613, 612}, Case{40002, 1}, Case{105536, 65535}, Case{105537, 0}, Case{40000, 0xFFFF}}) {
    EXPECT_EQ(RegisterToAddress(c.reg), c.address) << c.reg;
  }
}

TEST(RtuFrame, ReplyWindowFollowsBaudRate) {
  struct Case {
    bool read;
    int count, extra, baud;
    int64_t ms;
  };
  // The expected times fit 11 bits per character, rounded down. A read counts 28 + 2 x count +
  // extra characters: 530 x 11 x 1000 / 9600 = 607 ms. A write counts 29 + 4 x count + extra, so
  // two registers give 537 characters and 307 ms at 19200.
  const Case cases[] = {
      {true, 1, 500, 9600, 607},    // 530 character times
      {true, 2, 500, 9600, 609},    // 532
      {true, 4, 500, 1200, 4913},   // 536
      {true, 1, 500, 115200, 50},   // 530
      {true, 1, 0, 56000, 5},       // 30
      {false, 1, 500, 9600, 610},   // 4 + 29 + 500 = 533
      {false, 2, 500, 19200, 307},  // 537
      {false, 4, 0, 9600, 51},      // 45
  };
  for (const Case& c : cases) {
    const int64_t ms = c.read ? RtuReadWindowMs(c.count, c.extra, c.baud) : RtuWriteWindowMs(c.count, c.extra, c.baud);
    EXPECT_EQ(ms, c.ms) << (c.read ? "read " : "write ") << c.count << " @" << c.baud;
  }
}

// A reply collector primed with a request, as the master starts it.
class RtuReplyTest : public ::testing::Test {
 protected:
  void StartRead(int count) {
    request_ = BuildRtuReadFrame(1, 40613, count);
    reply_.Start(request_);
  }
  void StartWrite(const std::vector<uint16_t>& values) {
    request_ = BuildRtuWriteFrame(1, 40001, static_cast<int>(values.size()), values.data());
    reply_.Start(request_);
  }
  // Pushes bytes until the collector has the answer; returns how many it took.
  size_t Feed(const Bytes& bytes) {
    size_t used = 0;
    for (uint8_t b : bytes) {
      // Checked before the push, so bytes beyond the answer are not consumed and the returned
      // count shows where the collector stopped.
      if (reply_.Answered()) break;
      reply_.Push(b);
      ++used;
    }
    return used;
  }

  Bytes request_;
  RtuReply reply_;
  uint16_t values_[8] = {};
};

TEST_F(RtuReplyTest, ReadReplyWithoutEcho) {
  StartRead(2);
  // The first two bytes equal the request's; the third, 0x04 against 0x02, is what rules out an
  // echo.
  const Bytes reply = WithCrc({0x01, 0x03, 0x04, 0x00, 0x01, 0x00, 0x02});
  EXPECT_EQ(Feed(reply), reply.size());
  EXPECT_TRUE(reply_.Answered());
  EXPECT_EQ(reply_.Result(values_), 0);
  EXPECT_EQ(values_[0], 1);
  EXPECT_EQ(values_[1], 2);
  EXPECT_FALSE(reply_.SetAside().Any());
}

TEST_F(RtuReplyTest, EchoIsFollowedByteByByteAndStripped) {
  StartRead(2);
  const Bytes reply = WithCrc({0x01, 0x03, 0x04, 0xAB, 0xCD, 0x00, 0x07});
  // While the bytes equal the request they may be an echo: the reply is expected after it.
  for (size_t i = 0; i < request_.size(); ++i) {
    EXPECT_EQ(reply_.ExpectedLength(), request_.size() + 8) << i;
    reply_.Push(request_[i]);
    EXPECT_TRUE(reply_.EchoFlag()) << i;
  }
  Bytes rest = reply;
  for (size_t i = 0; i < rest.size(); ++i) {
    EXPECT_FALSE(reply_.Answered()) << i;
    reply_.Push(rest[i]);
    // The reply's length is known from its fourth byte on: 4 data bytes + 5 around them, after the
    // 8 echoed ones, makes 17. The last byte is left out because it completes the answer.
    if (i >= 3 && i + 1 < rest.size()) {
      EXPECT_EQ(reply_.ExpectedLength(), request_.size() + 4 + 5) << i;
    }
  }
  EXPECT_TRUE(reply_.Answered());
  EXPECT_EQ(reply_.Result(values_), 0);
  EXPECT_EQ(values_[0], 0xABCD);
  EXPECT_EQ(values_[1], 7);
  EXPECT_EQ(reply_.Data()[0], 0x01);
  EXPECT_EQ(reply_.Data()[1], 0x03);
  EXPECT_FALSE(reply_.SetAside().Any()) << "an echo is not a frame set aside";
}

// A write reply repeats the request's address, function, start address and quantity. The seventh
// byte is the first that can differ: the reply's CRC starts where the request has its byte count,
// 0x04. The expected length then drops to the bare 8-byte reply.
TEST_F(RtuReplyTest, WriteReplySharingSixBytesWithRequestClearsEchoAtSeventh) {
  StartWrite({0x1234, 0x5678});
  const Bytes reply = WithCrc({0x01, 0x10, 0x00, 0x00, 0x00, 0x02});
  for (size_t i = 0; i < 6; ++i) {
    reply_.Push(reply[i]);
    EXPECT_TRUE(reply_.EchoFlag()) << i;
  }
  reply_.Push(reply[6]);
  EXPECT_FALSE(reply_.EchoFlag());
  EXPECT_EQ(reply_.ExpectedLength(), 8u);
  reply_.Push(reply[7]);
  EXPECT_TRUE(reply_.Answered());
  EXPECT_EQ(reply_.Result(nullptr), 0);
}

TEST_F(RtuReplyTest, WriteWithEchoThenReply) {
  StartWrite({0x0102});
  Bytes line = request_;
  const Bytes reply = WithCrc({0x01, 0x10, 0x00, 0x00, 0x00, 0x01});
  line.insert(line.end(), reply.begin(), reply.end());
  // 11 bytes of echo, then 8 of reply.
  EXPECT_EQ(Feed(line), line.size());
  EXPECT_EQ(reply_.Result(nullptr), 0);
  EXPECT_FALSE(reply_.SetAside().Any());
}

// An exception is address, function with 0x80 added, code and two CRC bytes; the result is the
// code itself.
TEST_F(RtuReplyTest, ExceptionRepliesEndAfterFiveBytes) {
  StartRead(1);
  EXPECT_EQ(Feed(WithCrc({0x01, 0x83, 0x02})), 5u);
  EXPECT_EQ(reply_.Result(values_), 2);
  StartWrite({1});
  EXPECT_EQ(Feed(WithCrc({0x01, 0x90, 0x02})), 5u);
  EXPECT_EQ(reply_.Result(nullptr), 2);
}

// What does not answer the request is counted and the wait goes on; when the time runs out the
// result is a time-out, or -4 / -5 when the slave answered the read with another register count.
TEST_F(RtuReplyTest, FramesThatDoNotAnswerAreSetAside) {
  struct Case {
    const char* what;
    int count;
    Bytes line;
    int result;
    SetAsideReplies counts;
  };
  Bytes badCrc = WithCrc({0x01, 0x03, 0x02, 0x00, 0x05});
  badCrc.back() ^= 0xFF;
  // The byte count 250 announces 250 + 5 = 255 bytes, so the whole buffer is one frame, and its
  // filler does not form a valid CRC.
  Bytes huge = {0x01, 0x03, 250};
  huge.resize(255, 0x11);
  const Case cases[] = {
      {"bad CRC", 1, badCrc, -1, {1, 0, 0, 0}},
      {"exception code 0", 1, WithCrc({0x01, 0x83, 0x00}), -1, {0, 0, 1, 0}},
      {"exception of another function", 1, WithCrc({0x01, 0x90, 0x02}), -1, {0, 0, 1, 0}},
      {"another slave", 1, WithCrc({0x02, 0x03, 0x02, 0x00, 0x05}), -1, {0, 1, 0, 0}},
      {"two registers for one", 1, WithCrc({0x01, 0x03, 0x04, 0x00, 0x09, 0x00, 0x0A}), -4, {0, 0, 1, 0}},
      {"one register of two", 2, WithCrc({0x01, 0x03, 0x02, 0x00, 0x09}), -5, {0, 0, 1, 0}},
      {"none of one", 1, WithCrc({0x01, 0x03, 0x00}), -5, {0, 0, 1, 0}},
      {"an odd byte count", 3, WithCrc({0x01, 0x03, 0x03, 0x00, 0x09, 0x00}), -5, {0, 0, 1, 0}},
      {"longer than any answer, no CRC", 1, huge, -1, {1, 0, 0, 0}},
      {"cut short", 2, {0x01, 0x03, 0x04, 0x00}, -1, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // The counts are compared per case, so starting the collector again has to reset them.
    StartRead(c.count);
    EXPECT_EQ(Feed(c.line), c.line.size()) << c.what;
    EXPECT_FALSE(reply_.Answered()) << c.what;
    values_[0] = 0x7777;
    EXPECT_EQ(reply_.TimedOut(values_, c.count), c.result) << c.what;
    // These cases carry 9 as their first register. The byte-count test leaves out the empty reply,
    // which has no register to store.
    if ((c.result == -4 || c.result == -5) && c.line[2] >= 2) {
      EXPECT_EQ(values_[0], 9) << c.what << ": the values there are stored";
    }
    const SetAsideReplies& got = reply_.SetAside();
    EXPECT_EQ(got.badCrc, c.counts.badCrc) << c.what;
    EXPECT_EQ(got.foreignAddress, c.counts.foreignAddress) << c.what;
    EXPECT_EQ(got.stray, c.counts.stray) << c.what;
    EXPECT_EQ(got.cutShort, c.counts.cutShort) << c.what;
  }
}

TEST_F(RtuReplyTest, ExpectedLengthRules) {
  struct Case {
    Bytes received;
    size_t expected;
  };
  // Without echo (the first byte already differs from the request's address).
  const Case cases[] = {
      {{0x02}, 8},
      {{0x02, 0x03, 0x06}, 8},         // function 3 needs a fourth byte
      {{0x02, 0x03, 0x06, 0x00}, 11},  // byte count + 5
      {{0x02, 0x10, 0x00}, 8},         // write reply
      {{0x02, 0x83}, 8},               // exception needs a third byte
      {{0x02, 0x83, 0x02}, 5},
      {{0x02, 0x90, 0x04}, 5},
  };
  for (const Case& c : cases) {
    StartRead(3);
    for (uint8_t b : c.received) reply_.Push(b);
    EXPECT_FALSE(reply_.EchoFlag());
    EXPECT_EQ(reply_.ExpectedLength(), c.expected) << c.received.size();
  }
}

}  // namespace
}  // namespace korvane
