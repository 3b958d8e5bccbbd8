/*
 * Tests the drive connection dialog in two settings: alone, with in-memory settings and recorded
 * refusals, and joined to a drive session that reaches a simulated drive over a serial pty,
 * Modbus/TCP or Meshlane. A test seeds the settings store, lets the dialog read it, fills in or
 * reads widgets found by object name, accepts, and then compares the dialog's choice with what was
 * written back to the store. In the session tests the dialog blocks its caller, so a helper
 * answers it from inside the running event loop. The derived fixtures make the simulator answer
 * late, to test time-outs and cancelling, and must set their extra arguments before the base setup
 * starts the process.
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
#include "CEventLoopWaiter.h"
#include "CQtDrivePrompts.h"
#include "ChannelHolder.h"
#include "DrivePrompts.h"
#include "MessageIds.h"
#include "Paths.h"
#include "Peers.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "ShellFixture.h"
#include "SimProcess.h"

namespace korvane {
namespace {

using testing::ModalAnswerer;

// Settings section shared by all links. The keys in it carry a prefix per link: MBCP_ for serial,
// MBTCP_ for Modbus/TCP and MLUDP_ for Meshlane. LastProtocol has no prefix, because it selects
// among them.
constexpr const char* kS = "COMMS_SETTINGS";

// The numbers need not be consecutive: the second entry is port 5, so a test can tell a port
// number from a list index.
const std::vector<SerialPortOffer> kPorts = {{1, "/dev/ttyS0", "", ""}, {5, "/dev/ttyUSB0", "FT232R USB UART", ""}};

// The lookup goes by widget type and object name together, so renaming a widget in the dialog
// breaks these tests. EXPECT is used because googletest's ASSERT macros work only in functions
// returning void; a miss is reported with the name and null is returned.
template <typename T>
T* Field(QDialog& d, const char* name) {
  T* w = d.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// The handlers given to a dialog capture this fixture, so a dialog must not outlive the test body
// that made it. Several dialogs made in one test share the settings and the recorded lists.
class ConnectionDialog : public ::testing::Test {
 protected:
  // A dialog whose refusals are recorded instead of shown and whose devices all open.
  std::unique_ptr<CDriveConnectionDlg> Make() {
    auto d = std::make_unique<CDriveConnectionDlg>(settings_, nullptr, kPorts);
    d->SetRefusalHandler([this](const QString& text) { refusals_.push_back(text.toStdString()); });
    // The text returned here is the reason the device cannot be used, and the dialog passes it on
    // as its refusal. deviceProblem_ is read when the check runs, not when the dialog is made.
    d->SetDeviceCheck([this](const std::string& path) {
      checkedDevices_.push_back(path);
      return deviceProblem_;
    });
    return d;
  }
  // Kept across dialogs of one test, so a second Make() opens on what the first one stored.
  CMemorySettings settings_;
  std::vector<std::string> refusals_;
  // Paths in the order the dialog asked about them; the size shows how often a device was checked
  // at all.
  std::vector<std::string> checkedDevices_;
  std::string deviceProblem_;
};

TEST_F(ConnectionDialog, OpensOnTheLastPageWithItsStoredFields) {
  // The stored number is also the index in the ConnectionType list: 0 serial, 1 Modbus/TCP, 2
  // Meshlane.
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
  // The item data is "Com" plus the port number, not the row: row 1 of kPorts holds port 5, hence
  // "Com5".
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
  // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so the
  // test emits it itself to act as a click on the entry.
  emit address->activated(1);
  EXPECT_EQ(port->text(), "2502");
  address->setEditText("drive-9.plant.local");
  // The typed address is not in the history, so the port of the entry shown before (2502) gives
  // way to the default 502.
  EXPECT_EQ(port->text(), "502");
  d->accept();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->Choice().tcpAddress, "drive-9.plant.local");
  // The accepted address takes slot 0 and pushes the others down: A, B becomes the new address, A,
  // B.
  EXPECT_EQ(settings_.GetString(kS, "MBTCP_IP_ADDR_0", ""), "drive-9.plant.local");
  EXPECT_EQ(settings_.GetString(kS, "MBTCP_IP_ADDR_1", ""), "A");
  EXPECT_EQ(settings_.GetString(kS, "MBTCP_IP_ADDR_2", ""), "B");
}

TEST_F(ConnectionDialog, RefusedValuesKeepTheDialogOpenAndStoreNothing) {
  auto d = Make();
  d->show();
  QLineEdit* address = Field<QLineEdit>(*d, "SerialDriveAddress");
  // Just above the upper limit of 247, so the dialog must refuse it.
  address->setText("250");
  d->accept();
  EXPECT_FALSE(d->result() == QDialog::Accepted);
  EXPECT_TRUE(d->isVisible());
  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_NE(refusals_[0].find("1 to 247"), std::string::npos);
  // LastProtocol is the sign that anything was stored; a refused accept must not leave it behind.
  EXPECT_FALSE(settings_.Has(kS, "LastProtocol"));
  // Fixed, it goes through and the device was checked first.
  address->setText("12");
  d->accept();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->Choice().serialDriveAddress, 12);
  // One check for two accepts: the first stopped at the bad address before it came to the device.
  EXPECT_EQ(checkedDevices_.size(), 1u);
}

TEST_F(ConnectionDialog, APortThatCannotBeOpenedIsSaidSo) {
  // Set before the dialog is accepted and left in place, so the later accept with "demo" succeeds
  // only if the device is not consulted.
  deviceProblem_ = "/dev/ttyS0: permission denied. Members of the group dialout may open it.";
  auto d = Make();
  d->accept();
  EXPECT_FALSE(d->result() == QDialog::Accepted);
  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_EQ(refusals_[0], deviceProblem_);
  // "demo" needs no port.
  Field<QLineEdit>(*d, "SerialDriveAddress")->setText("demo");
  d->accept();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_TRUE(d->Choice().demo);
}

TEST_F(ConnectionDialog, ATypedDevicePathIsUsedAsItIsAndRemembered) {
  settings_.SetString(kS, "MBCP_COMM_PORT", "Com5");
  auto d = Make();
  QComboBox* port = Field<QComboBox>(*d, "Port");
  EXPECT_TRUE(port->isEditable());
  // The stored name "Com5" selects the list entry whose data matches, which gives the test a
  // stored port that the typed path must not overwrite.
  EXPECT_EQ(port->currentData().toString(), "Com5");
  port->setEditText("/dev/pts/9");
  d->accept();
  ASSERT_EQ(d->result(), QDialog::Accepted) << ::testing::PrintToString(refusals_);
  EXPECT_EQ(d->Choice().serialDevice, "/dev/pts/9");
  // A typed path travels in serialDevice. The port number reads 1 here although Com5 was stored,
  // and the stored port stays Com5, so serialPort says nothing about the device while a path is
  // set.
  EXPECT_EQ(d->Choice().serialPort, 1);
  EXPECT_EQ(checkedDevices_, std::vector<std::string>{"/dev/pts/9"});
  EXPECT_EQ(settings_.GetString(kS, "MBCP_DEVICE", ""), "/dev/pts/9");
  EXPECT_EQ(settings_.GetString(kS, "MBCP_COMM_PORT", ""), "Com5");

  // Opened again it shows the device; a port picked from the list is that port again.
  auto again = Make();
  QComboBox* port2 = Field<QComboBox>(*again, "Port");
  EXPECT_EQ(port2->currentText(), "/dev/pts/9");
  // Chosen by item data, since the visible text also holds the device path and a description.
  port2->setCurrentIndex(port2->findData("Com1"));
  again->accept();
  ASSERT_EQ(again->result(), QDialog::Accepted);
  EXPECT_EQ(again->Choice().serialPort, 1);
  EXPECT_EQ(again->Choice().serialDevice, "");
  EXPECT_EQ(settings_.GetString(kS, "MBCP_DEVICE", "x"), "");

  // A name that is neither a port of the list nor a path is refused in the port box.
  auto third = Make();
  third->show();
  Field<QComboBox>(*third, "Port")->setEditText("ttyUSB0");
  third->accept();
  EXPECT_NE(third->result(), QDialog::Accepted);
  // The list is shared by all three dialogs, so a count of 1 also shows that the first two refused
  // nothing.
  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_NE(refusals_[0].find("/dev/ttyUSB0"), std::string::npos) << refusals_[0];
}

TEST_F(ConnectionDialog, AdvancedPartShowsAndKeepsEachLinksTimeOutAndRetries) {
  settings_.SetInt(kS, "LastProtocol", 1);
  settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
  settings_.SetString(kS, "MBTCP_TIMEOUT_MS", "1200");
  auto d = Make();
  d->show();
  EXPECT_TRUE(Field<QWidget>(*d, "TcpAdvanced")->isVisible());
  // Only the Modbus/TCP time-out was stored. The other values are the defaults: 1 retry, 500 ms on
  // the serial link and 2000 ms on Meshlane.
  EXPECT_EQ(Field<QLineEdit>(*d, "TcpTimeout")->text(), "1200");
  EXPECT_EQ(Field<QLineEdit>(*d, "TcpRetries")->text(), "1");
  EXPECT_EQ(Field<QLineEdit>(*d, "SerialTimeout")->text(), "500");
  EXPECT_EQ(Field<QLineEdit>(*d, "MeshlaneTimeout")->text(), "2000");

  Field<QLineEdit>(*d, "TcpRetries")->setText("3");
  // Below the lower limit of 10 ms, so this accept is refused. The retries typed along with it are
  // valid and must survive the refusal, as the second accept shows.
  Field<QLineEdit>(*d, "TcpTimeout")->setText("5");
  d->accept();
  EXPECT_NE(d->result(), QDialog::Accepted);
  ASSERT_EQ(refusals_.size(), 1u);
  EXPECT_NE(refusals_[0].find("10 to 60000"), std::string::npos) << refusals_[0];

  Field<QLineEdit>(*d, "TcpTimeout")->setText("800");
  d->accept();
  ASSERT_EQ(d->result(), QDialog::Accepted);
  // Timing() gives the pair for the link chosen, here Modbus/TCP: 800 ms and 3 retries.
  EXPECT_EQ(d->Choice().Timing(), (LinkTiming{800, 3}));
  EXPECT_EQ(settings_.GetString(kS, "MBTCP_TIMEOUT_MS", ""), "800");
  EXPECT_EQ(settings_.GetString(kS, "MBTCP_RETRIES", ""), "3");
}

TEST_F(ConnectionDialog, TabGoesFromTheTypeListIntoTheShownPage) {
  settings_.SetInt(kS, "LastProtocol", 1);
  settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
  auto d = Make();
  d->show();
  QApplication::setActiveWindow(d.get());
  // Keyboard focus is only given within the active window, so without this wait the focus widget
  // could still be null after Tab.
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
  // Starts one simulator that serves all links at once. extra_ is read here, so a derived fixture
  // has to fill it before calling this.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(sim_.StartAllLinks((test::SourceDir() / "EDS" / "zv-vector-sw3.7.kpe").string(), extra_, error))
        << error;
    // The simulator's pty is offered as port 3, under the name Com3 that the serial tests store.
    // The path is asked for at each call, after the process has started.
    prompts_.SetPortSource([this] { return std::vector<SerialPortOffer>{{3, sim_.PtyPath(), "pseudo terminal", ""}}; });
    // The session waits through the event loop, so timers and dialogs go on working while it waits
    // for the drive.
    session_.SetWaiter(&EventLoopWaiter());
  }

  // Runs the two steps in turn: the dialog, confirmed with OK on the values stored in the
  // settings, then the check that identifies the drive. False can come from either step, so a test
  // that cares which one failed has to look at the messages.
  bool ConnectAndCheck(DriveIdentity& id) {
    ModalAnswerer ok(QMessageBox::Ok, true);
    bool connected = false;
    ok.Run([&] { connected = session_.RunConnectionDialog(); });
    if (!connected) return false;
    return session_.CheckDrive(true, 1, &id);
  }

  // Declaration order matters from here on: members are built in this order and destroyed in
  // reverse. The prompts use settings_, and the session uses the holder, messages and prompts, so
  // session_ comes last and goes first, while the simulator is still running.
  std::vector<std::string> extra_;
  test::SimProcess sim_;
  CMemorySettings settings_;
  testing::ScriptedMessages messages_;
  CQtDrivePrompts prompts_{settings_};
  CChannelHolder holder_;
  CDriveSession session_{holder_, &messages_, &prompts_};
};

TEST_F(ConnectionToSimulator, EachPageConnectsAndIdentifiesTheDrive) {
  // Gives the path behind Com3 through the environment, as the pty's path is known only once the
  // simulator runs.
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
    settings_.SetInt(kS, "LastProtocol", page.kind);
    page.fill();
    DriveIdentity id;
    ASSERT_TRUE(ConnectAndCheck(id)) << "page " << page.kind << " " << ::testing::PrintToString(messages_.Numbers());
    EXPECT_EQ(id.driveTypeCode, 4);
    EXPECT_EQ(id.modelCode, 1);
    EXPECT_DOUBLE_EQ(id.softwareVersion, 3.7);
    // Each page must start unconnected, or the next check could be answered over the previous
    // link.
    session_.Disconnect();
  }
  qunsetenv("KORVANE_COM3");
}

TEST_F(ConnectionToSimulator, NoDriveAtThePortIsReported) {
  settings_.SetInt(kS, "LastProtocol", 1);
  settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
  settings_.SetInt(kS, "MBTCP_IP_PORT_0", sim_.TcpPort());
  settings_.SetInt(kS, "MBTCP_DRIVE_ADDR", 33);  // nobody at this address
  // With no retries the whole wait is a single time-out, so 400 ms appears in the message as
  // "within 0.4 s".
  settings_.SetString(kS, "MBTCP_TIMEOUT_MS", "400");
  settings_.SetString(kS, "MBTCP_RETRIES", "0");
  DriveIdentity id;
  EXPECT_FALSE(ConnectAndCheck(id));
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_NO_ANSWER_FROM_ADDRESS});
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].second.text,
            "no answer from drive address 33 at 127.0.0.1:" + std::to_string(sim_.TcpPort()) + " within 0.4 s");
}

// Answers each Drive Connection dialog that comes up with the next step: a step fills in or
// reads the fields and says whether to press OK. A dialog that refuses its values is cancelled.
class ConnectionDialogDriver {
 public:
  using Step = std::function<bool(CDriveConnectionDlg&)>;
  explicit ConnectionDialogDriver(std::vector<Step> steps) : steps_(std::move(steps)) {}

  // The action blocks in the dialog's own event loop. The timer is started first and fires inside
  // that loop, which is the only way to reach the dialog before the action returns. The timer is
  // local, so its connection ends with this call.
  void Run(const std::function<void()>& action) {
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      // A refusal of the dialog's values: noted and closed, so that the test goes on.
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        boxes.push_back(box->text().toStdString());
        box->reject();
        return;
      }
      auto* d = qobject_cast<CDriveConnectionDlg*>(modal);
      // The timer ticks every 20 ms, so the same dialog may be met again; the mark makes sure that
      // each dialog object uses up just one step.
      if (!d || d->property("driven").toBool()) return;
      d->setProperty("driven", true);
      // A dialog beyond the last step is rejected but still counted, so a test comparing shown
      // with its number of steps notices it.
      const bool ok = shown < steps_.size() && steps_[shown](*d);
      ++shown;
      if (ok) d->accept();
      // Still visible means that the step said no or that accept() refused the values. Rejecting
      // it lets the blocked action return instead of hanging the test.
      if (d->isVisible()) d->reject();
    });
    timer.start();
    action();
    timer.stop();
  }
  // Counts the dialogs met and at the same time indexes the next step.
  size_t shown = 0;
  std::vector<std::string> boxes;

 private:
  std::vector<Step> steps_;
};

TEST_F(ConnectionToSimulator, ATypedPtyPathReachesTheDrive) {
  // A drive on one end of a socat pair; the dialog is given the other end's path.
  test::PtyPair pty;
  ASSERT_TRUE(pty.Create()) << "socat made no pty pair";
  test::SimProcess drive;
  std::string error;
  // The drive takes one end of the pair, the dialog the other. Address 10 and 19200 baud must be
  // the same here and in the step below, or the drive would not answer.
  ASSERT_TRUE(drive.Start({"--eds", (test::SourceDir() / "EDS" / "zv-vector-sw3.7.kpe").string(), "--rtu-device",
                           pty.Master(), "--address", "10", "--baud", "19200"},
                          error))
      << error;
  prompts_.SetPortSource([] { return std::vector<SerialPortOffer>{}; });  // the system lists no port
  ConnectionDialogDriver driver({[&](CDriveConnectionDlg& d) {
    d.findChild<QComboBox*>("ConnectionType")->setCurrentIndex(0);
    d.findChild<QComboBox*>("Port")->setEditText(QString::fromStdString(pty.Peer()));
    d.findChild<QComboBox*>("Baudrate")->setEditText("19200");
    d.findChild<QComboBox*>("Parity")->setCurrentIndex(0);  // None
    d.findChild<QLineEdit*>("SerialDriveAddress")->setText("10");
    return true;
  }});
  DriveIdentity id;
  bool identified = false;
  driver.Run([&] { identified = session_.ConnectAndCheck(1, &id); });
  ASSERT_TRUE(identified) << ::testing::PrintToString(messages_.Numbers()) << ::testing::PrintToString(driver.boxes);
  EXPECT_EQ(driver.shown, 1u);
  // Drive type code, model code and software version, the same identity as the simulator reports
  // over the other links.
  EXPECT_EQ(id, (DriveIdentity{4, 1, 3.7}));
  EXPECT_EQ(settings_.GetString(kS, "MBCP_DEVICE", ""), pty.Peer());
  session_.Disconnect();
}

TEST_F(ConnectionToSimulator, ARefusedConnectionSaysWhyAndTheDialogComesBackAsTyped) {
  // A port that was free a moment ago.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(probe, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  // The port in the zeroed address is 0, which lets the system pick a free one; getsockname then
  // reads back which it was.
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&at), &length), 0);
  // The socket never listened and is now closed, so a connection to this port is refused at once
  // rather than timing out.
  close(probe);
  const QString port = QString::number(ntohs(at.sin_port));

  // Declared ahead of the driver because its steps capture them by reference; filled by the second
  // dialog and compared after the run.
  QString addressAgain, portAgain, driveAgain;
  ConnectionDialogDriver driver({
      [&](CDriveConnectionDlg& d) {
        d.findChild<QComboBox*>("ConnectionType")->setCurrentIndex(1);
        d.findChild<QComboBox*>("TcpAddress")->setEditText("127.0.0.1");
        d.findChild<QLineEdit*>("TcpPort")->setText(port);
        d.findChild<QLineEdit*>("TcpDriveAddress")->setText("11");
        return true;
      },
      [&](CDriveConnectionDlg& d) {
        EXPECT_EQ(d.findChild<QComboBox*>("ConnectionType")->currentIndex(), 1);
        addressAgain = d.findChild<QComboBox*>("TcpAddress")->currentText();
        portAgain = d.findChild<QLineEdit*>("TcpPort")->text();
        driveAgain = d.findChild<QLineEdit*>("TcpDriveAddress")->text();
        return false;  // the user gives up
      },
  });
  DriveIdentity id;
  // Starts as true, so that false afterwards can only come from the call.
  bool identified = true;
  driver.Run([&] { identified = session_.ConnectAndCheck(1, &id); });
  EXPECT_FALSE(identified);
  // The refused connection brings the dialog up again. The second step turns it down, which ends
  // the cycle.
  EXPECT_EQ(driver.shown, 2u);
  EXPECT_EQ(messages_.Numbers(), std::vector<int>{MSG_CONNECTION_REFUSED});
  ASSERT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(messages_.shown[0].second.text, "Connection refused by 127.0.0.1:" + port.toStdString());
  EXPECT_EQ(addressAgain, "127.0.0.1");
  EXPECT_EQ(portAgain, port);
  EXPECT_EQ(driveAgain, "11");
  EXPECT_FALSE(session_.IsConnected());
}

// A Meshlane drive that never answers takes the link seconds to give up on; the window keeps
// turning its event loop meanwhile. The peer's socket notices the connection check only
// through the event loop, and the timer counts only after that.
TEST_F(ConnectionToSimulator, ASilentMeshlaneDriveDoesNotFreezeTheWindow) {
  // A bound UDP socket that is read but never answered: the datagrams do arrive, so the sender
  // meets silence rather than an error for a closed port.
  const int silent = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&at), &length), 0);
  bool checkArrived = false;
  QSocketNotifier notifier(silent, QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
    checkArrived = true;
    char datagram[512];
    // Empties the queue without blocking. The notifier reports a socket as long as there is data
    // to read, so a datagram left there would make it fire again and again.
    while (recv(silent, datagram, sizeof datagram, MSG_DONTWAIT) > 0) {
    }
  });
  int ticksAfterCheck = 0;
  QTimer ticker;
  ticker.setInterval(20);
  // Ticks before the check arrived prove nothing, as the dialog itself runs an event loop; only
  // later ones show that the loop turns during the wait for an answer.
  QObject::connect(&ticker, &QTimer::timeout, [&] { ticksAfterCheck += checkArrived ? 1 : 0; });
  ticker.start();
  settings_.SetInt(kS, "LastProtocol", 2);
  settings_.SetString(kS, "MLUDP_IP_ADDR_0", "127.0.0.1");
  settings_.SetInt(kS, "MLUDP_IP_PORT_0", ntohs(at.sin_port));
  ModalAnswerer ok(QMessageBox::Ok, true);
  // The result is not looked at: this test is about the event loop during the wait, not about how
  // the attempt ends.
  ok.Run([&] { session_.RunConnectionDialog(); });
  EXPECT_TRUE(checkArrived);
  EXPECT_GT(ticksAfterCheck, 0);
  session_.Disconnect();
  close(silent);
}

// Answers 0.8 s late, which lies between the two time-outs tried below, 0.3 s and 6 s.
class LateSimulator : public ConnectionToSimulator {
 protected:
  void SetUp() override {
    extra_ = {"--delay-ms", "800"};
    ConnectionToSimulator::SetUp();
  }
};

// The time-out set in the dialog is the one the link waits: a drive answering after 0.8 s is
// not heard with 0.3 s and is with 6 s, on each link.
TEST_F(LateSimulator, TheTimeOutSetInTheDialogIsTheLinksWait) {
  qputenv("KORVANE_COM3", sim_.PtyPath().c_str());
  // One row per link: its number in LastProtocol, its key prefix, the fields it needs, and its
  // endpoint as the no-answer message writes it.
  struct Link {
    int kind;
    const char* prefix;
    std::function<void()> fill;
    std::string endpoint;
  } links[] = {
      {0, "MBCP_",
       [&] {
         settings_.SetString(kS, "MBCP_COMM_PORT", "Com3");
         settings_.SetString(kS, "MBCP_BAUDRATE", "19200");
         settings_.SetString(kS, "MBCP_PARITY", "None");
       },
       sim_.PtyPath()},
      {1, "MBTCP_",
       [&] {
         settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
         settings_.SetInt(kS, "MBTCP_IP_PORT_0", sim_.TcpPort());
       },
       "127.0.0.1:" + std::to_string(sim_.TcpPort())},
      {2, "MLUDP_",
       [&] {
         settings_.SetString(kS, "MLUDP_IP_ADDR_0", "127.0.0.1");
         settings_.SetInt(kS, "MLUDP_IP_PORT_0", sim_.MeshlanePort());
       },
       "127.0.0.1:" + std::to_string(sim_.MeshlanePort())},
  };
  for (const Link& link : links) {
    SCOPED_TRACE(link.kind);
    settings_.SetInt(kS, "LastProtocol", link.kind);
    link.fill();
    // Without retries the link waits for exactly one time-out, so the time-out alone decides
    // whether the late answer is heard.
    settings_.SetString(kS, std::string(link.prefix) + "RETRIES", "0");
    // The long wait first: the answer that comes too late for the short one would still be on
    // its way when the next check starts.
    settings_.SetString(kS, std::string(link.prefix) + "TIMEOUT_MS", "6000");
    messages_.shown.clear();
    DriveIdentity id;
    EXPECT_TRUE(ConnectAndCheck(id)) << ::testing::PrintToString(messages_.Numbers());
    EXPECT_EQ(id, (DriveIdentity{4, 1, 3.7}));
    session_.Disconnect();

    // 300 ms is shorter than the 800 ms delay, so the check must fail with a single message that
    // names the endpoint and 0.3 s.
    settings_.SetString(kS, std::string(link.prefix) + "TIMEOUT_MS", "300");
    messages_.shown.clear();
    EXPECT_FALSE(ConnectAndCheck(id));
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_NE(messages_.shown[0].second.text.find(link.endpoint + " within 0.3 s"), std::string::npos)
        << messages_.shown[0].second.text;
  }
  qunsetenv("KORVANE_COM3");
}

class SlowSimulator : public ConnectionToSimulator {
 protected:
  void SetUp() override {
    // Longer than the quiet polls, so the Checking Connection dialog comes up.
    extra_ = {"--delay-ms", "6000"};
    ConnectionToSimulator::SetUp();
  }
};

// Connecting and checking are separate steps: the TCP connection succeeds although the drive is
// slow to answer, and only CheckDrive has to wait and can be cancelled.
TEST_F(SlowSimulator, CancellingTheCheckLeavesNothingConnected) {
  settings_.SetInt(kS, "LastProtocol", 1);
  settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
  settings_.SetInt(kS, "MBTCP_IP_PORT_0", sim_.TcpPort());
  ModalAnswerer ok(QMessageBox::Ok, true);
  bool connected = false;
  ok.Run([&] { connected = session_.RunConnectionDialog(); });
  ASSERT_TRUE(connected);
  ModalAnswerer cancel;  // rejects the Checking Connection dialog
  // Preset to true, so the test fails if the cancelled check does not report false.
  bool identified = true;
  cancel.Run([&] { identified = session_.CheckDrive(true, 1, nullptr); });
  EXPECT_FALSE(identified);
  ASSERT_EQ(cancel.seen.size(), 1u);
  EXPECT_EQ(cancel.seen[0], "CheckConnectionDlg");
  // The result tells a cancel from a drive that did not answer, which matters because CheckDrive
  // returns false for both.
  EXPECT_EQ(session_.GetLastCheckResult(), kCheckCancelled);
  EXPECT_TRUE(messages_.shown.empty());  // a cancel is silent
  EXPECT_FALSE(session_.IsConnected());
}

}  // namespace
}  // namespace korvane
