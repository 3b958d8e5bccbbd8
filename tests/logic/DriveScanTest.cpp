// The drive scan against scripted links: what each kind of answer at an address becomes, the
// order and number of links at once, link failures and cancelling; and the parsing of the
// address, baud, parity and host texts a scan is given.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "CommsClient.h"
#include "DriveScan.h"
#include "FakeChannel.h"
#include "ScriptedChannel.h"

namespace korvane {
namespace {

using test::ScriptedChannel;

// What a drive (or the line) gives for one attempt of a read.
struct Reply {
  // The default status is no reply, so a default-made Reply is a silent line; Silence() relies on
  // this.
  int status = COMMS_NO_REPLY;
  double value = 0.0;
  // The counters stand for bytes or replies that arrived but were not taken as the answer. They
  // travel beside the status, so a silent line and a garbled one can share COMMS_NO_REPLY and
  // still differ.
  SetAsideReplies aside;
};
Reply Value(double v) { return {COMMS_OK, v, {}}; }
Reply Silence() { return {}; }
Reply Exception(int code) { return {code, 0.0, {}}; }
// The counters are filled by position: the first stands for a bad CRC, the second for a
// neighbour's reply, the fourth for a reply cut short. Reordering the fields of SetAsideReplies
// would silently change what these three helpers mean.
Reply BadCrc() { return {COMMS_NO_REPLY, 0.0, {1, 0, 0, 0}}; }
Reply CutShort() { return {COMMS_NO_REPLY, 0.0, {0, 0, 0, 1}}; }
Reply Neighbour() { return {COMMS_NO_REPLY, 0.0, {0, 1, 0, 0}}; }
Reply TooFew() { return {COMMS_TOO_FEW_VALUES, 0.0, {}}; }
// Modbus/TCP: a reply of another unit id, function or length than the request's.
Reply Unfit() { return {COMMS_NOT_SENT_OR_BAD_REPLY, 0.0, {}}; }

// Drive type 1 (version register 40620, packed in base 16), model 2, software version 3.7.
constexpr double kDriveId = 1 * 256 + 2;
// Gives 55, which the scan has to unpack as 55 / 16 = 3 and 55 % 16 = 7, so 3.7. The Drive Id is
// 258 in the same way: type 1 in the high byte, model 2 in the low one.
constexpr double kVersion = 3 * 16 + 7;
constexpr int kVersionRegister = 40620;

// The drives of every link: per address, the replies to the Drive Id and to the version read,
// attempt by attempt (the last one repeats). Addresses it does not know are silent.
class Bus {
 public:
  // An empty list makes that register silent, just like an address that was not added. Rows that
  // expect no version read leave the second list empty.
  struct Drive {
    std::vector<Reply> id;
    std::vector<Reply> version;
  };
  void Add(int address, Drive drive) { drives_[address] = std::move(drive); }

  // The channels of several links may answer from one bus at the same time, so the log and the
  // attempt counters are touched only under the mutex.
  int Answer(CCommsRequest& request) {
    std::lock_guard<std::mutex> g(m_);
    // Logged before the lookup, so requests to silent addresses are counted too. The copy holds
    // the request as it was sent, without the value filled in below.
    executed_.push_back(request);
    const auto it = drives_.find(request.driveAddress);
    if (it == drives_.end()) return COMMS_NO_REPLY;
    // Every register other than the Drive Id one is answered from the version list. The first test
    // checks separately that the scan reads no third register.
    const bool id = request.reg == CCommsClient::kDriveIdRegister;
    const std::vector<Reply>& replies = id ? it->second.id : it->second.version;
    if (replies.empty()) return COMMS_NO_REPLY;
    // A new key starts at 0. The count belongs to the address and register, not to the link, so a
    // second link setting goes on where the first one stopped.
    int& n = attempts_[{request.driveAddress, request.reg}];
    // With the replies {BadCrc(), Value(v)} attempts 0, 1 and 2 pick the indexes 0, 1 and 1. The
    // check for an empty list above keeps size() - 1 from wrapping round.
    const Reply& r = replies[std::min<size_t>(static_cast<size_t>(n++), replies.size() - 1)];
    request.value = r.value;
    request.setAside = r.aside;
    return r.status;
  }
  std::vector<CCommsRequest> Executed() {
    std::lock_guard<std::mutex> g(m_);
    return executed_;
  }

  // A channel source whose channels all answer from this bus; `made` counts them.
  CDriveScan::ChannelSource Source(std::vector<int>* kinds = nullptr) {
    // The bus and the kinds vector are captured by pointer, so they have to live as long as a
    // channel made here can still be asked. Each channel made adds one entry to kinds, so its size
    // is the number of connections opened.
    return [this, kinds](const CCommsSettings& settings, LinkWait) {
      if (kinds) kinds->push_back(settings.kind);
      auto channel = std::make_unique<ScriptedChannel>();
      channel->SetBehaviour([this](CCommsRequest& r, int) { return Answer(r); });
      return std::unique_ptr<CCommsChannel>(std::move(channel));
    };
  }

 private:
  std::mutex m_;
  std::map<int, Drive> drives_;
  std::map<std::pair<int, int>, int> attempts_;
  std::vector<CCommsRequest> executed_;
};

// Steps the scan to its end (bounded).
bool RunToEnd(CDriveScan& scan) {
  // Step() returns false once the scan is over, and the predicate turns that into true.
  // WaitForWork keeps the loop from spinning between steps. The result is false when the bound
  // runs out first, which is why callers assert on it.
  return test::Eventually([&] {
    if (!scan.Step()) return true;
    scan.WaitForWork(20);
    return false;
  });
}

ScanLink Serial(int baud = 19200, ESerialParity parity = PARITY_NONE) {
  ScanLink link;
  link.kind = COMMS_KIND_SERIAL;
  link.serialDevice = "/dev/ttyFAKE";
  link.baudRate = baud;
  link.parity = parity;
  return link;
}

ScanLink Net(int kind, const std::string& host, uint16_t port) {
  ScanLink link;
  // The tuples hold references and are assigned element by element, so link.host receives its own
  // copy of the string.
  std::tie(link.kind, link.host, link.port) = std::tie(kind, host, port);
  return link;
}

struct AnswerCase {
  const char* name;
  int kind;
  Bus::Drive drive;
  std::optional<EScanAnswer> answer;  // none: no hit
  // For a refusal this is the exception code, for an unclean answer the status of the failed read.
  // An identified drive has 0 here even when its version read was refused.
  int code = 0;
  std::string detail;
  // May be false for an identified drive: the Drive Id alone is enough to name it, and a silent or
  // refused version read does not take that away.
  bool versionRead = false;
  // Shows which answers are asked for again: silence or an exception costs one request, a garbled
  // reply two. "bad CRC, then clean" makes 3: two reads of the Drive Id and one of the version.
  int requests = 0;  // requests sent to the address in all
};

TEST(DriveScan, EachKindOfAnswerAtAnAddressBecomesItsHit) {
  const int serial = COMMS_KIND_SERIAL;
  const int tcp = COMMS_KIND_MODBUS_TCP;
  // The same exception can mean different things by link kind: 10 and 11 over Modbus/TCP come from
  // a gateway that reaches no unit, so there is no hit, while 11 on a serial line is a refusal by
  // the drive itself. A version read garbled twice turns the whole hit into an unclean one,
  // although the Drive Id was read.
  const AnswerCase cases[] = {
      {"identified", serial, {{Value(kDriveId)}, {Value(kVersion)}}, EScanAnswer::IDENTIFIED, 0, "", true, 2},
      {"silent", serial, {{Silence()}, {}}, std::nullopt, 0, "", false, 1},
      {"a neighbour's late reply is no answer", serial, {{Neighbour()}, {}}, std::nullopt, 0, "", false, 1},
      {"exception", serial, {{Exception(2)}, {}}, EScanAnswer::REFUSED, 2, "", false, 1},
      {"bad CRC twice",
       serial,
       {{BadCrc()}, {}},
       EScanAnswer::NOT_CLEAN,
       COMMS_NO_REPLY,
       "2 replies with a bad CRC",
       false,
       2},
      {"bad CRC, then clean",
       serial,
       {{BadCrc(), Value(kDriveId)}, {Value(kVersion)}},
       EScanAnswer::IDENTIFIED,
       0,
       "",
       true,
       3},
      {"cut short twice",
       serial,
       {{CutShort()}, {}},
       EScanAnswer::NOT_CLEAN,
       COMMS_NO_REPLY,
       "2 replies cut short",
       false,
       2},
      {"wrong count twice",
       serial,
       {{TooFew()}, {}},
       EScanAnswer::NOT_CLEAN,
       COMMS_TOO_FEW_VALUES,
       "a reply with fewer registers than asked for",
       false,
       2},
      {"version silent", serial, {{Value(kDriveId)}, {Silence()}}, EScanAnswer::IDENTIFIED, 0, "", false, 2},
      {"version refused", serial, {{Value(kDriveId)}, {Exception(2)}}, EScanAnswer::IDENTIFIED, 0, "", false, 2},
      {"version garbled twice",
       serial,
       {{Value(kDriveId)}, {BadCrc()}},
       EScanAnswer::NOT_CLEAN,
       COMMS_NO_REPLY,
       "2 replies with a bad CRC",
       false,
       3},
      {"gateway: no such unit (11)", tcp, {{Exception(11)}, {}}, std::nullopt, 0, "", false, 1},
      {"gateway: no path (10)", tcp, {{Exception(10)}, {}}, std::nullopt, 0, "", false, 1},
      {"serial exception 11 is a drive's refusal",
       serial,
       {{Exception(11)}, {}},
       EScanAnswer::REFUSED,
       11,
       "",
       false,
       1},
      {"Modbus/TCP exception 2", tcp, {{Exception(2)}, {}}, EScanAnswer::REFUSED, 2, "", false, 1},
      {"Modbus/TCP reply that does not fit twice",
       tcp,
       {{Unfit()}, {}},
       EScanAnswer::NOT_CLEAN,
       COMMS_NOT_SENT_OR_BAD_REPLY,
       "a reply that does not fit the request (another unit id, function or length)",
       false,
       2},
      {"Modbus/TCP reply that does not fit, then clean",
       tcp,
       {{Unfit(), Value(kDriveId)}, {Value(kVersion)}},
       EScanAnswer::IDENTIFIED,
       0,
       "",
       true,
       3},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bus bus;
    // The drive sits between two silent addresses, so a Done() of 3 also shows that the scan goes
    // on after whatever address 7 answered.
    bus.Add(7, c.drive);
    ScanPlan plan;
    plan.links = {c.kind == serial ? Serial() : Net(c.kind, "127.0.0.1", 1502)};
    plan.addresses = {6, 7, 8};
    // Declared after the bus and therefore destroyed before it, so the channels the scan owns do
    // not outlive the bus they answer from.
    CDriveScan scan(plan, bus.Source());
    ASSERT_TRUE(RunToEnd(scan));
    EXPECT_EQ(scan.Done(), 3);
    EXPECT_EQ(scan.Total(), 3);
    const std::vector<CCommsRequest> executed = bus.Executed();
    int toSeven = 0;
    for (const CCommsRequest& r : executed) {
      EXPECT_TRUE(r.isRead);  // a scan never writes
      // The channel is told not to repeat a request by itself. The second attempts counted below
      // are separate requests made by the scan.
      EXPECT_EQ(r.retries, 0);
      EXPECT_TRUE(r.reg == CCommsClient::kDriveIdRegister || r.reg == kVersionRegister) << r.reg;
      toSeven += r.driveAddress == 7;
    }
    EXPECT_EQ(toSeven, c.requests);
    // No expected answer means no hit at all, so there is nothing to index below.
    if (!c.answer) {
      EXPECT_TRUE(scan.Hits().empty());
      continue;
    }
    ASSERT_EQ(scan.Hits().size(), 1u);
    const ScanHit& hit = scan.Hits()[0];
    EXPECT_EQ(hit.address, 7);
    EXPECT_EQ(hit.link, plan.links[0]);
    EXPECT_EQ(hit.answer, *c.answer);
    EXPECT_EQ(hit.code, c.code);
    EXPECT_EQ(hit.detail, c.detail);
    EXPECT_EQ(hit.versionRead, c.versionRead);
    if (hit.answer == EScanAnswer::IDENTIFIED) {
      EXPECT_EQ(hit.identity.driveTypeCode, 1);
      EXPECT_EQ(hit.identity.modelCode, 2);
      EXPECT_DOUBLE_EQ(hit.identity.softwareVersion, c.versionRead ? 3.7 : 0.0);
    }
  }
}

TEST(DriveScan, SerialSettingsAreTriedOneAfterAnotherAndHitsNameTheirSetting) {
  Bus bus;
  bus.Add(3, {{Value(kDriveId)}, {Value(kVersion)}});
  ScanPlan plan;
  plan.links = {Serial(9600, PARITY_EVEN), Serial(19200, PARITY_NONE)};
  plan.addresses = {1, 2, 3, 4};
  // The source needs to ask the scan for its progress, but the scan does not exist until the
  // source has been passed in. The pointer is set right after construction, so this test relies on
  // no channel being made before the first Step().
  CDriveScan* running = nullptr;
  std::vector<int> doneAtCreation;
  CDriveScan scan(plan, [&](const CCommsSettings& settings, LinkWait wait) {
    doneAtCreation.push_back(running->Done());
    return bus.Source()(settings, std::move(wait));
  });
  running = &scan;
  ASSERT_TRUE(RunToEnd(scan));
  // The second line setting starts only once every address of the first is finished.
  EXPECT_EQ(doneAtCreation, (std::vector<int>{0, 4}));
  ASSERT_EQ(scan.Hits().size(), 2u);
  EXPECT_EQ(scan.Hits()[0].link, plan.links[0]);
  EXPECT_EQ(scan.Hits()[1].link, plan.links[1]);
  // Choice() turns a hit into connection settings and puts the address into the field of the hit's
  // link kind: serialDriveAddress here, tcpDriveAddress for a Modbus/TCP hit.
  const DriveConnectionChoice choice = scan.Hits()[1].Choice();
  EXPECT_EQ(choice.kind, COMMS_KIND_SERIAL);
  EXPECT_EQ(choice.serialDevice, "/dev/ttyFAKE");
  EXPECT_EQ(choice.baudRate, 19200);
  EXPECT_EQ(choice.parity, PARITY_NONE);
  EXPECT_EQ(choice.serialDriveAddress, 3);
}

TEST(DriveScan, NetworkLinksRunInParallelUpToTheLimit) {
  ScanPlan plan;
  for (uint16_t port = 1; port <= 7; ++port) plan.links.push_back(Net(COMMS_KIND_MODBUS_TCP, "127.0.0.1", port));
  plan.addresses = {1};
  plan.parallel = 3;
  // These pointers do not own the channels. The scan does, and a pointer is good only until the
  // scan closes that channel.
  std::vector<ScriptedChannel*> made;
  CDriveScan scan(plan, [&](const CCommsSettings&, LinkWait) {
    auto channel = std::make_unique<ScriptedChannel>(true, 0);  // holds every request until allowed
    made.push_back(channel.get());
    return std::unique_ptr<CCommsChannel>(std::move(channel));
  });
  // Five steps would be enough to open more than three links if the limit were not kept. All
  // probes are held, so none can finish and make room.
  for (int i = 0; i < 5; ++i) scan.Step();
  EXPECT_EQ(made.size(), 3u);
  ASSERT_TRUE(made[0]->WaitStarted(1));
  made[0]->Allow(1);
  // One finished endpoint makes room for exactly one more.
  ASSERT_TRUE(test::Eventually([&] {
    scan.Step();
    return made.size() == 4;
  }));
  // Nothing else has been let through, so further steps must not open a fifth channel.
  for (int i = 0; i < 5; ++i) scan.Step();
  EXPECT_EQ(made.size(), 4u);
  // Each endpoint's probe is let through once, while its channel lives: the scan closes the
  // channel of a finished endpoint.
  size_t allowed = 1;
  // The index starts at 1 because the first channel was let through above, and it is kept between
  // calls of the predicate. Each channel thus gets one Allow, on the call after the step that made
  // it, and older pointers are not touched again.
  ASSERT_TRUE(test::Eventually([&] {
    for (; allowed < made.size(); ++allowed) made[allowed]->Allow(1);
    return !scan.Step();
  }));
  EXPECT_EQ(made.size(), 7u);
  EXPECT_EQ(scan.Done(), 7);
}

TEST(DriveScan, UnitsOfOneEndpointShareItsConnection) {
  Bus bus;
  bus.Add(2, {{Value(kDriveId)}, {Value(kVersion)}});
  bus.Add(5, {{Value(kDriveId)}, {Value(kVersion)}});
  ScanPlan plan;
  plan.links = {Net(COMMS_KIND_MODBUS_TCP, "127.0.0.1", 1502)};
  plan.addresses = {1, 2, 3, 4, 5};
  std::vector<int> kinds;
  CDriveScan scan(plan, bus.Source(&kinds));
  ASSERT_TRUE(RunToEnd(scan));
  // One entry for five units: a new connection per unit would have added five.
  EXPECT_EQ(kinds, (std::vector<int>{COMMS_KIND_MODBUS_TCP}));
  ASSERT_EQ(scan.Hits().size(), 2u);
  EXPECT_EQ(scan.Hits()[0].address, 2);
  EXPECT_EQ(scan.Hits()[1].address, 5);
  const DriveConnectionChoice choice = scan.Hits()[1].Choice();
  EXPECT_EQ(choice.kind, COMMS_KIND_MODBUS_TCP);
  EXPECT_EQ(choice.tcpAddress, "127.0.0.1");
  EXPECT_EQ(choice.tcpPort, 1502);
  EXPECT_EQ(choice.tcpDriveAddress, 5);
}

TEST(DriveScan, MeshlaneProbesEachEndpointOnceWithoutAnAddress) {
  Bus bus;
  // Meshlane requests carry the drive address 0, so the drive has to be added under 0 to be found.
  bus.Add(0, {{Value(kDriveId)}, {Value(kVersion)}});
  ScanPlan plan;
  plan.links = {Net(COMMS_KIND_MESHLANE, "127.0.0.1", 40001), Net(COMMS_KIND_MESHLANE, "127.0.0.1", 40002)};
  plan.addresses = {1, 2, 3};  // unused by Meshlane
  CDriveScan scan(plan, bus.Source());
  // One probe per endpoint. If the three addresses counted, the total would be 2 * 3 = 6.
  EXPECT_EQ(scan.Total(), 2);
  ASSERT_TRUE(RunToEnd(scan));
  // The two endpoints are probed at once: they are found in either order.
  std::vector<ScanHit> hits = scan.Hits();
  SortInPlanOrder(plan, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].address, 0);
  EXPECT_EQ(hits[0].link.port, 40001);
  EXPECT_EQ(hits[1].link.port, 40002);
  EXPECT_EQ(hits[1].Choice().meshlanePort, 40002);
  EXPECT_EQ(hits[1].Choice().meshlaneAddress, "127.0.0.1");
}

struct OpenCase {
  const char* name;
  // The errno value that FakeChannel keeps as the reason when its OpenLink() returns false. With 0
  // the link does not open either, but there is no system error to report.
  int linkError;
  bool failure;  // a ScanLinkFailure, not just nobody there
};

TEST(DriveScan, AnEndpointThatDoesNotOpenIsNobodyUnlessTheSystemRefusedTheLink) {
  const OpenCase cases[] = {
      {"refused", ECONNREFUSED, false}, {"no route", EHOSTUNREACH, false}, {"timed out", ETIMEDOUT, false},
      {"silent check", 0, false},       {"not permitted", EACCES, true},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScanPlan plan;
    plan.links = {Net(COMMS_KIND_MODBUS_TCP, "127.0.0.1", 1502)};
    plan.addresses = {1, 2, 3};
    CDriveScan scan(plan, [&](const CCommsSettings& settings, LinkWait) {
      return std::unique_ptr<CCommsChannel>(std::make_unique<testing::FakeChannel>(settings, false, c.linkError));
    });
    ASSERT_TRUE(RunToEnd(scan));
    EXPECT_TRUE(scan.Hits().empty());
    EXPECT_EQ(scan.Done(), 3);  // every unit of the endpoint is finished at once
    // An assertion, not an expectation, so that the element read below is known to exist.
    ASSERT_EQ(scan.LinkFailures().size(), c.failure ? 1u : 0u);
    if (c.failure) {
      EXPECT_EQ(scan.LinkFailures()[0].error, EACCES);
      EXPECT_NE(scan.LinkFailures()[0].text.find("127.0.0.1:1502"), std::string::npos) << scan.LinkFailures()[0].text;
    }
  }
}

TEST(DriveScan, ASerialDeviceThatStopsOpeningEndsItsLinkWithAFailure) {
  Bus bus;
  ScanPlan plan;
  plan.links = {Serial(9600), Serial(19200)};
  plan.addresses = {1, 2, 3, 4};
  std::vector<int> kinds;
  CDriveScan scan(plan, [&](const CCommsSettings& settings, LinkWait) {
    kinds.push_back(settings.kind);
    auto channel = std::make_unique<ScriptedChannel>();
    channel->SetBehaviour([&bus](CCommsRequest& r, int) {
      // Called to log the request; its result is dropped, and the channel reports that nothing
      // could be sent.
      bus.Answer(r);
      return COMMS_SERIAL_NOT_SENT;
    });
    return std::unique_ptr<CCommsChannel>(std::move(channel));
  });
  ASSERT_TRUE(RunToEnd(scan));
  ASSERT_EQ(scan.LinkFailures().size(), 2u);
  EXPECT_EQ(scan.LinkFailures()[0].link, plan.links[0]);
  EXPECT_EQ(scan.LinkFailures()[0].status, COMMS_SERIAL_NOT_SENT);
  EXPECT_NE(scan.LinkFailures()[0].text.find("/dev/ttyFAKE"), std::string::npos) << scan.LinkFailures()[0].text;
  // One failed request per setting: the addresses after it are not tried.
  EXPECT_LE(bus.Executed().size(), 2u * 4u);
  // Done() also counts the addresses given up with their link, 2 settings * 4 addresses = 8, while
  // Probed() counts those that were really asked.
  EXPECT_EQ(scan.Done(), 8);
  EXPECT_EQ(scan.Probed(), 2);  // the request that showed the failure, on each setting
  EXPECT_TRUE(scan.Hits().empty());
}

TEST(DriveScan, CancelStopsTheProbesLeft) {
  ScanPlan plan;
  plan.links = {Serial()};
  plan.addresses = {1, 2, 3, 4, 5, 6};
  ScriptedChannel* channel = nullptr;
  CDriveScan scan(plan, [&](const CCommsSettings&, LinkWait) {
    auto c = std::make_unique<ScriptedChannel>(true, 2);  // two requests, then held
    c->SetBehaviour([](CCommsRequest&, int) { return COMMS_NO_REPLY; });
    channel = c.get();
    return std::unique_ptr<CCommsChannel>(std::move(c));
  });
  // The third request is held by the channel, so Done() stops at 2 and the cancel below meets the
  // scan at a known point, with four addresses unfinished.
  ASSERT_TRUE(test::Eventually([&] {
    scan.Step();
    return scan.Done() == 2;
  }));
  scan.Cancel();
  // After Cancel() the next step already reports the end, without waiting for the held request.
  // Total() stays at the planned 6, so a cancelled scan shows as 2 of 6.
  EXPECT_FALSE(scan.Step());
  EXPECT_EQ(scan.Done(), 2);
  EXPECT_EQ(scan.Total(), 6);
}

TEST(DriveScan, HitListenerHearsEachHitAsItIsFound) {
  Bus bus;
  bus.Add(1, {{Exception(4)}, {}});
  bus.Add(2, {{Value(kDriveId)}, {Value(kVersion)}});
  ScanPlan plan;
  plan.links = {Serial()};
  plan.addresses = {1, 2};
  CDriveScan scan(plan, bus.Source());
  std::vector<int> heard;
  // Set before the first step, so no hit can be missed. A refusal is heard like an identified
  // drive: address 1 answers with an exception.
  scan.SetHitListener([&](const ScanHit& hit) { heard.push_back(hit.address); });
  ASSERT_TRUE(RunToEnd(scan));
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

TEST(DriveScan, HitsFoundInAnyOrderAreListedInThePlansOrder) {
  ScanPlan plan;
  for (uint16_t port : {1502, 1503}) {
    ScanLink link;
    link.kind = COMMS_KIND_MODBUS_TCP;
    link.host = "127.0.0.1";
    link.port = port;
    plan.links.push_back(link);
  }
  // Not in ascending order, so sorting by position and sorting by number give different results: 7
  // comes before 3 on port 1502 and before 5 on port 1503.
  plan.addresses = {7, 3, 5};
  const auto hit = [&plan](size_t link, int address) {
    ScanHit h;
    h.link = plan.links[link];
    h.address = address;
    return h;
  };
  // As parallel links answer: the second endpoint first, its units out of order.
  std::vector<ScanHit> hits{hit(1, 5), hit(0, 3), hit(1, 7), hit(0, 7)};
  SortInPlanOrder(plan, hits);
  std::vector<std::pair<uint16_t, int>> order;
  for (const ScanHit& h : hits) order.emplace_back(h.link.port, h.address);
  EXPECT_EQ(order, (std::vector<std::pair<uint16_t, int>>{{1502, 7}, {1502, 3}, {1503, 7}, {1503, 5}}));
}

TEST(DriveScanTimeout, SerialDefaultFitsAWholeLineScanAndNetworkIsShort) {
  // A probe's wait runs from sending its request. At 19200 baud it is at most 20 ms; at 9600
  // baud 247 of them take under 10 s.
  EXPECT_LE(DefaultScanTimeoutMs(Serial(19200)), 20);
  const int at9600 = DefaultScanTimeoutMs(Serial(9600));
  // Allows at most 36 ms per probe: 247 * 36 = 8892, while 247 * 37 = 9139 is too much. About a
  // second of the 10 s is left for everything besides waiting.
  EXPECT_LT(247 * at9600, 9000);
  // Slower lines wait longer: the reply takes longer on the wire.
  EXPECT_GT(at9600, DefaultScanTimeoutMs(Serial(115200)));
  EXPECT_GT(DefaultScanTimeoutMs(Serial(115200)), 0);
  const int tcp = DefaultScanTimeoutMs(Net(COMMS_KIND_MODBUS_TCP, "127.0.0.1", 502));
  EXPECT_GE(tcp, 100);
  EXPECT_LE(tcp, 1000);
  // A time-out given in the plan replaces the default.
  ScanPlan plan;
  // 55 lies above the 36 ms that the default may reach at 9600 baud, so the check below also shows
  // that the plan's value is not cut down to the default.
  plan.timeoutMs = 55;
  CDriveScan scan(plan, Bus().Source());
  EXPECT_EQ(scan.TimeoutFor(Serial(9600)), 55);
}

// ---- parsing ----------------------------------------------------------------------------------

struct RangeCase {
  const char* text;
  std::vector<int> numbers;  // empty: refused
};

TEST(DriveScanParse, AddressRanges) {
  // One bad part refuses the whole text, as "1,,2" shows, and a range must not run backwards. In
  // "4,4,3-5" the second 4 and the 4 inside the range are skipped, which leaves 4, 3, 5.
  const RangeCase cases[] = {
      {"1-247", {}},  // filled below
      {"5", {5}},
      {"1,5,10-12", {1, 5, 10, 11, 12}},
      {"3-3", {3}},
      {"10-12, 2", {10, 11, 12, 2}},
      {"4,4,3-5", {4, 3, 5}},  // each once, in the order first given
      {"0", {}},
      {"248", {}},
      {"300", {}},
      {"5-2", {}},
      {"1,,2", {}},
      {"", {}},
      {"a-3", {}},
      {"-3", {}},
      {"1-", {}},
      {"2.5", {}},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The 99 is a marker: success must replace it rather than add to it, and failure must leave it
    // alone.
    std::vector<int> out = {99};
    std::string error;
    // The row "1-247" has an empty list, which elsewhere means refused. This flag makes it an
    // expected success, checked by its size and both ends instead of 247 written numbers.
    const bool whole = std::string(c.text) == "1-247";
    const bool ok = ParseAddressRange(c.text, 1, 247, out, error);
    EXPECT_EQ(ok, whole || !c.numbers.empty());
    if (whole) {
      ASSERT_EQ(out.size(), 247u);
      EXPECT_EQ(out.front(), 1);
      EXPECT_EQ(out.back(), 247);
    } else if (ok) {
      EXPECT_EQ(out, c.numbers);
    } else {
      EXPECT_FALSE(error.empty());
      EXPECT_EQ(out, std::vector<int>{99});  // untouched on failure
    }
  }
  std::string error;
  std::vector<int> out;
  EXPECT_FALSE(ParseAddressRange("300", 1, 247, out, error));
  // The message has to name the range allowed, so that the user can see why 300 was refused.
  EXPECT_NE(error.find("1-247"), std::string::npos) << error;
}

TEST(DriveScanParse, BaudAndParityLists) {
  std::vector<int> bauds;
  std::string error;
  EXPECT_TRUE(ParseBaudList("9600,19200,38400,57600,115200", bauds, error));
  EXPECT_EQ(bauds, (std::vector<int>{9600, 19200, 38400, 57600, 115200}));
  // An entry must be a whole positive number: a trailing comma leaves an empty entry, and "9600x"
  // fails although it starts with digits.
  for (const char* bad : {"", "9600,", "fast", "-9600", "0", "9600x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseBaudList(bad, bauds, error));
  }
  std::vector<ESerialParity> parities;
  // Upper and lower case are both accepted, and the result keeps the order of the text.
  EXPECT_TRUE(ParseParityList("none,EVEN,odd", parities, error));
  EXPECT_EQ(parities, (std::vector<ESerialParity>{PARITY_NONE, PARITY_EVEN, PARITY_ODD}));
  EXPECT_FALSE(ParseParityList("none,mark", parities, error));
  EXPECT_NE(error.find("mark"), std::string::npos);
  EXPECT_FALSE(ParseParityList("", parities, error));
}

struct HostCase {
  const char* text;
  std::vector<std::pair<std::string, uint16_t>> endpoints;  // empty: refused
};

TEST(DriveScanParse, HostsRangesAndNetworks) {
  using E = std::vector<std::pair<std::string, uint16_t>>;
  // A text without a port gets the default 502 passed to the parser. A /31 holds just two
  // addresses and a /32 one, so nothing is left out there as it is for a /30. The square brackets
  // keep the colons of an IPv6 address apart from the one before the port.
  const HostCase cases[] = {
      {"127.0.0.1", E{{"127.0.0.1", 502}}},
      {"127.0.0.1:1502", E{{"127.0.0.1", 1502}}},
      {"127.0.0.3-5", E{{"127.0.0.3", 502}, {"127.0.0.4", 502}, {"127.0.0.5", 502}}},
      {"127.0.0.254-255:7", E{{"127.0.0.254", 7}, {"127.0.0.255", 7}}},
      {"10.1.2.77/30", E{{"10.1.2.77", 502}, {"10.1.2.78", 502}}},  // network .76 and broadcast .79 left out
      {"10.1.2.8/31", E{{"10.1.2.8", 502}, {"10.1.2.9", 502}}},
      {"10.1.2.8/32:9", E{{"10.1.2.8", 9}}},
      {"127.0.0.1:40001-40003", E{{"127.0.0.1", 40001}, {"127.0.0.1", 40002}, {"127.0.0.1", 40003}}},
      {"[::1]:1502", E{{"::1", 1502}}},
      {"127.0.0.5-3", {}},
      {"127.0.0.1-256", {}},
      {"127.0.0.1/33", {}},
      {"10.0.0.0/8", {}},  // too many hosts
      {"127.0.0.1:0", {}},
      {"127.0.0.1:70000", {}},
      {"127.0.0.1:9-7", {}},
      {"127.0.0.1:", {}},
      {"", {}},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::pair<std::string, uint16_t>> out;
    std::string error;
    const bool ok = ParseScanHosts(c.text, 502, out, error);
    EXPECT_EQ(ok, !c.endpoints.empty()) << error;
    if (ok) {
      EXPECT_EQ(out, c.endpoints);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
  std::vector<std::pair<std::string, uint16_t>> out;
  std::string error;
  // A /24 spans 256 addresses; without the network address .0 and the broadcast address .255 there
  // are 254, from .1 to .254.
  ASSERT_TRUE(ParseScanHosts("192.168.1.0/24", 502, out, error));
  ASSERT_EQ(out.size(), 254u);
  EXPECT_EQ(out.front().first, "192.168.1.1");
  EXPECT_EQ(out.back().first, "192.168.1.254");
}

}  // namespace
}  // namespace korvane
