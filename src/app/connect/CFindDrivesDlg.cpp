/*
 * Searches a link for drives without leaving the event loop and lets the user take one of those
 * found. StartSearch turns the fields into a plan and a CDriveScan; stepTimer_ then calls Step,
 * whose hits reach the table model through a listener. Whether it runs out or is stopped, a search
 * ends in SearchEnded, which drops scan_, and a non-null scan_ is what counts as searching.
 * Choosing a row copies its hit to chosen_, stops the search and accepts the dialog.
 */
#include "CFindDrivesDlg.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "EdsLibrary.h"
#include "MessageIds.h"
#include "QtText.h"
#include "Strings.h"

namespace korvane {

// The drives found so far, one row each, with the texts the plain logic gives them.
class CFoundDrivesModel : public QAbstractTableModel {
 public:
  CFoundDrivesModel(QStringList headers, QObject* parent) : QAbstractTableModel(parent), headers_(std::move(headers)) {}

  // hits_ and rows_ grow together, so row i of each describes the same drive; Choose relies on
  // this. The new row's index is the size before the push: with two drives listed, row 2 is
  // announced, then filled.
  void Add(const ScanHit& hit, const FoundDriveRow& row) {
    beginInsertRows({}, static_cast<int>(hits_.size()), static_cast<int>(hits_.size()));
    hits_.push_back(hit);
    rows_.push_back(row);
    endInsertRows();
  }
  void Clear() {
    beginResetModel();
    hits_.clear();
    rows_.clear();
    endResetModel();
  }
  const std::vector<ScanHit>& Hits() const { return hits_; }
  const FoundDriveRow& Row(int row) const { return rows_[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : headers_.size(); }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
      return {};
    return headers_[section];
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const FoundDriveRow& r = Row(index.row());
    if (role == Qt::DisplayRole) {
      // Same order as the headers passed to the constructor; a change of columns must be made in
      // both, and in the limit of 6 below.
      const std::string* cells[] = {&r.link, &r.address, &r.driveType, &r.model, &r.version, &r.dataSheet};
      return index.column() < 6 ? ToQString(*cells[index.column()]) : QVariant();
    }
    // A drive that gave no identity cannot be chosen.
    if (role == Qt::ForegroundRole && !r.connectable) return QColor(Qt::darkRed);
    return {};
  }
  // Rows that cannot be chosen stay selectable; UpdateButtons and Choose keep them from being
  // accepted.
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
  }

 private:
  QStringList headers_;
  std::vector<ScanHit> hits_;
  std::vector<FoundDriveRow> rows_;
};

namespace {

// How often the search is stepped while it runs: each step only takes what the links have
// done meanwhile, so a short interval keeps the serial line's pace without busy waiting.
constexpr int kStepIntervalMs = 4;

// A text field with its label on a page's form.
QLineEdit* AddField(QFormLayout* form, const QString& label, const QString& name, const std::string& text,
                    const QString& tip) {
  // The parent comes from the layout, so the form must already be installed on its page.
  auto* edit = new QLineEdit(ToQString(text), form->parentWidget());
  edit->setObjectName(name);
  edit->setToolTip(tip);
  form->addRow(label, edit);
  return edit;
}

// The words this dialog shares with the Drive Connection dialog, in that dialog's translation.
QString ConnectionText(const char* text) { return QCoreApplication::translate("korvane::CDriveConnectionDlg", text); }

}  // namespace

CFindDrivesDlg::CFindDrivesDlg(const FindDrivesForm& defaults, const CEdsLibrary& library, QWidget* parent)
    : QDialog(parent), library_(library) {
  setObjectName(QStringLiteral("FindDrivesDlg"));
  setWindowTitle(tr("Find Drives"));
  showRefusal_ = [this](const QString& text) { QMessageBox::warning(this, ToQString(LoadString(STR_KORVANE)), text); };

  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  kind_ = new QComboBox(this);
  kind_->setObjectName(QStringLiteral("FindConnectionType"));
  kind_->addItems({ConnectionText("Serial Port"), ConnectionText("Modbus/TCP"), ConnectionText("Meshlane")});
  top->addRow(ConnectionText("Connection &Type"), kind_);
  layout->addLayout(top);

  pages_ = new QStackedWidget(this);
  // addWidget returns the new page's index, and widget turns it back into the page that the form
  // layout is installed on. Calls must follow the order of the kinds above, since ShowPage uses
  // the kind as page index.
  const auto addPage = [this] { return new QFormLayout(pages_->widget(pages_->addWidget(new QWidget(pages_)))); };
  QFormLayout* sf = addPage();
  QWidget* serial = sf->parentWidget();
  port_ = AddField(sf, ConnectionText("&Port"), QStringLiteral("FindPort"), defaults.serialPort,
                   tr("A port such as Com1, or the path of a serial device such as /dev/ttyUSB0"));
  baudRates_ = AddField(sf, tr("&Baud rates"), QStringLiteral("FindBaudRates"), defaults.baudRates,
                        tr("One or more baud rates, such as 9600, 19200"));
  auto* parities = new QHBoxLayout;
  const std::vector<std::string> parityNames = ParityEntries();
  static const char* const kParityNames[] = {"FindParityNone", "FindParityOdd", "FindParityEven"};
  for (int i = 0; i < 3; ++i) {
    parity_[i] =
        new QCheckBox(i < static_cast<int>(parityNames.size()) ? ToQString(parityNames[i]) : QString(), serial);
    parity_[i]->setObjectName(QString::fromLatin1(kParityNames[i]));
    parity_[i]->setChecked(defaults.parities[i]);
    parities->addWidget(parity_[i]);
  }
  parities->addStretch();
  sf->addRow(tr("Parities"), parities);
  addresses_ = AddField(sf, tr("&Addresses"), QStringLiteral("FindAddresses"), defaults.addresses,
                        tr("Drive addresses to ask, such as 1-247 or 1,5,10-20"));

  QFormLayout* tf = addPage();
  hosts_ = AddField(tf, tr("&Hosts"), QStringLiteral("FindTcpHosts"), defaults.tcpHosts,
                    tr("Addresses with an optional port: 192.168.0.20:502, a range 192.168.0.10-40 or a network "
                       "192.168.0.0/24"));
  units_ = AddField(tf, tr("&Units"), QStringLiteral("FindUnits"), defaults.units,
                    tr("Drive addresses (unit ids) to ask at each host, such as 1 or 1-247"));

  endpoints_ =
      AddField(addPage(), tr("&Endpoints"), QStringLiteral("FindMeshlaneEndpoints"), defaults.meshlaneEndpoints,
               tr("Addresses with their ports: 192.168.0.20:48556, or ports 192.168.0.20:48556-48560"));
  layout->addWidget(pages_);

  auto* run = new QHBoxLayout;
  start_ = new QPushButton(tr("&Search"), this);
  start_->setObjectName(QStringLiteral("FindStart"));
  stop_ = new QPushButton(tr("St&op"), this);
  stop_->setObjectName(QStringLiteral("FindStop"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("FindProgress"));
  // A range of 0 to 0 would show the moving busy indicator, so an idle bar gets 0 to 1.
  // StartSearch and Step keep the maximum at 1 or more for the same reason.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  run->addWidget(start_);
  run->addWidget(stop_);
  run->addWidget(progress_, 1);
  layout->addLayout(run);

  model_ = new CFoundDrivesModel(
      {tr("Link"), tr("Address"), tr("Drive Type"), tr("Model"), tr("Software Version"), tr("Data Sheet")}, this);
  list_ = new QTableView(this);
  list_->setObjectName(QStringLiteral("FoundDrives"));
  // setModel creates the selection model, so it has to come before the connection to
  // selectionModel() below.
  list_->setModel(model_);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  list_->setWordWrap(false);
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->setMinimumSize(840, 200);
  layout->addWidget(list_, 1);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("FindStatus"));
  status_->setWordWrap(true);
  layout->addWidget(status_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(ConnectionText("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(ConnectionText("Cancel"));
  layout->addWidget(buttons);

  connect(kind_, qOverload<int>(&QComboBox::currentIndexChanged), this, &CFindDrivesDlg::ShowPage);
  connect(start_, &QPushButton::clicked, this, &CFindDrivesDlg::StartSearch);
  connect(stop_, &QPushButton::clicked, this, &CFindDrivesDlg::StopSearch);
  connect(buttons, &QDialogButtonBox::accepted, this, &CFindDrivesDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CFindDrivesDlg::reject);
  connect(list_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { Choose(index.row()); });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CFindDrivesDlg::UpdateButtons);
  stepTimer_.setTimerType(Qt::PreciseTimer);
  stepTimer_.setInterval(kStepIntervalMs);
  connect(&stepTimer_, &QTimer::timeout, this, &CFindDrivesDlg::Step);

  kind_->setCurrentIndex(defaults.kind);
  // Called directly as well because the signal comes only on a change, and a default kind of 0 is
  // already current.
  ShowPage(defaults.kind);
  UpdateButtons();
}

// A search still running is dropped with scan_, without a pass through SearchEnded; stepTimer_ is
// declared after scan_ and so is destroyed before it.
CFindDrivesDlg::~CFindDrivesDlg() = default;

const std::vector<ScanHit>& CFindDrivesDlg::Found() const { return model_->Hits(); }

void CFindDrivesDlg::ShowPage(int kind) {
  pages_->setCurrentIndex(kind);
  for (int i = 0; i < pages_->count(); ++i) pages_->widget(i)->setEnabled(i == kind);
}

FindDrivesForm CFindDrivesDlg::Form() const {
  FindDrivesForm f;
  f.kind = kind_->currentIndex();
  f.serialPort = FromQString(port_->text().trimmed());
  f.baudRates = FromQString(baudRates_->text());
  for (int i = 0; i < 3; ++i) f.parities[i] = parity_[i]->isChecked();
  f.addresses = FromQString(addresses_->text());
  f.tcpHosts = FromQString(hosts_->text());
  f.units = FromQString(units_->text());
  f.meshlaneEndpoints = FromQString(endpoints_->text());
  return f;
}

void CFindDrivesDlg::StartSearch() {
  // Ends any running search first, so its links are closed before the new one needs them, perhaps
  // the same serial port.
  StopSearch();
  ScanPlan plan;
  // A refused plan returns before the list is cleared, so earlier results stay visible while the
  // input is corrected. The fields map takes problem->field to the widget to focus; parities uses
  // the first check box, and a name outside the map gets the message only.
  if (const auto problem = MakeFindPlan(Form(), plan)) {
    const std::map<std::string, QWidget*> fields = {
        {"serialPort", port_}, {"baudRates", baudRates_}, {"parities", parity_[0]},         {"addresses", addresses_},
        {"tcpHosts", hosts_},  {"units", units_},         {"meshlaneEndpoints", endpoints_}};
    showRefusal_(ToQString(problem->message));
    if (const auto field = fields.find(problem->field); field != fields.end()) field->second->setFocus();
    return;
  }
  model_->Clear();
  chosen_.reset();
  scan_ = std::make_unique<CDriveScan>(std::move(plan));
  // Set before the first Step so that no hit is missed. It runs inside scan_->Step, matches the
  // hit against the library and appends it to the table.
  scan_->SetHitListener([this](const ScanHit& hit) {
    model_->Add(hit, MakeFoundDriveRow(hit, MatchScanHit(library_, hit)));
    // Each column as wide as its texts, the last one taking what is left.
    for (int column = 0; column + 1 < model_->columnCount(); ++column) list_->resizeColumnToContents(column);
  });
  progress_->setRange(0, std::max(1, scan_->Total()));
  progress_->setValue(0);
  status_->setText(tr("Searching..."));
  // Everything is in place before the direct call of Step, since that call can already end the
  // search: SearchEnded must then find the timer to stop and have the last word on status and
  // buttons. The update is also needed because resetting the model drops the selection without a
  // selectionChanged signal.
  stepTimer_.start();
  UpdateButtons();
  // The first probes go out at once.
  Step();
}

void CFindDrivesDlg::Step() {
  if (!scan_) return;
  const bool more = scan_->Step();
  // Step may have ended the search through a listener; look again.
  if (!scan_) return;
  progress_->setMaximum(std::max(1, scan_->Total()));
  progress_->setValue(scan_->Done());
  if (!more) SearchEnded(false);
}

void CFindDrivesDlg::StopSearch() {
  if (scan_) SearchEnded(true);
}

// Needs a live scan_, which both callers check. The failures are read before scan_ is released,
// and the count covers every row, including drives that cannot be chosen. A stopped search with 3
// rows and one failed link gives two lines of status.
void CFindDrivesDlg::SearchEnded(bool stopped) {
  stepTimer_.stop();
  if (stopped) scan_->Cancel();
  QStringList lines;
  lines << (stopped ? tr("Search stopped. Drives found: %1") : tr("Search finished. Drives found: %1"))
               .arg(model_->rowCount());
  for (const ScanLinkFailure& failure : scan_->LinkFailures())
    lines << tr("The link could not be used: %1").arg(ToQString(failure.text));
  status_->setText(lines.join(QLatin1Char('\n')));
  // A finished search fills the bar; a stopped one leaves it at the point reached.
  if (!stopped) progress_->setValue(progress_->maximum());
  // Closes every link the search still had open.
  scan_.reset();
  // Comes after the reset, because IsSearching looks at scan_ to decide whether Stop is enabled.
  UpdateButtons();
}

void CFindDrivesDlg::UpdateButtons() {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  ok_->setEnabled(!rows.isEmpty() && model_->Row(rows.front().row()).connectable);
  stop_->setEnabled(IsSearching());
  // Enter chooses the selected drive once there is one, and searches before.
  ok_->setDefault(ok_->isEnabled());
  start_->setDefault(!ok_->isEnabled());
}

// Both OK and a double click end here. The hit is copied before the dialog closes, and
// QDialog::accept is called directly, as this class's accept would come back to Choose. A row
// outside the table or without an identity changes nothing.
void CFindDrivesDlg::Choose(int row) {
  if (row < 0 || row >= model_->rowCount() || !model_->Row(row).connectable) return;
  chosen_ = model_->Hits()[static_cast<size_t>(row)];
  StopSearch();
  QDialog::accept();
}

// With no row selected the dialog stays open.
void CFindDrivesDlg::accept() {
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  if (!rows.isEmpty()) Choose(rows.front().row());
}

// Esc and closing the window arrive here too, so they also end a running search.
void CFindDrivesDlg::reject() {
  StopSearch();
  QDialog::reject();
}

}  // namespace korvane
