/*
 * Lets the user choose how to reach a drive: serial port, Modbus/TCP or Meshlane, one page each.
 * The constructor loads the stored form and fills the widgets from it, and Form() reads them back
 * into a copy. accept() checks that copy, turns it into a choice, tests the serial device if one
 * is needed, and only then saves and closes. A failed check goes through Refuse(), which leaves
 * the dialog open at the page concerned.
 */
#include "CDriveConnectionDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <map>

#include "MessageIds.h"
#include "QtText.h"
#include "SerialAccess.h"
#include "SerialDevices.h"
#include "SettingsStore.h"
#include "Strings.h"

namespace korvane {

namespace {

constexpr int kMaxPortNumber = 10;  // the port numbers the serial link maps to devices

QLineEdit* NumberField(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setMaxLength(8);
  return edit;
}

// Address history in an editable list; choosing an entry shows its port, typing a new
// address shows the page's default port.
void FillHistory(QComboBox* list, QLineEdit* port, const IpHistory& history, const std::string& address,
                 const std::string& portText) {
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  // The port travels as item data, so the activated handler below can show it without going back
  // to the history.
  for (const auto& e : history.entries) list->addItem(ToQString(e.address), static_cast<int>(e.port));
  // Set after the entries, because the first item added to an empty box becomes current and puts
  // its own text in the edit field.
  list->setEditText(ToQString(address));
  port->setText(ToQString(portText));
  // Copied so that the lambda, which outlives this call, holds no reference to `history`.
  const uint16_t defaultPort = history.defaultPort;
  // activated is sent only when the user picks an entry, not when code changes the index.
  QObject::connect(list, qOverload<int>(&QComboBox::activated), port,
                   [list, port](int index) { port->setText(QString::number(list->itemData(index).toInt())); });
  // Connected after the texts are set; otherwise setEditText above could already have triggered
  // it. Text equal to a listed address leaves the port alone, and any other text puts the default
  // port back.
  QObject::connect(list, &QComboBox::editTextChanged, port, [list, port, defaultPort](const QString& text) {
    const int index = list->findText(text);
    if (index < 0) port->setText(QString::number(defaultPort));
  });
}

}  // namespace

// Offers only the port numbers whose resolved path is among the devices Qt reports. With no
// override, number 5 resolves to /dev/ttyUSB0 and is offered when that exact path is present. Two
// numbers mapped to the same device are both offered.
std::vector<SerialPortOffer> SystemSerialPorts() {
  std::map<QString, QSerialPortInfo> byPath;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) byPath[info.systemLocation()] = info;
  std::vector<SerialPortOffer> offers;
  for (int n = 1; n <= kMaxPortNumber; ++n) {
    const QString path = ToQString(ResolveSerialDevice(n));
    const auto it = byPath.find(path);
    if (it == byPath.end()) continue;
    offers.push_back({n, path, it->second.description()});
  }
  return offers;
}

CDriveConnectionDlg::CDriveConnectionDlg(ISettingsStore& settings, QWidget* parent, std::vector<SerialPortOffer> ports)
    : QDialog(parent), settings_(settings), form_(LoadConnectionForm(settings)) {
  setObjectName(QStringLiteral("DriveConnectionDlg"));
  setWindowTitle(tr("Drive Connection"));
  deviceCheck_ = [](const std::string& path) { return CheckSerialDevice(path); };
  showRefusal_ = [this](const QString& text) { QMessageBox::warning(this, ToQString(LoadString(STR_KORVANE)), text); };

  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  kind_ = new QComboBox(this);
  kind_->setObjectName(QStringLiteral("ConnectionType"));
  // The order is also the page order: 0 serial, 1 Modbus/TCP, 2 Meshlane. ShowPage() uses this
  // index directly for the stack, and form_.kind and Refuse() count the same way, so entries and
  // pages must be moved together.
  kind_->addItems({tr("Serial Port"), tr("Modbus/TCP"), tr("Meshlane")});
  top->addRow(tr("Connection &Type"), kind_);
  layout->addLayout(top);

  auto* box = new QGroupBox(this);
  auto* boxLayout = new QVBoxLayout(box);
  pages_ = new QStackedWidget(box);
  boxLayout->addWidget(pages_);
  layout->addWidget(box);

  // Serial page.
  auto* serial = new QWidget(pages_);
  auto* sf = new QFormLayout(serial);
  port_ = new QComboBox(serial);
  port_->setObjectName(QStringLiteral("Port"));
  std::vector<int> numbers;
  for (const auto& p : ports) numbers.push_back(p.number);
  for (const std::string& name : SerialPortNames(numbers)) {
    // The number is taken back from the name to find the matching offer; a name without one is
    // listed bare, with no device in brackets.
    const int n = PortNumberFromText(name);
    QString text = ToQString(name);
    for (const auto& p : ports)
      if (p.number == n) {
        text += QStringLiteral("  (") + p.device;
        if (!p.description.isEmpty()) text += QStringLiteral(", ") + p.description;
        text += QLatin1Char(')');
      }
    // The label may carry device and description, so the plain name is kept as item data; findData
    // below and Form() work with that, not with the visible text.
    port_->addItem(text, ToQString(name));
  }
  // findData gives -1 when the stored port is not in the list; the first entry is then selected
  // instead.
  port_->setCurrentIndex(std::max(0, port_->findData(ToQString(form_.serialPort))));
  sf->addRow(tr("&Port"), port_);
  baud_ = new QComboBox(serial);
  baud_->setObjectName(QStringLiteral("Baudrate"));
  baud_->setEditable(true);
  baud_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& b : BaudEntries()) baud_->addItem(ToQString(b));
  // Filled in last for the same reason as the address history; the stored rate need not be one of
  // the entries.
  baud_->setEditText(ToQString(form_.baudRate));
  sf->addRow(tr("&Baudrate"), baud_);
  serialAddress_ = NumberField(serial, QStringLiteral("SerialDriveAddress"));
  serialAddress_->setText(ToQString(form_.serialDriveAddress));
  serialAddress_->setToolTip(tr("1 to 247, or demo for the built-in demonstration drive"));
  sf->addRow(tr("Drive &Address"), serialAddress_);
  parity_ = new QComboBox(serial);
  parity_->setObjectName(QStringLiteral("Parity"));
  for (const std::string& p : ParityEntries()) parity_->addItem(ToQString(p));
  parity_->setCurrentIndex(form_.parityIndex);
  sf->addRow(tr("P&arity"), parity_);
  // Depends on the ports passed in, not on the names in the list, which SerialPortNames decides.
  if (ports.empty()) {
    auto* none = new QLabel(tr("No serial port was found on this computer."), serial);
    none->setObjectName(QStringLiteral("NoPorts"));
    none->setWordWrap(true);
    sf->addRow(none);
  }
  pages_->addWidget(serial);

  // Modbus/TCP page.
  auto* tcp = new QWidget(pages_);
  auto* tf = new QFormLayout(tcp);
  tcpAddress_ = new QComboBox(tcp);
  tcpAddress_->setObjectName(QStringLiteral("TcpAddress"));
  tcpAddress_->setMinimumWidth(220);
  tcpPort_ = NumberField(tcp, QStringLiteral("TcpPort"));
  FillHistory(tcpAddress_, tcpPort_, form_.tcpHistory, form_.tcpAddress, form_.tcpPort);
  tcpAddress_->setToolTip(tr("IP address (192.168.0.20, fd00::20) or host name"));
  tf->addRow(tr("&IP Address"), tcpAddress_);
  tcpDriveAddress_ = NumberField(tcp, QStringLiteral("TcpDriveAddress"));
  tcpDriveAddress_->setText(ToQString(form_.tcpDriveAddress));
  tf->addRow(tr("Drive &Address"), tcpDriveAddress_);
  tf->addRow(tr("Port &Number"), tcpPort_);
  pages_->addWidget(tcp);

  // Meshlane page.
  auto* mesh = new QWidget(pages_);
  auto* mf = new QFormLayout(mesh);
  meshAddress_ = new QComboBox(mesh);
  meshAddress_->setObjectName(QStringLiteral("MeshlaneAddress"));
  meshAddress_->setMinimumWidth(220);
  meshPort_ = NumberField(mesh, QStringLiteral("MeshlanePort"));
  FillHistory(meshAddress_, meshPort_, form_.meshlaneHistory, form_.meshlaneAddress, form_.meshlanePort);
  mf->addRow(tr("&IP Address"), meshAddress_);
  mf->addRow(tr("Port &Number"), meshPort_);
  pages_->addWidget(mesh);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &CDriveConnectionDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(kind_, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDriveConnectionDlg::ShowPage);
  kind_->setCurrentIndex(form_.kind);
  // Needed besides the connection: the box already stands at index 0, so setting kind 0 sends no
  // change signal and the other two pages would stay enabled. For another kind ShowPage() runs
  // twice with the same outcome.
  ShowPage(form_.kind);
}

void CDriveConnectionDlg::ShowPage(int kind) {
  pages_->setCurrentIndex(kind);
  // Only the shown page takes part in the tab order.
  for (int i = 0; i < pages_->count(); ++i) pages_->widget(i)->setEnabled(i == kind);
}

ConnectionForm CDriveConnectionDlg::Form() const {
  // Starting from form_ keeps what has no widget to read here, such as the address histories. All
  // three pages are read, including the disabled ones, so edits made before switching the type are
  // kept.
  ConnectionForm f = form_;
  f.kind = kind_->currentIndex();
  f.serialPort = FromQString(port_->currentData().toString());
  f.baudRate = FromQString(baud_->currentText());
  f.serialDriveAddress = FromQString(serialAddress_->text());
  f.parityIndex = parity_->currentIndex();
  f.tcpAddress = FromQString(tcpAddress_->currentText());
  f.tcpDriveAddress = FromQString(tcpDriveAddress_->text());
  f.tcpPort = FromQString(tcpPort_->text());
  f.meshlaneAddress = FromQString(meshAddress_->currentText());
  f.meshlanePort = FromQString(meshPort_->text());
  return f;
}

void CDriveConnectionDlg::Refuse(int page, QWidget* field, const QString& text) {
  // The page is switched first because that enables it, and a field on a disabled page cannot take
  // the focus. The focus is set after the message, once its box has closed.
  kind_->setCurrentIndex(page);
  showRefusal_(text);
  if (field) field->setFocus();
}

void CDriveConnectionDlg::accept() {
  const ConnectionForm f = Form();
  if (const auto problem = CheckConnectionForm(f)) {
    // Stays null for a problem whose field is not listed here; Refuse() then shows the page and
    // the message but moves no focus.
    QWidget* field = nullptr;
    if (problem->field == "serialDriveAddress") field = serialAddress_;
    if (problem->field == "baudRate") field = baud_;
    if (problem->field == "tcpDriveAddress") field = tcpDriveAddress_;
    if (problem->field == "tcpPort") field = tcpPort_;
    if (problem->field == "meshlanePort") field = meshPort_;
    if (problem->field == "tcpAddress") field = tcpAddress_;
    if (problem->field == "meshlaneAddress") field = meshAddress_;
    Refuse(problem->page, field, ToQString(problem->message));
    return;
  }
  const DriveConnectionChoice choice = ChoiceFromForm(f);
  // The demonstration drive and the network kinds open no serial device, so there is nothing to
  // test for them.
  if (choice.kind == 0 && !choice.demo) {
    // A port that exists but cannot be opened by this user is said so, with the way out.
    const std::string path = ResolveSerialDevice(choice.serialPort);
    if (!path.empty()) {
      // An empty answer means no objection, and so does an unset deviceCheck_.
      const std::string why = deviceCheck_ ? deviceCheck_(path) : std::string();
      if (!why.empty()) {
        Refuse(0, port_, ToQString(why));
        return;
      }
    }
  }
  // Nothing is stored before this point, so a refused or cancelled dialog leaves the settings as
  // they were. The choice is set before QDialog::accept() ends exec(), ready for the caller to
  // collect.
  form_ = f;
  choice_ = choice;
  SaveConnectionForm(settings_, f);
  QDialog::accept();
}

}  // namespace korvane
