/*
 * Tests the connection dialog twice over: alone, with settings in memory and a stubbed device
 * check, and through a drive session against a simulated drive process. In the first group the
 * settings are filled before the dialog is made, and accept() is then called directly to see what
 * is refused, chosen and stored. In the second group the simulator starts first, the settings
 * point one page at its link, and a modal answerer closes the dialogs while the session connects
 * and then identifies the drive. Whatever the settings hold when the dialog opens decides which
 * page and which values are used.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "CDriveConnectionDlg.h"
#include "CDriveSession.h"
#include "CQtDrivePrompts.h"
#include "ChannelHolder.h"
#include "DrivePrompts.h"
#include "MessageIds.h"
#include "Paths.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "ShellFixture.h"
#include "SimProcess.h"

namespace korvane {
namespace {

using testing::ModalAnswerer;

// Section of the settings that holds every key these tests write or look up.
constexpr const char* kS = "COMMS_SETTINGS";

// Fixed offers instead of the machine's own ports, so counts and texts are the same everywhere.
const std::vector<SerialPortOffer> kPorts = {{1, "/dev/ttyS0", ""}, {5, "/dev/ttyUSB0", "FT232R USB UART"}};

// Finds a child widget by type and object name, so the tests rely on the names the dialog gives
// its widgets. A miss is recorded as a failure and null is returned, because ASSERT cannot be used
// in a function that returns a value.
template <typename T>
T* Field(QDialog& d, const char* name) {
  T* w = d.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// The dialog without any drive. The handlers set in Make() point back into this fixture, whose
// members outlive the dialog because each test holds it as a local.
class ConnectionDialog : public ::testing::Test {
 protected:
  // A dialog whose refusals are recorded instead of shown and whose devices all open.
  std::unique_ptr<CDriveConnectionDlg> Make() {
    auto d = std::make_unique<CDriveConnectionDlg>(settings_, nullptr, kPorts);
    d->SetRefusalHandler([this](const QString& text) { refusals_.push_back(text.toStdString()); });
    // The returned text is the verdict: empty means the device opens. It is read at the time of
    // the call, so a test can set deviceProblem_ before or after Make().
    d->SetDeviceCheck([this](const std::string& path) {
      checkedDevices_.push_back(path);
      return deviceProblem_;
    });
    return d;
  }
  CMemorySettings settings_;
  std::vector<std::string> refusals_;
  std::vector<std::string> checkedDevices_;
  std::string deviceProblem_;
};

// LastProtocol is the index of the page, 2 being Meshlane, and the history entry with suffix _0
// fills its fields.
TEST_F(ConnectionDialog, OpensOnTheLastPageWithItsStoredFields) {
  settings_.SetInt(kS, "LastProtocol", 2);
  settings_.SetString(kS, "MLUDP_IP_ADDR_0", "10.0.0.7");
  settings_.SetInt(kS, "MLUDP_IP_PORT_0", 48000);
  auto d = Make();
  EXPECT_EQ(Field<QComboBox>(*d, "ConnectionType")->currentIndex(), 2);
  EXPECT_EQ(Field<QComboBox>(*d, "MeshlaneAddress")->currentText(), "10.0.0.7");
  EXPECT_EQ(Field<QLineEdit>(*d, "MeshlanePort")->text(), "48000");
  // The serial page lists the ports the system has, with their devices.
  QComboBox* port = Field<QComboBox>(*d, "Port");
  ASSERT_EQ(port->count(), 2);
  // The item's data is the port in its stored form, so the offer numbered 5 becomes "Com5"; the
  // text is only for the user.
  EXPECT_EQ(port->itemData(1).toString(), "Com5");
  EXPECT_TRUE(port->itemText(1).contains("/dev/ttyUSB0"));
  EXPECT_TRUE(port->itemText(1).contains("FT232R"));
}

TEST_F(ConnectionDialog, HistoryEntryShowsItsPortAndANewAddressTheDefault) {
  settings_.SetInt(kS, "LastProtocol", 1);
  settings_.SetString(kS, "MBTCP_IP_ADDR_0", "A");
  settings_.SetInt(kS, "MBTCP_IP_PORT_0", 1502);
  settings_.SetString(kS, "MBTCP_IP_ADDR_1", "B");
  settings_.SetInt(kS, "MBTCP_IP_PORT_1", 2502);
  auto d = Make();
  QComboBox* address = Field<QComboBox>(*d, "TcpAddress");
  QLineEdit* port = Field<QLineEdit>(*d, "TcpPort");
  EXPECT_EQ(port->text(), "1502");
  address->setCurrentIndex(1);
  // Qt emits activated only when the user chooses an entry, not on setCurrentIndex(), so the test
  // sends it itself.
  emit address->activated(1);
  EXPECT_EQ(port->text(), "2502");
  address->setEditText("drive-9.plant.local");
  // A typed address that is not in the history must not keep the 2502 of the entry shown before;
  // it gets 502, the standard Modbus/TCP port.
  EXPECT_EQ(port->text(), "502");
  d->accept();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->Choice().tcpAddress, "drive-9.plant.local");
  // The accepted address goes to the front and the others move down one: A, B becomes
  // drive-9.plant.local, A, B.
  EXPECT_EQ(settings_.GetString(kS, "MBTCP_IP_ADDR_0", ""), "drive-9.plant.local");
  EXPECT_EQ(settings_.GetString(kS, "MBTCP_IP_ADDR_1", ""), "A");
  EXPECT_EQ(settings_.GetString(kS, "MBTCP_IP_ADDR_2", ""), "B");
}

TEST_F(ConnectionDialog, RefusedValuesKeepTheDialogOpenAndStoreNothing) {
  auto d = Make();
  d->show();
  QLineEdit* address = Field<QLineEdit>(*d, "SerialDriveAddress");
  // Just outside the accepted range of 1 to 247.
  address->setText("250");
  d->accept();
  EXPECT_FALSE(d->result() == QDialog::Accepted);
  EXPECT_TRUE(d->isVisible());
  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_NE(refusals_[0].find("1 to 247"), std::string::npos);
  EXPECT_FALSE(settings_.Has(kS, "LastProtocol"));
  // Fixed, it goes through and the device was checked first.
  address->setText("12");
  d->accept();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->Choice().serialDriveAddress, 12);
  // One check after two attempts: the address 250 was refused before the device was tried.
  EXPECT_EQ(checkedDevices_.size(), 1u);
}

TEST_F(ConnectionDialog, APortThatCannotBeOpenedIsSaidSo) {
  deviceProblem_ = "/dev/ttyS0: permission denied. Members of the group dialout may open it.";
  auto d = Make();
  d->accept();
  EXPECT_FALSE(d->result() == QDialog::Accepted);
  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_EQ(refusals_[0], deviceProblem_);
  // "demo" needs no port.
  Field<QLineEdit>(*d, "SerialDriveAddress")->setText("demo");
  // deviceProblem_ is still set, so being accepted here shows that the port's state does not count
  // for the demo.
  d->accept();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_TRUE(d->Choice().demo);
}

TEST_F(ConnectionDialog, TabGoesFromTheTypeListIntoTheShownPage) {
  settings_.SetInt(kS, "LastProtocol", 1);
  settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
  auto d = Make();
  d->show();
  // Keyboard focus only moves in an active window, so the test waits for activation before it
  // sends Tab.
  QApplication::setActiveWindow(d.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  QComboBox* type = Field<QComboBox>(*d, "ConnectionType");
  type->setFocus();
  QTest::keyClick(type, Qt::Key_Tab);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // Into the Modbus/TCP page (the editable address list's line edit or the list itself).
  EXPECT_TRUE(focus == Field<QComboBox>(*d, "TcpAddress") || focus->parent() == Field<QComboBox>(*d, "TcpAddress"))
      << focus->objectName().toStdString();
  // The hidden pages take no part.
  EXPECT_FALSE(Field<QComboBox>(*d, "Port")->isEnabled());
}

// The dialogs against the simulated drive, through the drive session as the program uses it.
class ConnectionToSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // extra_ is read here, so a derived fixture has to fill it before it calls this SetUp().
    ASSERT_TRUE(sim_.StartAllLinks((test::SourceDir() / "EDS" / "zv-vector-sw3.7.kpe").string(), extra_, error))
        << error;
    // Offers the simulator's pseudo terminal as port 3, which the serial page stores as "Com3".
    prompts_.SetPortSource([this] { return std::vector<SerialPortOffer>{{3, ToPty(), "pseudo terminal"}}; });
    session_.SetWaiter(&EventLoopWaiter());
  }
  QString ToPty() { return QString::fromStdString(sim_.PtyPath()); }

  // Connects with the page and values in the settings, then identifies the drive into id. The
  // dialog blocks until it is closed, so it has to run inside the answerer, which accepts it.
  // False means that either step failed; id is meaningful only on true.
  bool ConnectAndCheck(DriveIdentity& id) {
    ModalAnswerer ok(QMessageBox::Ok, true);
    bool connected = false;
    ok.Run([&] { connected = session_.RunConnectionDialog(); });
    if (!connected) return false;
    return session_.CheckDrive(true, 1, &id);
  }

  std::vector<std::string> extra_;
  test::SimProcess sim_;
  CMemorySettings settings_;
  testing::ScriptedMessages messages_;
  CQtDrivePrompts prompts_{settings_};
  CChannelHolder holder_;
  // Declared last and so destroyed first, while the holder, messages and prompts it was given
  // still exist.
  CDriveSession session_{holder_, &messages_, &prompts_};
};

TEST_F(ConnectionToSimulator, EachPageConnectsAndIdentifiesTheDrive) {
  // Leads the stored name Com3 to the simulator's pseudo terminal.
  qputenv("KORVANE_COM3", sim_.PtyPath().c_str());
  struct Page {
    int kind;
    std::function<void()> fill;
  } pages[] = {
      {0,
       [&] {
         settings_.SetString(kS, "MBCP_COMM_PORT", "Com3");
         settings_.SetString(kS, "MBCP_BAUDRATE", "19200");
         settings_.SetString(kS, "MBCP_PARITY", "None");
       }},
      {1,
       [&] {
         settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
         settings_.SetInt(kS, "MBTCP_IP_PORT_0", sim_.TcpPort());
       }},
      {2,
       [&] {
         settings_.SetString(kS, "MLUDP_IP_ADDR_0", "127.0.0.1");
         settings_.SetInt(kS, "MLUDP_IP_PORT_0", sim_.MeshlanePort());
       }},
  };
  for (const Page& page : pages) {
    // Selects the page the dialog opens on, so accepting it without any typing connects over that
    // link.
    settings_.SetInt(kS, "LastProtocol", page.kind);
    page.fill();
    DriveIdentity id;
    ASSERT_TRUE(ConnectAndCheck(id)) << "page " << page.kind << " " << ::testing::PrintToString(messages_.Numbers());
    // One simulator serves all three links, so each page must find the same identity; 3.7 is also
    // the version in the name of the EDS file it was started with.
    EXPECT_EQ(id.driveTypeCode, 4);
    EXPECT_EQ(id.modelCode, 1);
    EXPECT_DOUBLE_EQ(id.softwareVersion, 3.7);
    // Each page starts without a connection, so a success cannot come from the link before it.
    session_.Disconnect();
  }
  // The environment belongs to the whole process and would reach later tests.
  qunsetenv("KORVANE_COM3");
}

TEST_F(ConnectionToSimulator, NoDriveAtThePortIsReported) {
  settings_.SetInt(kS, "LastProtocol", 1);
  settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
  settings_.SetInt(kS, "MBTCP_IP_PORT_0", sim_.TcpPort());
  settings_.SetInt(kS, "MBTCP_DRIVE_ADDR", 33);  // nobody at this address
  DriveIdentity id;
  EXPECT_FALSE(ConnectAndCheck(id));
  // Exactly one message: the failure is not reported a second time.
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_NO_DRIVE_AT_ADDRESS});
}

// A Meshlane drive that never answers takes the link seconds to give up on; the window keeps
// turning its event loop meanwhile. The peer's socket notices the connection check only
// through the event loop, and the timer counts only after that.
TEST_F(ConnectionToSimulator, ASilentMeshlaneDriveDoesNotFreezeTheWindow) {
  // Stands in for the drive: it receives datagrams but nothing is ever sent back.
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  // The port in the zeroed address is 0, so the system picks a free one; getsockname() then reads
  // it back in network byte order, hence the ntohs() below.
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&at), &length), 0);
  bool checkArrived = false;
  QSocketNotifier notifier(silent, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
    checkArrived = true;
    char datagram[512];
    // Empties the socket, since the notifier would fire again for as long as data waits.
    // MSG_DONTWAIT makes recv() return -1 once nothing is left, which ends the loop.
    while (recv(silent, datagram, sizeof datagram, MSG_DONTWAIT) > 0) {
    }
  });
  int ticksAfterCheck = 0;
  QTimer ticker;
  ticker.setInterval(20);
  // Ticks before the check arrived prove nothing, as the event loop turns for the open dialog
  // anyway; only later ones show that it still turns during the wait for an answer.
  QObject::connect(&ticker, &QTimer::timeout, [&] { ticksAfterCheck += checkArrived ? 1 : 0; });
  ticker.start();
  settings_.SetInt(kS, "LastProtocol", 2);
  settings_.SetString(kS, "MLUDP_IP_ADDR_0", "127.0.0.1");
  settings_.SetInt(kS, "MLUDP_IP_PORT_0", ntohs(at.sin_port));
  ModalAnswerer ok(QMessageBox::Ok, true);
  ok.Run([&] { session_.RunConnectionDialog(); });
  EXPECT_TRUE(checkArrived);
  EXPECT_GT(ticksAfterCheck, 0);
  session_.Disconnect();
  close(silent);
}

// The same simulator and session, with every answer held back for 6 seconds.
class SlowSimulator : public ConnectionToSimulator {
 protected:
  void SetUp() override {
    // Longer than the quiet polls, so the Checking Connection dialog comes up.
    extra_ = {"--delay-ms", "6000"};
    // Must come after extra_ is set, because the base starts the simulator with it.
    ConnectionToSimulator::SetUp();
  }
};

TEST_F(SlowSimulator, CancellingTheCheckLeavesNothingConnected) {
  settings_.SetInt(kS, "LastProtocol", 1);
  settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
  settings_.SetInt(kS, "MBTCP_IP_PORT_0", sim_.TcpPort());
  ModalAnswerer ok(QMessageBox::Ok, true);
  bool connected = false;
  ok.Run([&] { connected = session_.RunConnectionDialog(); });
  ASSERT_TRUE(connected);
  ModalAnswerer cancel;  // rejects the Checking Connection dialog
  // Starts as true so that only a CheckDrive() that really returned false passes.
  bool identified = true;
  cancel.Run([&] { identified = session_.CheckDrive(true, 1, nullptr); });
  EXPECT_FALSE(identified);
  ASSERT_EQ(cancel.seen.size(), 1u);
  EXPECT_EQ(cancel.seen[0], "CheckConnectionDlg");
  EXPECT_EQ(session_.GetLastCheckResult(), kCheckCancelled);
  EXPECT_TRUE(messages_.shown.empty());  // a cancel is silent
  // The connection made above is given up with the check, not kept unidentified.
  EXPECT_FALSE(session_.IsConnected());
}

}  // namespace
}  // namespace korvane
