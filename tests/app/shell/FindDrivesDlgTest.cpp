#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>

#include "CDriveConnectionDlg.h"
#include "CDriveSession.h"
#include "CEventLoopWaiter.h"
#include "CFindDrivesDlg.h"
#include "CKorvaneApp.h"
#include "CMainFrame.h"
#include "CQtDrivePrompts.h"
#include "CQtSettings.h"
#include "ChannelHolder.h"
#include "EdsLibrary.h"
#include "FrameCommands.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "Paths.h"
#include "Radix.h"
#include "ScriptedPrompts.h"
#include "SettingsStore.h"
#include "ShellFixture.h"
#include "SimProcess.h"

namespace korvane {
namespace {

constexpr const char* kS = "COMMS_SETTINGS";

// Waits through the event loop until `done` holds, at most `timeoutMs`.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    QTest::qWait(10);
  }
  return true;
}

// Plays the user in each modal dialog that comes up while an action runs: a step per kind of
// dialog, called on every tick while that dialog is the modal one until it closes it.
class ModalScript {
 public:
  using Step = std::function<void(QDialog&)>;
  void On(const char* objectName, Step step) { steps_[objectName] = std::move(step); }

  void Run(const std::function<void()>& action) {
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // A dialog without a name of its own goes by its class.
      const std::string name =
          dialog->objectName().isEmpty() ? dialog->metaObject()->className() : dialog->objectName().toStdString();
      if (seen.empty() || seen.back() != name) seen.push_back(name);
      const auto step = steps_.find(name);
      if (step != steps_.end())
        step->second(*dialog);
      else
        dialog->reject();
    });
    timer.start();
    action();
    timer.stop();
  }
  std::vector<std::string> seen;  // the dialogs in the order they came up

 private:
  std::map<std::string, Step> steps_;
};

template <typename T>
T* Child(QWidget& parent, const char* name) {
  T* w = parent.findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// The row of `list` whose column `column` (1: the address) says `text`; -1 when none does.
int RowOf(const QAbstractItemModel& list, const QString& text, int column = 1) {
  for (int r = 0; r < list.rowCount(); ++r)
    if (list.index(r, column).data().toString() == text) return r;
  return -1;
}

// Double-clicks a row of the list as a mouse does it: the first click, then the second one's
// double click.
void DoubleClick(QTableView& list, int row) {
  ASSERT_GE(row, 0);
  const QRect cell = list.visualRect(list.model()->index(row, 1));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
}

// The Find Drives dialog against simulated drives, reached as the program reaches it: through
// the drive session's connection dialog. Three drives share the simulator's Modbus/TCP port as
// units 10, 11 and 12 and its pseudo-terminal as addresses 10, 11 and 12 (at any setting), and
// each has a Meshlane port; the one at 12 reports a drive type no data sheet has.
class FindDrives : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sim_ = new test::SimProcess;
    std::string error;
    const std::string eds = test::SampleEdsDir();
    if (!sim_->StartDrives({"10:" + eds + "zv-vector-sw3.7.kpe", "11:" + eds + "zc-compact-sw2.5.kpe:2",
                            "12:" + eds + "zp-pump-sw1.2.kpe"},
                           {"--drive-identity", "12:9:1:1.2", "--seed", "1"}, error))
      startError_ = new std::string(error);
    library_ = new CEdsLibrary;
    library_->Scan(test::SampleEdsDir());
  }
  static void TearDownTestSuite() {
    delete sim_;
    delete library_;
    delete startError_;
    sim_ = nullptr;
    library_ = nullptr;
    startError_ = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(startError_, nullptr) << *startError_;
    SetRadixText(".");
    prompts_.SetLibrary(library_);
    prompts_.SetPortSource([] { return std::vector<SerialPortOffer>{}; });
    session_.SetWaiter(&EventLoopWaiter());
    // The connection dialog shows the simulator's Modbus/TCP port, at another address.
    settings_.SetInt(kS, "LastProtocol", 1);
    settings_.SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
    settings_.SetInt(kS, "MBTCP_IP_PORT_0", sim_->TcpPort());
    settings_.SetInt(kS, "MBTCP_DRIVE_ADDR", 1);
  }

  // A step for the Find Drives dialog: types `text` into the field `field`, searches, and once
  // the search has ended hands the dialog to `then`, which must close it.
  static ModalScript::Step Search(const char* field, const QString& text, std::function<void(CFindDrivesDlg&)> then) {
    return [field, text, then, started = std::make_shared<bool>(false)](QDialog& d) {
      auto& find = static_cast<CFindDrivesDlg&>(d);
      if (!*started) {
        *started = true;
        Child<QLineEdit>(find, field)->setText(text);
        Child<QPushButton>(find, "FindStart")->click();
        return;
      }
      if (find.IsSearching()) return;
      then(find);
      if (find.isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        find.reject();
      }
    };
  }

  static inline test::SimProcess* sim_ = nullptr;
  static inline CEdsLibrary* library_ = nullptr;
  static inline std::string* startError_ = nullptr;
  CMemorySettings settings_;
  testing::ScriptedMessages messages_;
  CQtDrivePrompts prompts_{settings_};
  CChannelHolder holder_;
  CDriveSession session_{holder_, &messages_, &prompts_};
};

TEST_F(FindDrives, TheListFillsAndADoubleClickConnectsToThatDrive) {
  std::vector<std::vector<QString>> rows;
  ModalScript script;
  script.On("DriveConnectionDlg", [](QDialog& d) {
    // Once: the search starts from the dialog's own values.
    if (d.property("searched").toBool()) return d.reject();
    d.setProperty("searched", true);
    // Clicked from the event loop: the search's own dialog runs modally, and this step's
    // timer does not fire again until the step has returned.
    QTimer::singleShot(0, Child<QPushButton>(d, "FindDrives"), &QPushButton::click);
  });
  script.On("FindDrivesDlg", Search("FindUnits", "1-12", [&](CFindDrivesDlg& find) {
              auto* list = Child<QTableView>(find, "FoundDrives");
              const QAbstractItemModel* model = list->model();
              for (int r = 0; r < model->rowCount(); ++r) {
                rows.emplace_back();
                for (int c = 0; c < model->columnCount(); ++c)
                  rows.back().push_back(model->index(r, c).data().toString());
              }
              EXPECT_EQ(Child<QProgressBar>(find, "FindProgress")->value(),
                        Child<QProgressBar>(find, "FindProgress")->maximum());
              DoubleClick(*list, RowOf(*model, "11"));
            }));
  bool connected = false;
  script.Run([&] { connected = session_.RunConnectionDialog(); });

  const QString where = QStringLiteral("127.0.0.1:%1").arg(sim_->TcpPort());
  // Units 1 to 9 get the gateway's answer that nobody is there: no rows.
  EXPECT_EQ(rows, (std::vector<std::vector<QString>>{
                      {where, "10", "Zentrik ZV Vector", "ZV-4T0400 4 kW 400 V", "3.7", "Yes"},
                      {where, "11", "Zentrik ZC Compact Plus", "ZC-4T0075 0.75 kW 400 V", "2.5", "Yes"},
                      {where, "12", "Type 9", "Model 1", "1.2", "No"},
                  }));
  ASSERT_TRUE(connected) << ::testing::PrintToString(script.seen);
  EXPECT_EQ(script.seen, (std::vector<std::string>{"DriveConnectionDlg", "FindDrivesDlg"}));
  // Connected with the drive's settings, which the dialog keeps as it does after OK.
  EXPECT_EQ(session_.GetConnection().kind, COMMS_KIND_MODBUS_TCP);
  EXPECT_EQ(session_.GetConnection().tcpAddress, "127.0.0.1");
  EXPECT_EQ(session_.GetConnection().tcpPort, sim_->TcpPort());
  EXPECT_EQ(session_.GetConnection().tcpDriveAddress, 11);
  EXPECT_EQ(settings_.GetInt(kS, "MBTCP_DRIVE_ADDR", 0), 11);
  DriveIdentity id;
  ASSERT_TRUE(session_.CheckDrive(true, 1, &id));
  EXPECT_EQ(id, (DriveIdentity{1, 2, 2.5}));
}

TEST_F(FindDrives, AValueThatCannotBeSearchedIsRefusedAndNothingStarts) {
  FindDrivesForm form;
  form.addresses = "1-300";
  CFindDrivesDlg find(form, *library_);
  std::vector<QString> refusals;
  find.SetRefusalHandler([&](const QString& text) { refusals.push_back(text); });
  find.show();
  Child<QPushButton>(find, "FindStart")->click();
  EXPECT_FALSE(find.IsSearching());
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_TRUE(refusals[0].startsWith("This value cannot be used for the search")) << refusals[0].toStdString();
  EXPECT_EQ(find.focusWidget(), Child<QLineEdit>(find, "FindAddresses"));
  // Nothing chosen yet: OK does nothing.
  EXPECT_FALSE(Child<QPushButton>(find, "FindStop")->isEnabled());
  find.accept();
  EXPECT_TRUE(find.isVisible());
}

// A drive that refuses the identity read, and one whose every reply is garbled, are listed as
// such; neither can be chosen.
TEST_F(FindDrives, ARefusalAndAGarbledAnswerAreListedButNotChosen) {
  const std::string sheet = test::SampleEdsDir() + "zv-vector-sw3.7.kpe";
  struct Case {
    std::vector<std::string> sim;
    int kind;
    const char* type;  // the row's drive type column
    bool detail;       // the model column says what came instead
  } cases[] = {
      {{"--eds", sheet, "--address", "10", "--tcp", "0", "--exception", "40613:2"},
       COMMS_KIND_MODBUS_TCP,
       "Refuses the identification (exception 2)",
       false},
      {{"--eds", sheet, "--address", "10", "--rtu-pty", "-", "--baud", "19200", "--bad-crc-rate", "1"},
       COMMS_KIND_SERIAL,
       "Answers, but not cleanly",
       true},
  };
  for (const Case& c : cases) {
    test::SimProcess drive;
    std::string error;
    ASSERT_TRUE(drive.Start(c.sim, error)) << error;
    FindDrivesForm form;
    form.kind = c.kind;
    form.serialPort = drive.PtyPath();
    form.baudRates = "19200";
    form.parities[0] = true;  // one setting only
    form.parities[2] = false;
    form.addresses = "10";
    form.tcpHosts = "127.0.0.1:" + std::to_string(drive.TcpPort());
    form.units = "10";
    CFindDrivesDlg find(form, *library_);
    find.show();
    Child<QPushButton>(find, "FindStart")->click();
    ASSERT_TRUE(WaitFor([&] { return !find.IsSearching(); }, 5000)) << c.type;
    auto* list = Child<QTableView>(find, "FoundDrives");
    ASSERT_EQ(list->model()->rowCount(), 1) << c.type;
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), "10");
    EXPECT_EQ(list->model()->index(0, 2).data().toString(), c.type);
    EXPECT_EQ(!list->model()->index(0, 3).data().toString().isEmpty(), c.detail) << c.type;
    list->selectRow(0);
    EXPECT_FALSE(find.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled()) << c.type;
    DoubleClick(*list, 0);
    EXPECT_TRUE(find.isVisible()) << c.type;
    EXPECT_FALSE(find.Chosen()) << c.type;
  }
}

// A link the search cannot use at all is named when the search ends, not taken for silence.
TEST_F(FindDrives, ALinkThatCannotBeOpenedIsNamed) {
  FindDrivesForm form;
  form.serialPort = "/dev/korvane-no-such-port";
  form.baudRates = "9600 19200";
  form.addresses = "1-3";
  CFindDrivesDlg find(form, *library_);
  find.show();
  Child<QPushButton>(find, "FindStart")->click();
  ASSERT_TRUE(WaitFor([&] { return !find.IsSearching(); }, 5000));
  const QString status = Child<QLabel>(find, "FindStatus")->text();
  EXPECT_TRUE(status.startsWith("Search finished. Drives found: 0\nThe link could not be used: "))
      << status.toStdString();
  EXPECT_TRUE(status.contains("/dev/korvane-no-such-port")) << status.toStdString();
  EXPECT_TRUE(find.Found().empty());
}

// The Window menu's Find Drives in the running program: the search comes first, and the drive
// chosen there is connected as the parameter window's Connect connects (its document made for
// the drive), without the Drive Connection dialog in between.
TEST_F(FindDrives, TheWindowMenuSearchesAndConnectsTheChosenDrive) {
  CKorvaneApp app;
  // The Drive Connection dialog would show the simulator's port.
  app.Settings().SetInt(kS, "LastProtocol", 1);
  app.Settings().SetString(kS, "MBTCP_IP_ADDR_0", "127.0.0.1");
  app.Settings().SetInt(kS, "MBTCP_IP_PORT_0", sim_->TcpPort());
  StartOptions options;
  options.splash = false;
  options.systemLanguage = "English";
  ASSERT_TRUE(app.Start(options));
  QAction* find = app.Frame()->Action(cmd::kFindDrives);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(find->text(), "&Find Drives...");
  const auto inWindowMenu = [&] {
    for (QAction* top : app.Frame()->menuBar()->actions())
      if (top->text() == "&Window") return top->menu()->actions().contains(find);
    return false;
  };
  EXPECT_TRUE(inWindowMenu());
  app.Frame()->UpdateCommandStates();
  ASSERT_TRUE(find->isEnabled());

  ModalScript script;
  script.On("FindDrivesDlg", Search("FindUnits", "8-12", [](CFindDrivesDlg& d) {
              auto* list = Child<QTableView>(d, "FoundDrives");
              const int row = RowOf(*list->model(), "10");
              if (row < 0) return d.reject();
              list->selectRow(row);
              // Enter, once a drive is selected, is OK.
              QTest::keyClick(&d, Qt::Key_Return);
            }));
  // The program asks what to do without a file: make one for the drive.
  script.On("korvane::CDontShowAgainDlg", [](QDialog& d) { d.accept(); });
  script.Run([&] { find->trigger(); });

  EXPECT_EQ(script.seen, (std::vector<std::string>{"FindDrivesDlg", "korvane::CDontShowAgainDlg"}));
  CDriveSession* session = app.Session();
  ASSERT_TRUE(session->IsConnected());
  EXPECT_EQ(session->GetConnection().kind, COMMS_KIND_MODBUS_TCP);
  EXPECT_EQ(session->GetConnection().tcpPort, sim_->TcpPort());
  EXPECT_EQ(session->GetConnection().tcpDriveAddress, 10);
  EXPECT_TRUE(app.Frame()->IsConnectedToolbar());
  ASSERT_TRUE(app.Document()->HasSet());
  EXPECT_EQ(app.Document()->GetParamSet()->GetDriveTypeCode(), 4);
  // The next Connect is the plain one again: its dialog, not the search.
  script.seen.clear();
  script.Run([&] { app.Frame()->Action(ID_CONNECT)->trigger(); });
  EXPECT_EQ(script.seen, (std::vector<std::string>{"DriveConnectionDlg"}));
  for (const char* key : {"LastProtocol", "MBTCP_IP_ADDR_0", "MBTCP_IP_PORT_0"}) app.Settings().Remove(kS, key);
}

// On the serial line and over Meshlane the search starts from the Drive Connection dialog's
// page too, also while the program is connected to a drive of that line, and the chosen drive
// is connected with the settings it was found at.
TEST_F(FindDrives, SerialAndMeshlaneDrivesConnectAsFound) {
  const auto endpoint = [](int address) { return QStringLiteral("127.0.0.1:%1").arg(sim_->MeshlanePortOf(address)); };
  struct Page {
    int kind;
    const char* field;  // the search field typed, with the text below
    QString text;
  } pages[] = {
      {COMMS_KIND_SERIAL, "FindAddresses", "9-12"},
      {COMMS_KIND_MESHLANE, "FindMeshlaneEndpoints", endpoint(10) + " " + endpoint(11) + ", " + endpoint(12)},
  };
  settings_.SetString(kS, "MBCP_DEVICE", sim_->PtyPath());
  settings_.SetString(kS, "MBCP_BAUDRATE", "19200");
  settings_.SetString(kS, "MBCP_PARITY", "None");
  settings_.SetString(kS, "MLUDP_IP_ADDR_0", "127.0.0.1");
  settings_.SetInt(kS, "MLUDP_IP_PORT_0", sim_->MeshlanePortOf(10));
  for (const Page& page : pages) {
    settings_.SetInt(kS, "LastProtocol", page.kind);
    {
      // Connected to the drive at 10 on the line to be searched, as when looking for more.
      DriveConnectionChoice first = ChoiceFromForm(LoadConnectionForm(settings_));
      first.serialDriveAddress = 10;
      ASSERT_TRUE(session_.Connect(first));
      DriveIdentity id;
      ASSERT_TRUE(session_.CheckDrive(true, 1, &id)) << page.kind;
    }
    prompts_.SetFindFirst(true);
    std::vector<QString> types;
    ModalScript script;
    script.On("FindDrivesDlg", Search(page.field, page.text, [&](CFindDrivesDlg& find) {
                auto* list = Child<QTableView>(find, "FoundDrives");
                for (int r = 0; r < list->model()->rowCount(); ++r)
                  types.push_back(list->model()->index(r, 2).data().toString());
                DoubleClick(*list, RowOf(*list->model(), "Zentrik ZC Compact Plus", 2));
              }));
    bool connected = false;
    script.Run([&] { connected = session_.RunConnectionDialog(); });
    // Network links are searched side by side: in the order they answered.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<QString>{"Type 9", "Zentrik ZC Compact Plus", "Zentrik ZV Vector"})) << page.kind;
    ASSERT_TRUE(connected) << page.kind;
    const DriveConnectionChoice& c = session_.GetConnection();
    EXPECT_EQ(c.kind, page.kind);
    if (page.kind == COMMS_KIND_SERIAL) {
      EXPECT_EQ(c.serialDevice, sim_->PtyPath());
      EXPECT_EQ(c.baudRate, 19200);
      EXPECT_EQ(c.parity, PARITY_NONE);
      EXPECT_EQ(c.serialDriveAddress, 11);
    } else {
      EXPECT_EQ(c.meshlaneAddress, "127.0.0.1");
      EXPECT_EQ(c.meshlanePort, sim_->MeshlanePortOf(11));
    }
    DriveIdentity id;
    ASSERT_TRUE(session_.CheckDrive(true, 1, &id)) << page.kind;
    EXPECT_EQ(id, (DriveIdentity{1, 2, 2.5})) << page.kind;
    session_.Disconnect();
  }
}

// Stop ends the search where it is and keeps what was found; Cancel while a search runs ends
// it and the dialog, and nothing is connected. The serial line is watched from the drive's end:
// no request reaches it once the search has stopped.
TEST_F(FindDrives, StopAndCancelEndARunningSearch) {
  test::SimProcess line;
  std::string error;
  ASSERT_TRUE(line.Start({"--eds", (test::SourceDir() / "EDS" / "zv-vector-sw3.7.kpe").string(), "--rtu-pty", "-",
                          "--address", "10", "--baud", "19200", "--verbose"},
                         error))
      << error;
  // Requests the drive's end has seen so far (each is one "<-" line).
  int requests = 0;
  const auto drain = [&](int quietMs) {
    std::string text;
    while (line.ReadLine(text, quietMs))
      if (text.find("<-") != std::string::npos) ++requests;
  };
  FindDrivesForm form;
  form.serialPort = line.PtyPath();
  form.baudRates = "19200";
  form.parities[0] = true;
  form.parities[2] = false;
  form.addresses = "1-247";
  CFindDrivesDlg find(form, *library_);
  find.show();
  Child<QPushButton>(find, "FindStart")->click();
  ASSERT_TRUE(find.IsSearching());
  ASSERT_TRUE(WaitFor([&] { return !find.Found().empty(); }, 10000)) << "the drive at 10 was not found";
  auto* stop = Child<QPushButton>(find, "FindStop");
  EXPECT_TRUE(stop->isEnabled());
  stop->click();
  EXPECT_FALSE(find.IsSearching());
  auto* progress = Child<QProgressBar>(find, "FindProgress");
  const int reached = progress->value();
  EXPECT_LT(reached, progress->maximum()) << "stopped before the last address";
  EXPECT_TRUE(Child<QLabel>(find, "FindStatus")->text().startsWith("Search stopped. Drives found: 1"));
  // What was on its way when the search stopped arrives; then the line stays quiet.
  drain(300);
  const int afterStop = requests;
  EXPECT_GT(afterStop, 0);
  // Each address asked is at least one request: a search that went on asks all 247.
  EXPECT_LT(afterStop, 247) << "the search went on after Stop";
  QTest::qWait(200);
  drain(100);
  EXPECT_EQ(requests, afterStop);
  EXPECT_EQ(progress->value(), reached);
  EXPECT_EQ(find.Found().size(), 1u);

  // Cancel while searching, from the Drive Connection dialog's start.
  prompts_.SetFindFirst(true);
  ModalScript script;
  script.On("FindDrivesDlg", [&](QDialog& d) {
    auto& f = static_cast<CFindDrivesDlg&>(d);
    if (!f.IsSearching() && f.Found().empty()) {
      Child<QComboBox>(f, "FindConnectionType")->setCurrentIndex(COMMS_KIND_SERIAL);
      Child<QLineEdit>(f, "FindPort")->setText(QString::fromStdString(line.PtyPath()));
      Child<QCheckBox>(f, "FindParityNone")->setChecked(true);
      Child<QLineEdit>(f, "FindBaudRates")->setText("19200");
      Child<QPushButton>(f, "FindStart")->click();
      return;
    }
    if (f.IsSearching() && !f.Found().empty())
      Child<QDialogButtonBox>(f, "")->button(QDialogButtonBox::Cancel)->click();
  });
  bool connected = true;
  script.Run([&] { connected = session_.RunConnectionDialog(); });
  EXPECT_FALSE(connected);
  EXPECT_FALSE(session_.IsConnected());
  EXPECT_EQ(script.seen, std::vector<std::string>{"FindDrivesDlg"});
  drain(300);
  const int afterCancel = requests;
  QTest::qWait(200);
  drain(100);
  EXPECT_EQ(requests, afterCancel) << "the search went on after Cancel";
  EXPECT_LT(afterCancel - afterStop, 247) << "the search went on after Cancel";
}

}  // namespace
}  // namespace korvane
