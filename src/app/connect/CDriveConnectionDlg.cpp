/*
 * Builds the list of serial devices to offer and runs the dialog in which a user picks and checks
 * a drive link. The three link kinds share one index: combo box entry, stacked page and the
 * timeout_ and retries_ slots. ShowForm writes a ConnectionForm into the widgets and Form reads it
 * back, so stored values and a found drive reach the fields the same way. accept checks the form,
 * may test the serial device, and only then updates form_ and choice_ and saves.
 */
#include "CDriveConnectionDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <map>

#include "CFindDrivesDlg.h"
#include "FindDrives.h"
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
  for (const auto& e : history.entries) list->addItem(ToQString(e.address), static_cast<int>(e.port));
  list->setEditText(ToQString(address));
  port->setText(ToQString(portText));
  const uint16_t defaultPort = history.defaultPort;
  // Both handlers are connected after the texts are set. Earlier, an address outside the list
  // would have fired editTextChanged and put the default port over portText.
  QObject::connect(list, qOverload<int>(&QComboBox::activated), port,
                   [list, port](int index) { port->setText(QString::number(list->itemData(index).toInt())); });
  QObject::connect(list, &QComboBox::editTextChanged, port, [list, port, defaultPort](const QString& text) {
    // Text that matches an entry leaves the port as it is; picking an entry sets it through
    // activated above. With a defaultPort of 502, typing a host that is not listed shows 502.
    const int index = list->findText(text);
    if (index < 0) port->setText(QString::number(defaultPort));
  });
}

}  // namespace

std::vector<SerialPortOffer> SystemSerialPorts() {
  // The number a device serves as: the first port number that maps to it.
  std::map<std::string, int> numberOf;
  // Counting down lets the lowest number win, since a later write replaces an earlier one: if 5
  // and 2 map to one device, the map ends with 2.
  for (int n = kMaxPortNumber; n >= 1; --n) numberOf[ResolveSerialDevice(n)] = n;
  std::map<std::string, std::string> descriptionOf;
  std::vector<SerialPortOffer> offers;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
    const std::string path = FromQString(info.systemLocation());
    const auto number = numberOf.find(path);
    descriptionOf[path] = FromQString(info.description());
    // Number 0 marks a device that none of the numbers 1 to 10 maps to; it is offered by path.
    offers.push_back({number == numberOf.end() ? 0 : number->second, path, descriptionOf[path], {}});
  }
  // Aliases need the finished descriptionOf map: each takes its target's description, or an empty
  // one when the target was not among the listed ports.
  for (const SerialDeviceAlias& alias : SerialDeviceAliases()) {
    const auto known = descriptionOf.find(alias.target);
    offers.push_back({0, alias.path, known == descriptionOf.end() ? std::string() : known->second, alias.target});
  }
  return offers;
}

// settings is kept by reference and written on OK, so it must outlive the dialog.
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
  // The order fixes the kind numbers 0, 1 and 2, so the pages must be added in the same order and
  // AddAdvanced given the matching number.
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
  // Any device path may be typed (a pseudo-terminal, an adapter by its stable name).
  port_->setEditable(true);
  port_->setInsertPolicy(QComboBox::NoInsert);
  port_->setMinimumWidth(260);
  port_->setToolTip(tr("A port from the list, or the path of a serial device such as /dev/ttyUSB0"));
  // The entry's text is for the user and its value, kept as item data, is what the form stores;
  // ShowForm and Form translate between them.
  for (const SerialPortEntry& e : SerialPortEntries(ports)) port_->addItem(ToQString(e.text), ToQString(e.value));
  sf->addRow(tr("&Port"), port_);
  baud_ = new QComboBox(serial);
  baud_->setObjectName(QStringLiteral("Baudrate"));
  baud_->setEditable(true);
  baud_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& b : BaudEntries()) baud_->addItem(ToQString(b));
  sf->addRow(tr("&Baudrate"), baud_);
  serialAddress_ = NumberField(serial, QStringLiteral("SerialDriveAddress"));
  serialAddress_->setToolTip(tr("1 to 247, or demo for the built-in demonstration drive"));
  sf->addRow(tr("Drive &Address"), serialAddress_);
  parity_ = new QComboBox(serial);
  parity_->setObjectName(QStringLiteral("Parity"));
  for (const std::string& p : ParityEntries()) parity_->addItem(ToQString(p));
  sf->addRow(tr("P&arity"), parity_);
  if (ports.empty()) {
    auto* none = new QLabel(tr("No serial port was found on this computer."), serial);
    none->setObjectName(QStringLiteral("NoPorts"));
    none->setWordWrap(true);
    sf->addRow(none);
  }
  AddAdvanced(serial, sf, 0, QStringLiteral("Serial"));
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
  tf->addRow(tr("Drive &Address"), tcpDriveAddress_);
  tf->addRow(tr("Port &Number"), tcpPort_);
  AddAdvanced(tcp, tf, 1, QStringLiteral("Tcp"));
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
  AddAdvanced(mesh, mf, 2, QStringLiteral("Meshlane"));
  pages_->addWidget(mesh);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  // Find Drives stands apart from OK and Cancel, on the left.
  find_ = new QPushButton(tr("&Find Drives..."), this);
  find_->setObjectName(QStringLiteral("FindDrives"));
  find_->setToolTip(tr("Search the link for drives and connect to one of them"));
  find_->setVisible(false);
  connect(find_, &QPushButton::clicked, this, &CDriveConnectionDlg::FindDrives);
  connect(buttons, &QDialogButtonBox::accepted, this, &CDriveConnectionDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(find_);
  bottom->addWidget(buttons, 1);
  layout->addLayout(bottom);

  connect(kind_, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDriveConnectionDlg::ShowPage);
  ShowForm(form_);
}

void CDriveConnectionDlg::ShowForm(const ConnectionForm& form) {
  // Looks the stored value up among the item data. A path that is not offered, say /dev/pts/3,
  // clears the selection and is shown as plain text, which Form hands back as a path.
  const int stored = port_->findData(ToQString(form.serialPort));
  if (stored >= 0) {
    port_->setCurrentIndex(stored);
  } else {
    port_->setCurrentIndex(-1);
    port_->setEditText(ToQString(form.serialPort));
  }
  baud_->setEditText(ToQString(form.baudRate));
  serialAddress_->setText(ToQString(form.serialDriveAddress));
  parity_->setCurrentIndex(form.parityIndex);
  // Each port after its address: an address that is not in the list resets the port shown.
  tcpAddress_->setEditText(ToQString(form.tcpAddress));
  tcpPort_->setText(ToQString(form.tcpPort));
  tcpDriveAddress_->setText(ToQString(form.tcpDriveAddress));
  meshAddress_->setEditText(ToQString(form.meshlaneAddress));
  meshPort_->setText(ToQString(form.meshlanePort));
  for (int kind = 0; kind < 3; ++kind) {
    timeout_[kind]->setText(ToQString(form.timing[kind].timeoutMs));
    retries_[kind]->setText(ToQString(form.timing[kind].retries));
  }
  kind_->setCurrentIndex(form.kind);
  // setCurrentIndex signals only a change. The box starts at 0, so showing kind 0 would not call
  // ShowPage and would leave the other two pages enabled.
  ShowPage(form.kind);
}

void CDriveConnectionDlg::SetLibrary(const CEdsLibrary* library) {
  library_ = library;
  find_->setVisible(library_ != nullptr);
}

// The search starts from the fields as they stand, even if unsaved. True says a drive was chosen,
// not that the dialog closed: accept can still refuse the values, which then remain in the fields
// for correction.
bool CDriveConnectionDlg::FindDrives() {
  if (!library_) return false;
  CFindDrivesDlg find(FindFormFromConnection(Form()), *library_, this);
  if (find.exec() != QDialog::Accepted || !find.Chosen()) return false;
  ShowForm(FormForFoundDrive(Form(), find.Chosen()->Choice()));
  accept();
  return true;
}

// Fills timeout_[kind] and retries_[kind], which ShowForm and Form use for all three kinds, so it
// must have run for each before either is called. The prefix keeps object names apart: Serial
// gives SerialAdvanced, SerialTimeout and SerialRetries.
void CDriveConnectionDlg::AddAdvanced(QWidget* page, QFormLayout* layout, int kind, const QString& prefix) {
  auto* box = new QGroupBox(tr("Advanced"), page);
  box->setObjectName(prefix + QStringLiteral("Advanced"));
  auto* form = new QFormLayout(box);
  timeout_[kind] = NumberField(box, prefix + QStringLiteral("Timeout"));
  timeout_[kind]->setToolTip(tr("How long the link waits for the drive's answer, 10 to 60000 ms"));
  form->addRow(tr("Answer time-&out (ms)"), timeout_[kind]);
  retries_[kind] = NumberField(box, prefix + QStringLiteral("Retries"));
  retries_[kind]->setToolTip(tr("How often a request the drive did not answer is sent again, 0 to 15"));
  form->addRow(tr("&Retries"), retries_[kind]);
  layout->addRow(box);
}

// Disabled pages keep their texts, so switching the type loses no input and Form can still read
// every page.
void CDriveConnectionDlg::ShowPage(int kind) {
  pages_->setCurrentIndex(kind);
  // Only the shown page takes part in the tab order.
  for (int i = 0; i < pages_->count(); ++i) pages_->widget(i)->setEnabled(i == kind);
}

ConnectionForm CDriveConnectionDlg::Form() const {
  // Starts from the last loaded or accepted form so that members without a widget, such as the
  // address histories, are carried along.
  ConnectionForm f = form_;
  f.kind = kind_->currentIndex();
  // An entry of the list gives its port; anything else is the device path as typed.
  const QString typed = port_->currentText().trimmed();
  // Searched by the text shown, not by currentIndex, which can still point to an earlier entry
  // after the user has typed something else.
  const int entry = port_->findText(typed);
  f.serialPort = FromQString(entry >= 0 ? port_->itemData(entry).toString() : typed);
  f.baudRate = FromQString(baud_->currentText());
  f.serialDriveAddress = FromQString(serialAddress_->text());
  f.parityIndex = parity_->currentIndex();
  f.tcpAddress = FromQString(tcpAddress_->currentText());
  f.tcpDriveAddress = FromQString(tcpDriveAddress_->text());
  f.tcpPort = FromQString(tcpPort_->text());
  f.meshlaneAddress = FromQString(meshAddress_->currentText());
  f.meshlanePort = FromQString(meshPort_->text());
  for (int kind = 0; kind < 3; ++kind)
    f.timing[kind] = {FromQString(timeout_[kind]->text()), FromQString(retries_[kind]->text())};
  return f;
}

// The page is switched first, so the message appears over the page it concerns and the field is
// enabled when it gets the focus; a widget on a disabled page cannot take it. A null field means
// the message alone.
void CDriveConnectionDlg::Refuse(int page, QWidget* field, const QString& text) {
  kind_->setCurrentIndex(page);
  showRefusal_(text);
  if (field) field->setFocus();
}

// Nothing is stored until every check has passed: each refusal returns early with the dialog open
// and form_, choice_ and the settings untouched.
void CDriveConnectionDlg::accept() {
  const ConnectionForm f = Form();
  if (const auto problem = CheckConnectionForm(f)) {
    // A field name not matched below leaves this null. Time-out and retries exist once per page,
    // so problem->page, which must be 0 to 2, selects the widget.
    QWidget* field = nullptr;
    if (problem->field == "serialDriveAddress") field = serialAddress_;
    if (problem->field == "baudRate") field = baud_;
    if (problem->field == "tcpDriveAddress") field = tcpDriveAddress_;
    if (problem->field == "tcpPort") field = tcpPort_;
    if (problem->field == "meshlanePort") field = meshPort_;
    if (problem->field == "tcpAddress") field = tcpAddress_;
    if (problem->field == "meshlaneAddress") field = meshAddress_;
    if (problem->field == "serialPort") field = port_;
    if (problem->field == "timeout") field = timeout_[problem->page];
    if (problem->field == "retries") field = retries_[problem->page];
    Refuse(problem->page, field, ToQString(problem->message));
    return;
  }
  const DriveConnectionChoice choice = ChoiceFromForm(f);
  // Only a real serial drive has a device to test; the network kinds and the demo drive skip this.
  // An empty path or an empty deviceCheck_ also passes without a test.
  if (choice.kind == COMMS_KIND_SERIAL && !choice.demo) {
    // A port that exists but cannot be opened by this user is said so, with the way out.
    const std::string path = ResolveSerialDevice(choice.serialPort, choice.serialDevice);
    if (!path.empty()) {
      const std::string why = deviceCheck_ ? deviceCheck_(path) : std::string();
      if (!why.empty()) {
        Refuse(0, port_, ToQString(why));
        return;
      }
    }
  }
  form_ = f;
  choice_ = choice;
  SaveConnectionForm(settings_, f);
  QDialog::accept();
}

}  // namespace korvane
