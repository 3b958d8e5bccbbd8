/*
 * Turns the search fields into a scan plan and the scan's results into table rows.
 * FindFormFromConnection fills the fields from a connection, MakeFindPlan checks them and expands
 * them into links and addresses, MakeFoundDriveRow words a hit, and FormForFoundDrive carries a
 * chosen drive back into the connection fields. The functions share no state; they pass plain
 * values, and MakeFindPlan reports a bad field by name with a message.
 */
#include "FindDrives.h"

#include <tuple>

#include "ConnectionText.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "Radix.h"
#include "Strings.h"

namespace korvane {

namespace {

constexpr int kLowestAddress = 1;
constexpr int kHighestAddress = 247;

// The entries of a list typed with commas, spaces or both between them.
std::vector<std::string> ListEntries(const std::string& text) {
  std::vector<std::string> entries;
  std::string entry;
  // The comma appended to the text closes the last entry, so no extra step is needed after the
  // loop. Empty entries are dropped: "1, 5,,10-20" gives "1", "5" and "10-20".
  for (const char c : text + ",") {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!entry.empty()) entries.push_back(entry);
      entry.clear();
    } else {
      entry += c;
    }
  }
  return entries;
}

// The same list with single commas between the entries, as the scan's parsers take it.
std::string CommaList(const std::string& text) {
  std::string joined;
  for (const std::string& e : ListEntries(text)) joined += (joined.empty() ? "" : ",") + e;
  return joined;
}

FindFormProblem Problem(const std::string& field, const std::string& reason) {
  return {field, ReplaceFirst(LoadString(MSG_FIND_VALUE_REFUSED), "%1", reason)};
}

// Each host entry of a network page, its links added in order.
std::optional<FindFormProblem> AddHostLinks(int kind, const std::string& field, const std::string& text,
                                            uint16_t defaultPort, ScanPlan& plan) {
  const std::vector<std::string> entries = ListEntries(text);
  if (entries.empty()) return FindFormProblem{field, LoadString(MSG_FIND_NO_HOST)};
  for (const std::string& entry : entries) {
    std::vector<std::pair<std::string, uint16_t>> hosts;
    std::string error;
    // Stops at the first entry that cannot be parsed, while links of the entries before it stay in
    // the plan. The plan is therefore complete only when nullopt comes back.
    if (!ParseScanHosts(entry, defaultPort, hosts, error)) return Problem(field, entry + ": " + error);
    for (const auto& [host, port] : hosts) {
      ScanLink& link = plan.links.emplace_back();
      std::tie(link.kind, link.host, link.port) = std::tie(kind, host, port);
    }
  }
  return std::nullopt;
}

std::string ParityText(ESerialParity parity) {
  const std::vector<std::string> names = ParityEntries();
  // The enum value serves as index into the parity names; a value past their end gives an empty
  // text instead of reading outside the vector.
  const auto index = static_cast<size_t>(parity);
  return index < names.size() ? names[index] : std::string();
}

}  // namespace

FindDrivesForm FindFormFromConnection(const ConnectionForm& form) {
  FindDrivesForm find;
  // A kind outside the range from serial to Meshlane starts the search on serial. The test relies
  // on the kinds' numbers lying between those two.
  find.kind = form.kind >= COMMS_KIND_SERIAL && form.kind <= COMMS_KIND_MESHLANE ? form.kind : COMMS_KIND_SERIAL;
  find.serialPort = form.serialPort;
  find.baudRates = form.baudRate;
  // Ticks one parity, the one in use. An index outside 0 to 2 ticks none, which MakeFindPlan then
  // refuses for a serial search.
  for (int i = 0; i < 3; ++i) find.parities[i] = i == form.parityIndex;
  find.addresses = FormatC("%d-%d", kLowestAddress, kHighestAddress);
  const auto withPort = [](const std::string& host, const std::string& port) {
    // Without a port the host goes in bare, and MakeFindPlan later hands the parser the default
    // port for it.
    if (host.empty() || port.empty()) return host;
    // An IPv6 address takes its port after brackets.
    return host.find(':') != std::string::npos ? "[" + host + "]:" + port : host + ":" + port;
  };
  find.tcpHosts = withPort(form.tcpAddress, form.tcpPort);
  find.units = form.tcpDriveAddress;
  find.meshlaneEndpoints = withPort(form.meshlaneAddress, form.meshlanePort);
  return find;
}

std::optional<FindFormProblem> MakeFindPlan(const FindDrivesForm& form, ScanPlan& plan) {
  // Clears what an earlier call left, since links are appended below.
  plan = ScanPlan{};
  std::string error;
  switch (form.kind) {
    case COMMS_KIND_SERIAL: {
      int port = 0;
      std::string device;
      // Checks run in the order of the fields and the first failure ends them, so one problem is
      // reported at a time.
      if (!ParseSerialTarget(form.serialPort, port, device, error)) return Problem("serialPort", error);
      std::vector<int> bauds;
      if (!ParseBaudList(CommaList(form.baudRates), bauds, error)) return Problem("baudRates", error);
      std::vector<ESerialParity> parities;
      // Parity values double as indexes into the form's flags, so they have to match the flags'
      // order None, Odd, Even.
      for (const ESerialParity p : {PARITY_NONE, PARITY_ODD, PARITY_EVEN})
        if (form.parities[p]) parities.push_back(p);
      if (parities.empty()) return FindFormProblem{"parities", LoadString(MSG_FIND_NO_PARITY)};
      if (!ParseAddressRange(CommaList(form.addresses), kLowestAddress, kHighestAddress, plan.addresses, error))
        return Problem("addresses", error);
      ScanLink link;
      // Port and device are the same for the whole scan; the loops change baud rate and parity and
      // push a copy. "9600 19200" with Odd and Even gives four links: 9600 Odd, 9600 Even, 19200
      // Odd, 19200 Even.
      std::tie(link.kind, link.serialPort, link.serialDevice) = std::tuple(COMMS_KIND_SERIAL, port, device);
      for (const int baud : bauds) {
        for (const ESerialParity parity : parities) {
          std::tie(link.baudRate, link.parity) = std::tie(baud, parity);
          plan.links.push_back(link);
        }
      }
      return std::nullopt;
    }
    case COMMS_KIND_MODBUS_TCP:
      if (auto problem = AddHostLinks(COMMS_KIND_MODBUS_TCP, "tcpHosts", form.tcpHosts, kDefaultTcpPort, plan))
        return problem;
      if (!ParseAddressRange(CommaList(form.units), kLowestAddress, kHighestAddress, plan.addresses, error))
        return Problem("units", error);
      return std::nullopt;
    case COMMS_KIND_MESHLANE:
      return AddHostLinks(COMMS_KIND_MESHLANE, "meshlaneEndpoints", form.meshlaneEndpoints, kDefaultMeshlanePort, plan);
    default: return Problem("kind", FormatC("no link kind %d", form.kind));
  }
}

FoundDriveRow MakeFoundDriveRow(const ScanHit& hit, const ScanSheet& sheet) {
  FoundDriveRow row;
  const ScanLink& link = hit.link;
  if (link.kind == COMMS_KIND_SERIAL) {
    row.link = FormatC("%d, %s", link.baudRate, ParityText(link.parity).c_str());
    row.address = std::to_string(hit.address);
  } else {
    // An IPv6 address takes its port after brackets.
    const bool v6 = link.host.find(':') != std::string::npos;
    row.link = (v6 ? "[" + link.host + "]" : link.host) + ":" + std::to_string(link.port);
    if (link.kind == COMMS_KIND_MODBUS_TCP) row.address = std::to_string(hit.address);
  }
  // Only an identified drive becomes connectable. The other answers use the drive type cell, and
  // for an unclean one the model cell too, to say what came instead.
  switch (hit.answer) {
    case EScanAnswer::IDENTIFIED:
      row.driveType = !sheet.driveTypeName.empty() ? sheet.driveTypeName
                                                   : ReplaceFirst(LoadString(STR_FOUND_TYPE_NUMBER), "%1",
                                                                  std::to_string(hit.identity.driveTypeCode));
      row.model = !sheet.modelName.empty()
                      ? sheet.modelName
                      : ReplaceFirst(LoadString(STR_FOUND_MODEL_NUMBER), "%1", std::to_string(hit.identity.modelCode));
      // Formatted with a point first and then given the display's decimal separator: 3.7 reads
      // "3,7" where that is a comma.
      if (hit.versionRead) row.version = DotToRadix(FormatC("%.1f", hit.identity.softwareVersion));
      row.dataSheet = LoadString(sheet.missing ? STR_FOUND_SHEET_NO : STR_FOUND_SHEET_YES);
      row.connectable = true;
      break;
    case EScanAnswer::REFUSED:
      row.driveType = ReplaceFirst(LoadString(STR_FOUND_REFUSED), "%1", std::to_string(hit.code));
      break;
    case EScanAnswer::NOT_CLEAN:
      row.driveType = LoadString(STR_FOUND_NOT_CLEAN);
      row.model = hit.detail;
      break;
  }
  return row;
}

ConnectionForm FormForFoundDrive(const ConnectionForm& current, const DriveConnectionChoice& drive) {
  ConnectionForm form = current;
  form.kind = drive.kind;
  switch (drive.kind) {
    case COMMS_KIND_SERIAL:
      // A device path wins over the number; with none, port 3 becomes "Com3".
      form.serialPort = !drive.serialDevice.empty() ? drive.serialDevice : FormatC("Com%d", drive.serialPort);
      form.baudRate = std::to_string(drive.baudRate);
      form.parityIndex = static_cast<int>(drive.parity);
      form.serialDriveAddress = std::to_string(drive.serialDriveAddress);
      break;
    case COMMS_KIND_MODBUS_TCP:
      form.tcpAddress = drive.tcpAddress;
      form.tcpPort = std::to_string(drive.tcpPort);
      form.tcpDriveAddress = std::to_string(drive.tcpDriveAddress);
      break;
    case COMMS_KIND_MESHLANE:
      form.meshlaneAddress = drive.meshlaneAddress;
      form.meshlanePort = std::to_string(drive.meshlanePort);
      break;
    default: break;
  }
  return form;
}

}  // namespace korvane
