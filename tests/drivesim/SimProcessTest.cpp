// End to end: the built korvane-drivesim as a separate process, reached over loopback and
// pseudo-terminals by raw clients written here and by mbpoll.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Paths.h"
#include "Peers.h"
#include "SimFixtureSheet.h"
#include "SimProcess.h"
#include "SimWireClient.h"

namespace korvane {
namespace {

using test::CommandResult;
using test::RunCommand;
using test::SimProcess;
using namespace simtest;

// Holds what the tests share: a start helper, a one-register read over Modbus/TCP and a temporary
// directory for links and files. Most tests run one pattern: start the simulator, ask it where it
// listens, connect a raw client or an outside program, and compare replies byte by byte. The
// simulator is declared before the descriptors that talk to it, so on leaving a scope the
// descriptors are destroyed first.
class SimProcessTest : public ::testing::Test {
 protected:
  // ASSERT_TRUE needs a function returning void and leaves only that function. After a failed
  // start the calling test therefore runs on, and it is a later check of the port or descriptor
  // that ends it.
  void StartSim(SimProcess& sim, const std::vector<std::string>& args) {
    std::string error;
    ASSERT_TRUE(sim.Start(WithFixtureSheet(args), error)) << error;
  }
  // One register read over an open Modbus/TCP connection; the reply's value or -1.
  static int TcpReadValue(int fd, long reg) {
    // A good reply is 11 bytes: seven of header (transaction, protocol, length, unit), then
    // function, byte count and two value bytes. An exception has only 9 bytes and function 0x83,
    // so it gives -1, as a timeout does. The transaction bytes 0x11 0x22 are not compared.
    if (!Send(fd, TcpRead(0x11, 0x22, 1, reg))) return -1;
    const Bytes r = ReadBytes(fd, 11, kReplyMs);
    if (r.size() != 11 || r[7] != 3) return -1;
    // High byte first: 0x04 0x01 becomes 0x0401, which is 1025. A register fits in 0..65535, so -1
    // cannot be mistaken for a value.
    return (r[9] << 8) | r[10];
  }

  // Must stay declared before dir_: members are initialised in order of declaration, and dir_
  // takes its path from this object.
  test::TempDir tmp_;
  std::string dir_ = tmp_.Path();
};

TEST_F(SimProcessTest, ModbusTcpBytesOnTheWire) {
  SimProcess sim;
  StartSim(sim, {"--tcp", "0", "--seed", "1"});
  // The argument was 0, which is no port a client can connect to, so the test needs the number the
  // simulator reports after starting.
  ASSERT_GT(sim.TcpPort(), 0);
  Fd fd(ConnectTcp(sim.TcpPort()));
  ASSERT_GE(fd.get(), 0);

  // Transaction 0x0102, low byte first: the reply carries the same two bytes in the same order.
  ASSERT_TRUE(Send(fd.get(), TcpRead(0x02, 0x01, 1, 40613)));
  // After the transaction and protocol bytes, length 00 05 counts the unit, function, byte count
  // and two value bytes. The value is 0x0401.
  EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 11, kReplyMs)), "02 01 00 00 00 05 01 03 02 04 01");
  ASSERT_TRUE(Send(fd.get(), TcpRead(0x03, 0x00, 1, 40140)));
  // Register 40140 holds 0x25, which is 37; the mbpoll test over the pseudo-terminal expects the
  // same value in decimal.
  EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 11, kReplyMs)), "03 00 00 00 00 05 01 03 02 00 25");

  // Write, then two requests in one segment: answered in order.
  ASSERT_TRUE(Send(fd.get(), TcpWrite(0x04, 40101, 0x0123)));
  // The wire address is the register less 40001, so 40101 goes out as 100, or 0x64. The answer to
  // function 0x10 repeats address and count but not the value, hence 12 bytes.
  EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 12, kReplyMs)), "04 00 00 00 00 06 01 10 00 64 00 01");
  // The first request reads two registers from 40100, so its reply also shows whether the write to
  // 40101 was stored.
  Bytes two = TcpRead(0x05, 0x00, 1, 40100, 2);
  const Bytes fc4{0x06, 0x00, 0, 0, 0, 6, 1, 4, 0, 0, 0, 1};
  two.insert(two.end(), fc4.begin(), fc4.end());
  ASSERT_TRUE(Send(fd.get(), two));
  // The read gives 13 bytes: 0x0032 (50) from 40100 and the 0x0123 just written to 40101. The
  // function 4 request gives 9 bytes, with 0x84 (4 plus 0x80) and exception 1.
  EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 13 + 9, kReplyMs)),
            "05 00 00 00 00 07 01 03 04 00 32 01 23 06 00 00 00 00 03 01 84 01");

  // Another unit id gets no answer; the connection stays usable.
  ASSERT_TRUE(Send(fd.get(), TcpRead(0x07, 0x00, 2, 40613)));
  // Silence can only be shown by waiting for it, so this line costs the full kSilenceMs when the
  // test passes.
  EXPECT_TRUE(ReadBytes(fd.get(), 1, kSilenceMs).empty());
  EXPECT_EQ(TcpReadValue(fd.get(), 40613), 0x0401);
  // Zero means the simulator handled the signal and ended by itself; killed by SIGTERM it would
  // give 128 + 15 = 143.
  EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST_F(SimProcessTest, StartAndStopPulsesChangeTheDriveStatus) {
  SimProcess sim;
  StartSim(sim, {"--tcp", "0", "--model", "3", "--seed", "1"});
  Fd fd(ConnectTcp(sim.TcpPort()));
  ASSERT_GE(fd.get(), 0);
  // Model 3 of the sheet identifies itself as 0x0403, where the tests without --model read 0x0401.
  EXPECT_EQ(TcpReadValue(fd.get(), 40613), 0x0403);
  EXPECT_EQ(TcpReadValue(fd.get(), 40330), 0);
  // A pulse is a 1 followed by a 0 in the same register. The 12-byte answer is awaited after each
  // write, so both have been answered before the status is read.
  for (uint16_t v : {1, 0}) {
    ASSERT_TRUE(Send(fd.get(), TcpWrite(0x01, 40200, v)));
    ASSERT_EQ(ReadBytes(fd.get(), 12, kReplyMs).size(), 12u);
  }
  // The status is read only after the pulse has ended: 2 must remain although 40200 is back at 0.
  EXPECT_EQ(TcpReadValue(fd.get(), 40330), 2);
  for (uint16_t v : {1, 0}) {
    ASSERT_TRUE(Send(fd.get(), TcpWrite(0x01, 40201, v)));
    ASSERT_EQ(ReadBytes(fd.get(), 12, kReplyMs).size(), 12u);
  }
  // The pulse on 40201 brings the status back to the 0 it had before the start.
  EXPECT_EQ(TcpReadValue(fd.get(), 40330), 0);
}

TEST_F(SimProcessTest, MeshlaneDatagrams) {
  SimProcess sim;
  StartSim(sim, {"--meshlane", "0", "--seed", "1"});
  ASSERT_GT(sim.MeshlanePort(), 0);
  Fd fd(ConnectUdp(sim.MeshlanePort()));
  ASSERT_GE(fd.get(), 0);
  ASSERT_TRUE(Send(fd.get(), Datagram({0x00, 0x00, 0x01, 0x81, 0x02, 0x82})));
  // The first four bytes come back unchanged. The fifth is a length that counts itself: 0x03
  // covers 03 83 02. The command 0x82 is answered with 0x83, one higher.
  EXPECT_EQ(HexBytes(RecvDatagram(fd.get(), kReplyMs)), HexBytes(Datagram({0x00, 0x00, 0x01, 0x81, 0x03, 0x83, 0x02})));
  ASSERT_TRUE(Send(fd.get(), Datagram({0x01, 0x02, 0x03, 0x81, 0x04, 0x84, 0x9E, 0xA5})));
  // Meshlane carries the register number itself, 0x9EA5 = 40613, where Modbus would send 612. The
  // reply has the value in the place of the register number.
  EXPECT_EQ(HexBytes(RecvDatagram(fd.get(), kReplyMs)),
            HexBytes(Datagram({0x01, 0x02, 0x03, 0x81, 0x04, 0x85, 0x04, 0x01})));
  ASSERT_TRUE(Send(fd.get(), Datagram({0x00, 0x00, 0x04, 0x81, 0x06, 0x86, 0x9C, 0xA5, 0x01, 0x00})));
  // A write to 0x9CA5 (40101) is answered with 0x87 and no value, so only the read that follows
  // can show that 0x0100 was stored.
  EXPECT_EQ(HexBytes(RecvDatagram(fd.get(), kReplyMs)), HexBytes(Datagram({0x00, 0x00, 0x04, 0x81, 0x02, 0x87})));
  ASSERT_TRUE(Send(fd.get(), Datagram({0x00, 0x00, 0x05, 0x81, 0x04, 0x84, 0x9C, 0xA5})));
  EXPECT_EQ(HexBytes(RecvDatagram(fd.get(), kReplyMs)),
            HexBytes(Datagram({0x00, 0x00, 0x05, 0x81, 0x04, 0x85, 0x01, 0x00})));
  // Sent as plain Bytes and not through Datagram(), this connection check is just six bytes long.
  // The same command at full length was answered above.
  ASSERT_TRUE(Send(fd.get(), Bytes{0x00, 0x00, 0x06, 0x81, 0x02, 0x82}));
  EXPECT_TRUE(RecvDatagram(fd.get(), kSilenceMs).empty()) << "short datagram ignored";
}

TEST_F(SimProcessTest, MeshlaneStaleReplyArrivesBeforeTheAnswer) {
  SimProcess sim;
  // The error on 40100 makes the second answer differ from the first in more than its identifying
  // bytes, so the two cannot be confused below.
  StartSim(sim, {"--meshlane", "0", "--stale", "--exception", "40100:253", "--seed", "1"});
  Fd fd(ConnectUdp(sim.MeshlanePort()));
  ASSERT_GE(fd.get(), 0);
  const Bytes first = Datagram({0x00, 0x00, 0x01, 0x81, 0x04, 0x84, 0x9E, 0xA5});
  const Bytes second = Datagram({0x00, 0x00, 0x02, 0x81, 0x04, 0x84, 0x9C, 0xA4});
  ASSERT_TRUE(Send(fd.get(), first));
  const Bytes answer1 = RecvDatagram(fd.get(), kReplyMs);
  ASSERT_EQ(answer1.size(), 16u);
  EXPECT_EQ(answer1[2], 0x01);
  // This has to be checked before the second request goes out, because that request is what brings
  // the repeated answer.
  EXPECT_TRUE(RecvDatagram(fd.get(), kSilenceMs).empty()) << "nothing older to repeat yet";
  ASSERT_TRUE(Send(fd.get(), second));
  // The late copy still carries the bytes 00 00 01 of the first request. A client that takes the
  // next datagram for its answer, without comparing these bytes, would get the wrong one here.
  EXPECT_EQ(HexBytes(RecvDatagram(fd.get(), kReplyMs)), HexBytes(answer1)) << "late copy of the first answer";
  // An error has length 0 and the normal reply command plus 0x20, here 0x85 + 0x20 = 0xA5,
  // followed by the code 0xFD = 253.
  EXPECT_EQ(HexBytes(RecvDatagram(fd.get(), kReplyMs)), HexBytes(Datagram({0x00, 0x00, 0x02, 0x81, 0x00, 0xA5, 0xFD})))
      << "then the answer, here the configured error 253";
}

TEST_F(SimProcessTest, RtuOnItsOwnPseudoTerminal) {
  const std::string link = dir_ + "/drive";
  SimProcess sim;
  StartSim(sim, {"--rtu-pty", link, "--address", "7", "--seed", "1"});
  EXPECT_FALSE(sim.PtyPath().empty());
  // Opened through the link and not through PtyPath(), so the test also shows that the link leads
  // to the terminal being served.
  Fd fd(OpenSerial(link));
  ASSERT_GE(fd.get(), 0);

  // Reading 1 register at 40613 from drive 7.
  ASSERT_TRUE(Send(fd.get(), WithCrc({0x07, 0x03, 0x02, 0x64, 0x00, 0x01})));
  // Seven bytes: address, function, byte count, two value bytes and two of CRC.
  EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 7, kReplyMs)), HexBytes(WithCrc({0x07, 0x03, 0x02, 0x04, 0x01})));
  // Drive 8 is not there.
  ASSERT_TRUE(Send(fd.get(), WithCrc({0x08, 0x03, 0x02, 0x64, 0x00, 0x01})));
  EXPECT_TRUE(ReadBytes(fd.get(), 1, kSilenceMs).empty());
  // A broadcast write is carried out without an answer.
  ASSERT_TRUE(Send(fd.get(), WithCrc({0x00, 0x10, 0x00, 0x63, 0x00, 0x01, 0x02, 0x00, 0x2A})));
  // Address 0 is the broadcast. The frame writes 0x002A to wire address 0x0063, which is register
  // 40100; silence alone does not tell whether that happened.
  EXPECT_TRUE(ReadBytes(fd.get(), 1, kSilenceMs).empty());
  ASSERT_TRUE(Send(fd.get(), WithCrc({0x07, 0x03, 0x00, 0x63, 0x00, 0x01})));
  // Reading 40100 back from drive 7 gives 0x2A, so the unanswered broadcast did take effect.
  EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 7, kReplyMs)), HexBytes(WithCrc({0x07, 0x03, 0x02, 0x00, 0x2A})));
  // Garbage on the line does not stop the next request from being answered.
  ASSERT_TRUE(Send(fd.get(), Bytes{0x07, 0x03, 0x02}));
  // The three bytes sent before look like the start of a request to drive 7. The pause lets the
  // line go quiet so that they are given up; without it they would run together with the next
  // request and spoil that one too.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(Send(fd.get(), WithCrc({0x07, 0x03, 0x02, 0x64, 0x00, 0x01})));
  EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 7, kReplyMs)), HexBytes(WithCrc({0x07, 0x03, 0x02, 0x04, 0x01})));

  EXPECT_EQ(sim.Stop(SIGTERM), 0);
  struct stat st {};
  // lstat looks at the link itself. With stat the call would also fail for a link left behind that
  // points to a terminal already gone, and the test would prove nothing.
  EXPECT_NE(lstat(link.c_str(), &st), 0) << "the link is removed on exit";
}

TEST_F(SimProcessTest, RtuEchoAndBrokenCrc) {
  const Bytes request = WithCrc({0x01, 0x03, 0x02, 0x64, 0x00, 0x01});
  const Bytes answer = WithCrc({0x01, 0x03, 0x02, 0x04, 0x01});
  {
    SimProcess sim;
    // With "-" in the place of a path the test has no link name of its own, so it opens the
    // terminal that PtyPath() reports.
    StartSim(sim, {"--rtu-pty", "-", "--echo", "--seed", "1"});
    Fd fd(OpenSerial(sim.PtyPath()));
    ASSERT_GE(fd.get(), 0);
    ASSERT_TRUE(Send(fd.get(), request));
    // With --echo the client first reads back its own 8 bytes and then the 7 of the answer, 15 in
    // all.
    Bytes expected = request;
    expected.insert(expected.end(), answer.begin(), answer.end());
    EXPECT_EQ(HexBytes(ReadBytes(fd.get(), expected.size(), kReplyMs)), HexBytes(expected));
  }
  {
    SimProcess sim;
    StartSim(sim, {"--rtu-pty", "-", "--bad-crc-rate", "1", "--seed", "1"});
    Fd fd(OpenSerial(sim.PtyPath()));
    ASSERT_GE(fd.get(), 0);
    ASSERT_TRUE(Send(fd.get(), request));
    const Bytes got = ReadBytes(fd.get(), answer.size(), kReplyMs);
    ASSERT_EQ(got.size(), answer.size());
    // Only the last two bytes may differ: the content of the answer has to stay right while its
    // CRC is wrong.
    EXPECT_TRUE(std::equal(answer.begin(), answer.end() - 2, got.begin())) << HexBytes(got);
    // The CRC taken over a frame together with its own CRC is 0 when they match, so any other
    // result shows the damage without computing the expected bytes.
    EXPECT_NE(SimCrc16(got.data(), got.size()), 0) << HexBytes(got);
  }
}

TEST_F(SimProcessTest, DroppedDelayedAndRefusedRequests) {
  {
    SimProcess sim;
    // A rate of 1 means that no request is spared, so one request is enough and the outcome does
    // not hang on chance.
    StartSim(sim, {"--tcp", "0", "--drop-rate", "1", "--seed", "1"});
    Fd fd(ConnectTcp(sim.TcpPort()));
    ASSERT_TRUE(Send(fd.get(), TcpRead(1, 0, 1, 40613)));
    EXPECT_TRUE(ReadBytes(fd.get(), 1, kSilenceMs).empty());
  }
  {
    // Late replies still come in request order.
    SimProcess sim;
    StartSim(sim, {"--tcp", "0", "--delay-ms", "150", "--seed", "1"});
    Fd fd(ConnectTcp(sim.TcpPort()));
    // Both requests leave in one send, so the second is already waiting while the first answer is
    // held back. The transaction bytes 01 00 and 02 00 tell the replies apart.
    Bytes two = TcpRead(1, 0, 1, 40613);
    const Bytes second = TcpRead(2, 0, 1, 40140);
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(Send(fd.get(), two));
    EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 22, kReplyMs)),
              "01 00 00 00 00 05 01 03 02 04 01 02 00 00 00 00 05 01 03 02 00 25");
  }
  {
    SimProcess sim;
    // The option may be repeated; one entry is tried with a read and the other with a write.
    StartSim(sim, {"--tcp", "0", "--exception", "40613:2", "--exception", "40100:6", "--seed", "1"});
    Fd fd(ConnectTcp(sim.TcpPort()));
    ASSERT_TRUE(Send(fd.get(), TcpRead(1, 0, 1, 40613)));
    // An exception reply is 9 bytes. Its length 3 covers the unit, the function with 0x80 added
    // (0x83) and the code.
    EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 9, kReplyMs)), "01 00 00 00 00 03 01 83 02");
    ASSERT_TRUE(Send(fd.get(), TcpWrite(2, 40100, 10)));
    // TcpWrite uses function 0x10, so the refusal carries 0x90.
    EXPECT_EQ(HexBytes(ReadBytes(fd.get(), 9, kReplyMs)), "02 00 00 00 00 03 01 90 06");
  }
}

// A slow line, a slow drive and a drive that reads one register at a time still answer
// every request correctly; only longer reads are refused.
TEST_F(SimProcessTest, PacedLineTurnaroundAndShortBlocks) {
  SimProcess sim;
  StartSim(sim, {"--tcp", "0", "--rtu-pty", "-", "--line-baud", "9600", "--turnaround-ms", "20", "--max-block", "1",
                 "--seed", "1"});
  Fd tcp(ConnectTcp(sim.TcpPort()));
  Fd rtu(OpenSerial(sim.PtyPath()));
  ASSERT_GE(tcp.get(), 0);
  ASSERT_GE(rtu.get(), 0);
  ASSERT_TRUE(Send(rtu.get(), WithCrc({0x01, 0x03, 0x02, 0x64, 0x00, 0x01})));
  EXPECT_EQ(HexBytes(ReadBytes(rtu.get(), 7, kReplyMs)), HexBytes(WithCrc({0x01, 0x03, 0x02, 0x04, 0x01})));
  ASSERT_TRUE(Send(rtu.get(), WithCrc({0x01, 0x03, 0x00, 0x63, 0x00, 0x02})));
  // Two registers exceed the block of one, so the drive answers 0x83 with code 3. The frame is
  // five bytes: address, function, code and CRC.
  EXPECT_EQ(HexBytes(ReadBytes(rtu.get(), 5, kReplyMs)), HexBytes(WithCrc({0x01, 0x83, 0x03})));
  ASSERT_TRUE(Send(tcp.get(), TcpRead(1, 0, 1, 40100, 2)));
  // The block limit belongs to the drive and not to the serial line: the same read over TCP is
  // refused with the same code.
  EXPECT_EQ(HexBytes(ReadBytes(tcp.get(), 9, kReplyMs)), "01 00 00 00 00 03 01 83 03");
  ASSERT_TRUE(Send(tcp.get(), TcpRead(2, 0, 1, 40613)));
  EXPECT_EQ(HexBytes(ReadBytes(tcp.get(), 11, kReplyMs)), "02 00 00 00 00 05 01 03 02 04 01");
}

TEST_F(SimProcessTest, OneDriveBehindEveryProtocolAtOnce) {
  SimProcess sim;
  StartSim(sim, {"--tcp", "0", "--meshlane", "0", "--rtu-pty", "-", "--seed", "1"});
  Fd tcp(ConnectTcp(sim.TcpPort()));
  Fd udp(ConnectUdp(sim.MeshlanePort()));
  Fd rtu(OpenSerial(sim.PtyPath()));
  ASSERT_GE(tcp.get(), 0);
  ASSERT_GE(udp.get(), 0);
  ASSERT_GE(rtu.get(), 0);
  ASSERT_TRUE(Send(tcp.get(), TcpWrite(1, 40101, 333)));
  // The write must be answered before the other two channels are used. Nothing orders data between
  // separate connections, so a read sent earlier could still see the old value.
  ASSERT_EQ(ReadBytes(tcp.get(), 12, kReplyMs).size(), 12u);
  ASSERT_TRUE(Send(udp.get(), Datagram({0x00, 0x00, 0x01, 0x81, 0x04, 0x84, 0x9C, 0xA5})));
  // 333 is 0x014D. Meshlane names the register as 0x9CA5 (40101), while the RTU read below uses
  // wire address 0x64 for the same one.
  EXPECT_EQ(HexBytes(RecvDatagram(udp.get(), kReplyMs)),
            HexBytes(Datagram({0x00, 0x00, 0x01, 0x81, 0x04, 0x85, 0x01, 0x4D})));
  ASSERT_TRUE(Send(rtu.get(), WithCrc({0x01, 0x03, 0x00, 0x64, 0x00, 0x01})));
  EXPECT_EQ(HexBytes(ReadBytes(rtu.get(), 7, kReplyMs)), HexBytes(WithCrc({0x01, 0x03, 0x02, 0x01, 0x4D})));
}

TEST_F(SimProcessTest, StopsCleanlyOnInterruptAndTerminate) {
  for (int signal : {SIGINT, SIGTERM}) {
    SimProcess sim;
    StartSim(sim, {"--tcp", "0", "--meshlane", "0", "--rtu-pty", dir_ + "/link", "--seed", "1"});
    // A process killed by the signal would give 130 for SIGINT or 143 for SIGTERM; 0 shows that it
    // shut down by itself.
    EXPECT_EQ(sim.Stop(signal), 0) << signal;
    struct stat st {};
    EXPECT_NE(lstat((dir_ + "/link").c_str(), &st), 0) << signal;
  }
}

TEST_F(SimProcessTest, RefusesUnusableArguments) {
  const std::string garbage = dir_ + "/garbage.kpe";
  std::ofstream(garbage) << "EDSInformation: nonsense\n";
  const std::string realFile = dir_ + "/file";
  // The content matters: it is read back after the cases to show that the refused --rtu-pty left
  // the file alone.
  std::ofstream(realFile) << "keep me\n";
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  const std::string sheet = FixtureSheetPath();
  // In these cases 1 stands for arguments that are unusable in themselves, 2 for a sheet that
  // cannot be read or lacks the model, and 3 for an endpoint that cannot be opened. In the last
  // case the second drive would need port 65536.
  const Case cases[] = {
      {{"--eds", sheet}, 1},                                          // nothing to serve
      {{"--eds", sheet, "--tcp", "0", "--exception", "40100"}, 1},    // no code
      {{"--eds", sheet, "--tcp", "0", "--exception", "39999:2"}, 1},  // not a holding register
      {{"--eds", sheet, "--tcp", "0", "--exception", "40100:0"}, 1},  // code 0 is no exception
      {{"--eds", sheet, "--tcp", "0", "--parity", "mark"}, 1},
      {{"--eds", sheet, "--tcp", "0", "--model", "2"}, 2},  // the sheet has models 1 and 3
      {{"--eds", garbage, "--tcp", "0"}, 2},
      {{"--eds", sheet, "--rtu-pty", realFile}, 3},  // never replaces a real file
      {{"--eds", sheet, "--rtu-device", dir_ + "/none"}, 3},
      {{"--eds", sheet, "--tcp", "0", "--bind", "localhost"}, 3},
      {{"--tcp", "0"}, 1},  // no drive
      {{"--drive", "0:" + sheet, "--tcp", "0"}, 1},
      {{"--drive", "3:" + sheet, "--drive", "3:" + sheet, "--tcp", "0"}, 1},          // one address, two drives
      {{"--drive", "3:" + sheet, "--drive-identity", "4:9:1:1.0", "--tcp", "0"}, 1},  // no drive 4
      {{"--drive", "3:" + sheet, "--drive-identity", "3:9:1", "--tcp", "0"}, 1},
      {{"--drive", "3:" + sheet, "--drive-serial", "3:9600:mark", "--tcp", "0"}, 1},
      {{"--drive", "3:" + sheet + ":2", "--tcp", "0"}, 2},
      {{"--drive", "3:" + garbage, "--tcp", "0"}, 2},
      {{"--drive", "3:" + sheet, "--meshlane", "65535", "--drive", "4:" + sheet}, 3},  // no port after 65535
  };
  for (const Case& c : cases) {
    // The binary is run directly, since SimProcess::Start waits for a "ready" line and adds a
    // sheet by itself. That is why the cases name their sheet, and why those without one can be
    // tested at all.
    std::vector<std::string> argv{test::SimBinary()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // If a case were accepted by mistake the simulator would go on serving. The bound then kills
    // it and the exit code becomes -1, which matches no case.
    const CommandResult r = RunCommand(argv, 10000);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << "\n" << r.output;
    EXPECT_EQ(r.output.find("ready"), std::string::npos) << r.output;
  }
  std::ifstream in(realFile);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "keep me");
  const CommandResult missing = RunCommand({test::SimBinary(), "--eds", dir_ + "/absent.kpe", "--tcp", "0"}, 10000);
  // Only failure is required here; the exact code for an absent sheet is left open.
  EXPECT_NE(missing.exitCode, 0);
}

// mbpoll numbers registers from 1: reference 613 is register 40613. It writes one value with
// function 6.
TEST_F(SimProcessTest, MbpollOverModbusTcp) {
  SimProcess sim;
  StartSim(sim, {"--tcp", "0", "--seed", "1"});
  const std::string port = std::to_string(sim.TcpPort());
  // The option -1 makes mbpoll poll once and exit; without it the program would repeat until the
  // time limit.
  CommandResult r =
      RunCommand({"mbpoll", "-m", "tcp", "-p", port, "-a", "1", "-r", "613", "-c", "1", "-1", "127.0.0.1"}, 15000);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // 1025 is 0x0401, the value the raw client sees for this register as the bytes 04 01.
  EXPECT_NE(r.output.find("[613]: \t1025"), std::string::npos) << r.output;

  // Without -a mbpoll addresses unit 1, which is the drive's unit here.
  r = RunCommand({"mbpoll", "-m", "tcp", "-p", port, "-r", "101", "-1", "127.0.0.1", "456"}, 15000);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("Written 1 references"), std::string::npos) << r.output;
  r = RunCommand({"mbpoll", "-m", "tcp", "-p", port, "-r", "100", "-c", "2", "-1", "127.0.0.1"}, 15000);
  // 40100 still has its 50, so the single write to 40101 touched nothing beside it.
  EXPECT_NE(r.output.find("[100]: \t50"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("[101]: \t456"), std::string::npos) << r.output;

  // Several values go out with function 16.
  r = RunCommand({"mbpoll", "-m", "tcp", "-p", port, "-r", "100", "-1", "127.0.0.1", "61", "62"}, 15000);
  EXPECT_NE(r.output.find("Written 2 references"), std::string::npos) << r.output;
  r = RunCommand({"mbpoll", "-m", "tcp", "-p", port, "-r", "100", "-c", "2", "-1", "127.0.0.1"}, 15000);
  EXPECT_NE(r.output.find("[100]: \t61"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("[101]: \t62"), std::string::npos) << r.output;

  // A read-only register refuses the write with exception 2.
  r = RunCommand({"mbpoll", "-m", "tcp", "-p", port, "-r", "613", "-1", "127.0.0.1", "1"}, 15000);
  // This is the text mbpoll prints for exception code 2.
  EXPECT_NE(r.output.find("Illegal data address"), std::string::npos) << r.output;
}

TEST_F(SimProcessTest, MbpollOverTheSimulatorsPseudoTerminal) {
  const std::string link = dir_ + "/drive";
  SimProcess sim;
  StartSim(sim, {"--rtu-pty", link, "--address", "3", "--seed", "1"});
  CommandResult r =
      RunCommand({"mbpoll", "-m", "rtu", "-b", "19200", "-P", "none", "-a", "3", "-r", "140", "-1", link}, 15000);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("[140]: \t37"), std::string::npos) << r.output;
  r = RunCommand({"mbpoll", "-m", "rtu", "-b", "19200", "-P", "none", "-a", "3", "-r", "301", "-1", link, "250"},
                 15000);
  EXPECT_NE(r.output.find("Written 1 references"), std::string::npos) << r.output;
  r = RunCommand({"mbpoll", "-m", "rtu", "-b", "19200", "-P", "none", "-a", "3", "-r", "302", "-1", link}, 15000);
  // The value was written to 40301 but is read from 40302, so this checks the drive's own link
  // between the two registers and not mere storage.
  EXPECT_NE(r.output.find("[302]: \t250"), std::string::npos) << "the reference speed follows the keyboard\n"
                                                              << r.output;
}

TEST_F(SimProcessTest, PymodbusOverTcpAndRtu) {
  KORVANE_REQUIRE_PEER(test::PymodbusProblem());
  SimProcess sim;
  StartSim(sim, {"--tcp", "0", "--rtu-pty", "-", "--seed", "1"});
  // The script gets the TCP port and the terminal path as arguments, because both are known only
  // once the simulator runs.
  const CommandResult r = RunCommand({"/usr/bin/python3", std::string(DRIVESIM_TEST_DIR) + "/pymodbus_client.py",
                                      std::to_string(sim.TcpPort()), sim.PtyPath()},
                                     30000);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The newline ends each expected text, so that 1025 cannot match the beginning of a longer
  // number. The words 0 and 16320 (0x3FC0), joined low word first, are the 32-bit float 1.5.
  for (const char* line :
       {"tcp drive-id 1025\n", "tcp write-float ok\n", "tcp read-float 0 16320\n", "tcp input-registers exception 1\n",
        "tcp write-read-only exception 2\n", "rtu version 37\n", "rtu write ok\n", "rtu read 50 77\n"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << r.output;
}

TEST_F(SimProcessTest, MbpollOverASocatPair) {
  // Declared before the simulator so that it is destroyed after it: the pair has to exist for as
  // long as the simulator uses one end.
  test::PtyPair pty;
  ASSERT_TRUE(pty.Create()) << "socat made no pty pair";
  const std::string a = pty.Master(), b = pty.Peer();

  SimProcess sim;
  // Speed and parity are given to both sides and must agree with the mbpoll call below.
  StartSim(sim, {"--rtu-device", a, "--baud", "9600", "--parity", "even", "--seed", "1"});
  for (int round = 0; round < 2; ++round) {  // the device end survives the master closing its end
    const CommandResult r =
        RunCommand({"mbpoll", "-m", "rtu", "-b", "9600", "-P", "even", "-a", "1", "-r", "613", "-1", b}, 15000);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("[613]: \t1025"), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace korvane
