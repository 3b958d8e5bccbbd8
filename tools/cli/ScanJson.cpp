// The hits of a scan as JSON and back, and how its links and hits are named in messages.
#include <utility>

#include "ConnectionText.h"
#include "DriveScanCli.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "SerialDevices.h"

namespace korvane::cli {

namespace {

// A kind that is neither of the two network kinds counts as serial. ScanHitFromJson compares
// against these same words, so changing one here without the other stops a written hit from being
// read back.
const char* LinkKey(int kind) {
  switch (kind) {
    case COMMS_KIND_MODBUS_TCP: return "tcp";
    case COMMS_KIND_MESHLANE: return "meshlane";
    default: return "serial";
  }
}

// These words too are read back by ScanHitFromJson; an answer without a case of its own is written
// as "identified".
const char* AnswerKey(EScanAnswer answer) {
  switch (answer) {
    case EScanAnswer::REFUSED: return "refused";
    case EScanAnswer::NOT_CLEAN: return "not-clean";
    default: return "identified";
  }
}

// The serial device as the user named it: the path, or the port's name.
std::string SerialName(const ScanLink& link) {
  // A serial device path wins over the port number; with no path, port 3 is named "COM3".
  return link.serialDevice.empty() ? "COM" + std::to_string(link.serialPort) : link.serialDevice;
}

}  // namespace

std::string ScanLinkText(const ScanLink& link) {
  switch (link.kind) {
    case COMMS_KIND_MODBUS_TCP: return "Modbus/TCP " + link.host + ":" + std::to_string(link.port);
    case COMMS_KIND_MESHLANE: return "Meshlane " + link.host + ":" + std::to_string(link.port);
    default:
      return FormatC("serial %s, %d baud, parity %s", SerialName(link).c_str(), link.baudRate, ParityName(link.parity));
  }
}

std::string ScanHitConnection(const ScanHit& hit) { return DescribeConnection(hit.Choice(), SerialName(hit.link)); }

// The link members depend on the kind of link, but from "answer" on each member is written for
// every hit, as null where it does not apply. A consumer can therefore rely on the key being there
// and needs to test only its value.
Json ScanHitJson(const ScanHit& hit, const ScanSheet& sheet) {
  const bool identified = hit.answer == EScanAnswer::IDENTIFIED;
  // An unknown value and an empty text both become null, so a text in the output is never empty.
  const auto text = [](const std::string& s, bool known) { return known && !s.empty() ? Json(s) : Json(nullptr); };
  Json j;
  j["link"] = LinkKey(hit.link.kind);
  if (hit.link.kind == COMMS_KIND_SERIAL) {
    // Without a path the port number goes through ResolveSerialDevice here, while messages use the
    // COM name from SerialName.
    j["device"] = hit.link.serialDevice.empty() ? ResolveSerialDevice(hit.link.serialPort) : hit.link.serialDevice;
    j["baud"] = hit.link.baudRate;
    j["parity"] = ParityName(hit.link.parity);
    j["address"] = hit.address;
  } else {
    j["host"] = hit.link.host;
    j["port"] = hit.link.port;
    // Only Modbus/TCP writes a unit, and ScanHitFromJson asks for one only there.
    if (hit.link.kind == COMMS_KIND_MODBUS_TCP) j["unit"] = hit.address;
  }
  j["answer"] = AnswerKey(hit.answer);
  j["driveType"] = identified ? Json(hit.identity.driveTypeCode) : Json(nullptr);
  j["driveTypeName"] = text(sheet.driveTypeName, identified);
  j["model"] = identified ? Json(hit.identity.modelCode) : Json(nullptr);
  // With a missing sheet the model's name, size and sheet path are null, but the drive type's name
  // above is still given.
  j["modelName"] = text(sheet.modelName, identified && !sheet.missing);
  j["modelSize"] = text(sheet.modelSize, identified && !sheet.missing);
  // A version that was not read is null, so the number left in the identity is not taken for a
  // real version.
  j["softwareVersion"] = identified && hit.versionRead ? Json(hit.identity.softwareVersion) : Json(nullptr);
  j["sheet"] = text(sheet.sheetPath, identified && !sheet.missing);
  j["missing"] = identified && sheet.missing ? Json(MissingKindKeyword(*sheet.missing)) : Json(nullptr);
  j["code"] = identified ? Json(nullptr) : Json(hit.code);
  j["detail"] = hit.answer == EScanAnswer::NOT_CLEAN ? Json(hit.detail) : Json(nullptr);
  j["connection"] = ScanHitConnection(hit);
  return j;
}

namespace {

// The member `key` as an integer within lo..hi; false with a reason otherwise.
bool IntMember(const Json& json, const char* key, int lo, int hi, int& value, std::string& error) {
  const auto it = json.find(key);
  // The type is tested first and the bounds are compared before narrowing to int, so 5000000000 is
  // refused rather than cut down. A number written as 3.0 is a floating value to the parser and is
  // refused as well.
  if (it == json.end() || !it->is_number_integer() || *it < lo || *it > hi) {
    error =
        std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
  }
  value = it->get<int>();
  return true;
}

// An absent member, one of another type and an empty text all give the same error; `value` is set
// only on success.
bool TextMember(const Json& json, const char* key, std::string& value, std::string& error) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string() || it->get<std::string>().empty()) {
    error = std::string("\"") + key + "\" must be a text";
    return false;
  }
  value = it->get<std::string>();
  return true;
}

}  // namespace

// The hit is built in a local and moved out at the very end, so a failure leaves the caller's hit
// as it was. The first member that does not fit ends the reading and gives the error. Names, sheet
// and connection text are not read back.
bool ScanHitFromJson(const Json& json, ScanHit& hit, std::string& error) {
  if (!json.is_object()) {
    error = "a drive must be a JSON object";
    return false;
  }
  ScanHit h;
  std::string kind;
  if (!TextMember(json, "link", kind, error)) return false;
  // The kind is not assigned in this branch; it stays as a new ScanLink has it.
  if (kind == "serial") {
    std::string device;
    std::string parity;
    if (!TextMember(json, "device", device, error) || !IntMember(json, "baud", 1, 4000000, h.link.baudRate, error) ||
        !TextMember(json, "parity", parity, error) || !IntMember(json, "address", 1, 247, h.address, error))
      return false;
    if (!ParseSerialTarget(device, h.link.serialPort, h.link.serialDevice, error)) return false;
    if (!ParseParityName(parity, h.link.parity)) {
      error = "\"parity\" must be none, odd or even";
      return false;
    }
  } else if (kind == "tcp" || kind == "meshlane") {
    h.link.kind = kind == "tcp" ? COMMS_KIND_MODBUS_TCP : COMMS_KIND_MESHLANE;
    int port = 0;
    if (!TextMember(json, "host", h.link.host, error) || !IntMember(json, "port", 1, 65535, port, error)) return false;
    // IntMember has already held the port to 65535, so the cast loses nothing.
    h.link.port = static_cast<uint16_t>(port);
    if (kind == "tcp" && !IntMember(json, "unit", 0, 255, h.address, error)) return false;
  } else {
    error = "\"link\" must be serial, tcp or meshlane";
    return false;
  }
  std::string answer;
  if (!TextMember(json, "answer", answer, error)) return false;
  if (answer == "identified") {
    int type = 0;
    int model = 0;
    if (!IntMember(json, "driveType", 0, 255, type, error) || !IntMember(json, "model", 0, 255, model, error))
      return false;
    h.identity.driveTypeCode = static_cast<uint8_t>(type);
    h.identity.modelCode = static_cast<uint8_t>(model);
    const auto version = json.find("softwareVersion");
    // A version that is absent or null is accepted and leaves versionRead untouched; a text such
    // as "4.2" is refused.
    if (version != json.end() && version->is_number()) {
      h.identity.softwareVersion = version->get<double>();
      h.versionRead = true;
    } else if (version != json.end() && !version->is_null()) {
      error = "\"softwareVersion\" must be a number or null";
      return false;
    }
  } else if (answer == "refused" || answer == "not-clean") {
    h.answer = answer == "refused" ? EScanAnswer::REFUSED : EScanAnswer::NOT_CLEAN;
    // Code and detail are optional: one that is absent or of the wrong type is passed over without
    // an error.
    const auto code = json.find("code");
    if (code != json.end() && code->is_number_integer()) h.code = code->get<int>();
    const auto detail = json.find("detail");
    if (detail != json.end() && detail->is_string()) h.detail = detail->get<std::string>();
  } else {
    error = "\"answer\" must be identified, refused or not-clean";
    return false;
  }
  hit = std::move(h);
  return true;
}

}  // namespace korvane::cli
