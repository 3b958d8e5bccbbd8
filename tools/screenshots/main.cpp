// Saves PNG pictures of the desktop program's windows and dialogs in one language.
// Usage: korvane-shots OUTDIR LANGUAGE-NAME   (e.g. "German"); settings come from
// XDG_CONFIG_HOME, so run it with a fresh one.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>

#include "AppMain.h"
#include "CCheckConnectionDlg.h"
#include "CConversionReportDlg.h"
#include "CDifferentDriveDlg.h"
#include "CDontShowAgainDlg.h"
#include "CDriveChooserDlg.h"
#include "CDriveConnectionDlg.h"
#include "CDriveInfoDlg.h"
#include "CDriveSession.h"
#include "CEdsMaintDlg.h"
#include "CFindDrivesDlg.h"
#include "CKorvaneApp.h"
#include "CMainFrame.h"
#include "CNoEdsDlg.h"
#include "CParamListModel.h"
#include "CParamView.h"
#include "CQtSettings.h"
#include "CStatusFrame.h"
#include "CWriteHistoryWnd.h"
#include "DocCommands.h"
#include "DrivePrompts.h"
#include "EdsLibrary.h"
#include "InstallPaths.h"
#include "LanguageDialogs.h"
#include "MessageIds.h"
#include "ParamConvert.h"
#include "ParamDoc.h"
#include "ParamInfo.h"
#include "ParamListLogic.h"
#include "ParamSet.h"
#include "PrintJobs.h"
#include "QtText.h"
#include "Strings.h"
#include "UserPrompts.h"

using namespace korvane;

namespace {

QString g_out;
QString g_prefix;

void Save(QWidget* w, const QString& name) {
  QApplication::processEvents();
  if (w->width() < 8 || w->height() < 8) return;  // an empty menu
  const QString path = g_out + QStringLiteral("/") + g_prefix + QStringLiteral("-") + name + QStringLiteral(".png");
  if (!w->grab().save(path)) std::fprintf(stderr, "korvane-shots: cannot write %s\n", qPrintable(path));
}

// Lets the event loop run (timers, drive traffic) for a while.
void Settle(int ms) {
  QEventLoop settle;
  QTimer::singleShot(ms, &settle, &QEventLoop::quit);
  settle.exec();
}

// The status window's Start and Stop commands.
constexpr int kStartCommand = 32808;
constexpr int kStopCommand = 32809;

// Grabs the modal dialog `open` brings up, then closes it. A dialog that draws its contents
// late (the print preview) gets `delayMs` and the size `size` first.
void ShotOfModal(const QString& name, const std::function<void()>& open, int delayMs = 300, QSize size = QSize()) {
  QTimer::singleShot(delayMs, [name, size] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      std::fprintf(stderr, "korvane-shots: no dialog for %s\n", qPrintable(name));
      return;
    }
    if (size.isValid()) {
      modal->resize(size);
      QApplication::processEvents();
    }
    Save(modal, name);
    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
  });
  open();
}

// The list after Compare with Drive against the simulated drive of the sample file: a few
// values of the file are changed first, so that their rows are marked; then the same with
// only the differences shown.
void ShotsOfCompare(CMainFrame* frame, CParamDoc* doc, CParamView* view) {
  CDriveSession* session = doc->Drive().GetSession();
  auto* paramFrame = qobject_cast<CParamFrame*>(view->parentWidget());
  if (!session || !paramFrame || !doc->HasSet() || doc->GetParamSet()->GetDriveTypeCode() != 4) return;
  const QString bin = QCoreApplication::applicationDirPath();
  QProcess sim;
  sim.setProgram(bin + QStringLiteral("/korvane-drivesim"));
  sim.setArguments({QStringLiteral("--eds"), bin + QStringLiteral("/../EDS/zv-vector-sw3.7.kpe"),
                    QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--address"), QStringLiteral("10"),
                    QStringLiteral("--seed"), QStringLiteral("1")});
  sim.start();
  QByteArray out;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 10000 && !out.contains("ready") && sim.state() != QProcess::NotRunning) {
    sim.waitForReadyRead(200);
    out += sim.readAllStandardOutput();
  }
  int port = 0;
  for (const QByteArray& line : out.split('\n'))
    if (line.startsWith("tcp ")) port = line.mid(4).trimmed().toInt();
  DriveConnectionChoice choice;
  choice.kind = COMMS_KIND_MODBUS_TCP;
  choice.tcpAddress = "127.0.0.1";
  choice.tcpPort = static_cast<uint16_t>(port);
  choice.tcpDriveAddress = 10;
  if (port > 0 && session->Connect(choice) && doc->Drive().CheckConnectedDrive()) {
    // Three writable numbers near the top of the list get another value than the drive's.
    const CParamSet& set = *doc->GetParamSet();
    int changed = 0;
    for (int r = 0; r < view->ListModel()->rowCount() && changed < 3; ++r) {
      const CParamInfo* info = view->ListModel()->Info(r);
      if (info->GetPrimaryType() != TYPE_NUMERICAL || info->GetAccess() != READ_WRITE) continue;
      const std::string& name = info->GetSystemName();
      const double value = set.GetValue(name) != set.GetMax(name) ? set.GetMax(name) : set.GetMin(name);
      if (doc->ApplyUserValue(name, value)) ++changed;
    }
    view->scrollToTop();
    if (view->CompareWithDrive()) {
      clock.restart();
      while (view->IsTransferTimerActive() && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      view->clearSelection();
      Save(frame, QStringLiteral("param-compare"));
      paramFrame->OnlyDifferencesBox()->setChecked(true);
      Save(frame, QStringLiteral("param-compare-only"));
      paramFrame->OnlyDifferencesBox()->setChecked(false);
    }
    // Nothing to save when the program ends.
    doc->SetModifiedFlag(false);
  } else {
    std::fprintf(stderr, "korvane-shots: no simulated drive for the comparison\n");
  }
  session->Disconnect();
  sim.terminate();
  if (!sim.waitForFinished(3000)) sim.kill();
}

// The Favourites of the Groups menu: empty with its hint, the context menu that marks rows,
// and the list of the marked ones. They are removed again afterwards.
void ShotsOfFavourites(CMainFrame* frame, CParamView* view) {
  const auto show = [frame](int command) {
    for (QAction* a : frame->GroupsMenuWidget()->actions())
      if (a->data().toInt() == command) a->trigger();
    QApplication::processEvents();
  };
  show(ID_GROUP_FAVOURITES);
  Save(frame, QStringLiteral("param-favourites-empty"));
  show(ID_GROUP_ALL);
  view->scrollToTop();
  view->clearSelection();
  for (int row : {1, 3, 4})
    view->selectionModel()->select(view->ListModel()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  frame->UpdateCommandStates();
  if (auto* menu = frame->findChild<QMenu*>(QStringLiteral("ParamContextMenu"))) {
    menu->popup(view->viewport()->mapToGlobal(view->visualRect(view->ListModel()->index(4, 2)).center()));
    QApplication::processEvents();
    Save(menu, QStringLiteral("param-favourites-menu"));
    menu->hide();
  }
  view->AddSelectedToFavourites();
  show(ID_GROUP_FAVOURITES);
  view->clearSelection();
  Save(frame, QStringLiteral("param-favourites"));
  view->selectAll();
  view->RemoveSelectedFromFavourites();
  show(ID_GROUP_ALL);
  view->clearSelection();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: korvane-shots OUTDIR LANGUAGE\n");
    return 2;
  }
  SetProgramFilePath(QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString());
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Zentrik"));
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  g_out = QString::fromLocal8Bit(argv[1]);
  const QString language = QString::fromLocal8Bit(argv[2]);
  g_prefix = language == QLatin1String("German")    ? QStringLiteral("de")
             : language == QLatin1String("Spanish") ? QStringLiteral("es")
                                                    : QStringLiteral("en");
  QDir().mkpath(g_out);

  CKorvaneApp korvane;
  StartOptions options;
  options.splash = false;
  options.systemLanguage = language;
  if (argc > 3) options.file = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
  korvane.Start(options);
  CMainFrame* frame = korvane.Frame();
  frame->showNormal();
  frame->resize(1100, 700);

  QTimer::singleShot(800, [&] {
    Save(frame, QStringLiteral("main-window"));
    // Each menu of the parameter window, opened under its title.
    int i = 0;
    for (QAction* top : frame->menuBar()->actions()) {
      QMenu* menu = top->menu();
      if (!menu) continue;
      frame->UpdateCommandStates();
      menu->popup(frame->mapToGlobal(QPoint(10, 10)));
      QApplication::processEvents();
      Save(menu, QStringLiteral("menu-%1").arg(++i));
      menu->hide();
    }
    ShotOfModal(QStringLiteral("user-options"), [&] { korvane.RunUserOptions(frame); });
    ShotOfModal(QStringLiteral("language-select"), [&] {
      CLanguageSelectDlg dialog(frame);
      dialog.exec();
    });
    ShotOfModal(QStringLiteral("language-warning"), [&] { frame->ShowLanguageWarning(QStringLiteral("Status")); });
    for (int kind = 0; kind < 3; ++kind) {
      korvane.Settings().SetInt("COMMS_SETTINGS", "LastProtocol", kind);
      if (kind == COMMS_KIND_MODBUS_TCP) {
        korvane.Settings().SetString("COMMS_SETTINGS", "MBTCP_IP_ADDR_0", "192.168.10.20");
        korvane.Settings().SetString("COMMS_SETTINGS", "MBTCP_IP_ADDR_1", "drive-7.plant.local");
      }
      ShotOfModal(QStringLiteral("drive-connection-%1").arg(kind), [&] {
        CDriveConnectionDlg dialog(
            korvane.Settings(), frame,
            {{1, "/dev/ttyS0", "", ""},
             {5, "/dev/ttyUSB0", "FT232R USB UART", ""},
             {0, "/dev/ttyACM0", "USB CDC ACM", ""},
             {0, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "FT232R USB UART", "/dev/ttyUSB0"}});
        dialog.SetLibrary(&korvane.Library());
        dialog.exec();
      });
    }
    // Find Drives over the simulated drives' Modbus/TCP port (KORVANE_SHOTS_SIM_PORT), once
    // the search has gone through its units; without the simulator, as it opens.
    const int findPort = qEnvironmentVariableIntValue("KORVANE_SHOTS_SIM_PORT");
    ShotOfModal(
        QStringLiteral("find-drives"),
        [&] {
          FindDrivesForm form;
          form.kind = COMMS_KIND_MODBUS_TCP;
          form.tcpHosts = findPort > 0 ? "127.0.0.1:" + std::to_string(findPort) : "192.168.10.20";
          form.units = "1-16";
          CFindDrivesDlg dialog(form, korvane.Library(), frame);
          if (findPort > 0) QTimer::singleShot(0, &dialog, &CFindDrivesDlg::StartSearch);
          dialog.exec();
        },
        2500);
    // Its serial page as the Drive Connection dialog's serial page leaves it.
    ShotOfModal(QStringLiteral("find-drives-serial"), [&] {
      ConnectionForm connection;
      connection.serialPort = "/dev/ttyUSB0";
      connection.baudRate = "19200";
      CFindDrivesDlg dialog(FindFormFromConnection(connection), korvane.Library(), frame);
      dialog.exec();
    });
    ShotOfModal(QStringLiteral("checking-connection"), [&] {
      CCheckConnectionDlg dialog([] { return kIdentifyRunning; }, frame);
      dialog.Run();
    });
    // The parameter list with a file open: an open number editor with its special values,
    // then the Properties and Find dialogs of the same row.
    if (CParamView* view = frame->findChild<CParamView*>(); view && view->ListModel()->rowCount() > 0) {
      int row = -1;
      for (int r = 0; r < view->ListModel()->rowCount() && row < 0; ++r) {
        const CParamInfo* info = view->ListModel()->Info(r);
        if (info->GetPrimaryType() == TYPE_NUMERICAL && info->GetEntries().size() >= 1 &&
            (info->GetAccess() == READ_WRITE || info->GetAccess() == WRITE_ONLY) && r > 8)
          row = r;
      }
      if (row >= 0) {
        view->selectionModel()->select(view->ListModel()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(view->ListModel()->index(row, 0), QItemSelectionModel::NoUpdate);
        view->scrollTo(view->ListModel()->index(row, 0), QAbstractItemView::PositionAtCenter);
        view->StartEdit(row, false, QString());
        if (CNumberEntryCtrl* editor = view->NumberEditor()) editor->OpenList();
        QApplication::processEvents();
        Save(frame, QStringLiteral("param-number-editor"));
        view->CancelEdit();
        ShotOfModal(QStringLiteral("param-properties"), [&] { view->ShowProperties(); });
      }
      view->FindHistory().push_front("speed");
      ShotOfModal(QStringLiteral("param-find"), [&] { view->ShowFind(); });
      ShotsOfFavourites(frame, view);
      ShotsOfCompare(frame, korvane.Document(), view);
    }
    // The document dialogs, over the sample data sheets.
    ShotOfModal(QStringLiteral("drive-chooser"), [&] {
      DriveChooserRequest request;
      request.caption = LoadString(STR_NEW_FILE_CAPTION);
      request.library = &korvane.Library();
      request.initial = DriveIdentity{1, 2, 2.5};
      CDriveChooserDlg dialog(request, frame);
      dialog.exec();
    });
    ShotOfModal(QStringLiteral("different-drive"), [&] {
      CDifferentDriveDlg dialog(ToQString(LoadString(STR_DIFFERENT_SUBJECT)), frame);
      dialog.exec();
    });
    if (const CParamSet* set = korvane.Document()->GetParamSet()) {
      // The sample file converted to the other software version of its drive.
      CConversionRecord record;
      const auto converted = ConvertSet(*set, DriveIdentity{4, 1, 3.5}, &korvane.Library(), nullptr, nullptr, &record);
      if (converted)
        ShotOfModal(QStringLiteral("conversion-report"), [&] {
          CConversionReportDlg dialog(record, false, frame);
          dialog.exec();
        });
    }
    ShotOfModal(QStringLiteral("no-file-open"), [&] {
      CDontShowAgainDlg dialog(MSG_NO_FILE_OPEN, STR_ALWAYS_CREATE, 0, frame);
      dialog.exec();
    });
    ShotOfModal(QStringLiteral("drive-information"), [&] {
      CDriveInfoForm form;
      form.driveType = "ZV-4T0400 4 kW 400 V";
      form.modelSize = "4kW";
      form.softwareVersion = "3.7";
      form.versionLine = "PS - 1.0 - ES - 2.0 - EV - 2.0";
      form.driveName = "Conveyor 3";
      form.serialNumber = "ZV4-0012345";
      form.location = "Hall 2\r\nBay 4";
      form.motorManufacturer = "Acme Motors";
      form.motorModel = "AM-112M";
      form.motorWiring = "Delta";
      form.comments = "Commissioned after the gearbox change.";
      CDriveInfoDlg dialog(form, nullptr, frame);
      dialog.exec();
    });
    const CNoEdsOffer offer =
        MakeNoEdsOffer(korvane.Library(), EMissingKind::SOFTWARE_VERSION, DriveIdentity{4, 1, 3.6});
    ShotOfModal(QStringLiteral("no-eds"), [&] {
      CNoEdsDlg dialog(offer, QStringLiteral("https://korvane.example/"), QStringLiteral("https://korvane.example/"),
                       frame);
      dialog.exec();
    });
    ShotOfModal(QStringLiteral("no-eds-advanced"), [&] {
      CNoEdsAdvancedDlg dialog(offer, frame);
      dialog.exec();
    });
    // The data-sheet maintenance tool (closed with Cancel: nothing changes) and one sheet's
    // properties.
    ShotOfModal(QStringLiteral("eds-maintenance"), [&] {
      CEdsMaintDlg dialog(InstalledMaintenanceServices(korvane.Library(), GetEdsDir(), nullptr, &korvane.Settings()),
                          frame);
      dialog.Tree()->expandAll();
      if (QTreeWidgetItem* item = dialog.VersionItem(4, 3.7)) dialog.Tree()->setCurrentItem(item);
      dialog.exec();
    });
    const CEdsFile* sheet = nullptr;
    if (const EEdsLoadResult code = korvane.Library().LoadSheet(4, 3.7, sheet);
        code == EDS_LOAD_OK || code == EDS_LOAD_SHARED) {
      ShotOfModal(QStringLiteral("eds-properties"), [&] {
        CEdsPropertiesDlg dialog(*sheet, frame);
        dialog.exec();
      });
      korvane.Library().ReleaseSheet(sheet);
    }
    // Page Setup and the first page of the print preview of the open file.
    if (korvane.Document()->HasSet()) {
      ShotOfModal(QStringLiteral("page-setup"), [&] { RunPageSetup(frame, korvane.Document()->Printer()); });
      ShotOfModal(
          QStringLiteral("print-preview"),
          [&] { PrintFromWindow(frame, korvane.Document()->Printer(), PrintKind::Preview); }, 2000, QSize(900, 760));
    }
    if (frame->Action(cmd::kAbout)->isEnabled())
      ShotOfModal(QStringLiteral("about"), [&] { frame->Action(cmd::kAbout)->trigger(); });
    // Write History over the history the script's drive set left (KORVANE_HISTORY_FILE).
    frame->Action(cmd::kWriteHistory)->trigger();
    Settle(300);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* history = qobject_cast<CWriteHistoryWnd*>(w)) {
        Save(history, QStringLiteral("write-history"));
        history->close();
      }
    // The status window on the demo drive, once its values have come in.
    auto* status = qobject_cast<CStatusFrame*>(frame->StatusFrame());
    CDriveSession* session = korvane.Document()->Drive().GetSession();
    if (status && session) {
      session->SetDemoMode(true);
      frame->ActivateStatusWindow();
      status->SelectDrive(0);
      status->Activate();
      Settle(2500);
      Save(frame, QStringLiteral("status-window"));
      status->SetTrendVisible(true);
      Settle(2500);
      Save(frame, QStringLiteral("status-window-trend"));
      status->SetTrendVisible(false);
      status->Deactivate();
    }
    // The same against the simulated drive (KORVANE_SHOTS_SIM_PORT: its Modbus/TCP port,
    // address 10), started and running up.
    const int simPort = qEnvironmentVariableIntValue("KORVANE_SHOTS_SIM_PORT");
    if (status && session && simPort > 0) {
      frame->ActivateParamWindow();
      session->SetDemoMode(false);
      DriveConnectionChoice choice;
      choice.kind = COMMS_KIND_MODBUS_TCP;
      choice.tcpAddress = "127.0.0.1";
      choice.tcpPort = static_cast<uint16_t>(simPort);
      choice.tcpDriveAddress = 10;
      if (session->Connect(choice)) {
        frame->ActivateStatusWindow();
        status->Activate();
        Settle(2500);
        status->RunCommand(kStartCommand);
        Settle(3000);
        Save(frame, QStringLiteral("status-sim"));
        status->SetTrendVisible(true);
        Settle(2500);
        Save(frame, QStringLiteral("status-sim-trend"));
        status->SetTrendVisible(false);
        status->RunCommand(kStopCommand);
        Settle(300);
        status->Deactivate();
      } else {
        std::fprintf(stderr, "korvane-shots: cannot connect to the simulator on port %d\n", simPort);
      }
    }
    // The parameter window once its file is closed: what a first start shows.
    frame->ActivateParamWindow();
    korvane.Document()->SetModifiedFlag(false);
    if (korvane.Document()->Files().OnClose()) {
      Settle(300);
      Save(frame, QStringLiteral("first-steps"));
    }
    QTimer::singleShot(100, &app, &QApplication::quit);
  });
  return app.exec();
}
