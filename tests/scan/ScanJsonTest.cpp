// A scan's hits written as JSON and read back (what a plant backup starts from), and the
// objects the reader refuses.
#include <gtest/gtest.h>

#include "DriveScanCli.h"

namespace korvane::cli {
namespace {

// Answer, code and detail keep the values a new ScanHit has. The version 3.7 counts as read only
// because versionRead is set too.
ScanHit SerialHit() {
  ScanHit h;
  h.link.kind = COMMS_KIND_SERIAL;
  h.link.serialDevice = "/dev/ttyUSB3";
  h.link.baudRate = 38400;
  h.link.parity = PARITY_ODD;
  h.address = 17;
  h.identity = {4, 2, 3.7};
  h.versionRead = true;
  return h;
}

// For the network links only: the serial fields, identity and versionRead stay at their defaults.
// Nothing is opened, so host and port are plain sample data.
ScanHit NetHit(int kind, uint16_t port, int address, EScanAnswer answer, int code, std::string detail = {}) {
  ScanHit h;
  h.link.kind = kind;
  h.link.host = "127.0.0.1";
  h.link.port = port;
  h.address = address;
  h.answer = answer;
  h.code = code;
  h.detail = std::move(detail);
  return h;
}

ScanHit TcpHit() { return NetHit(COMMS_KIND_MODBUS_TCP, 1502, 9, EScanAnswer::REFUSED, 2); }

// A Meshlane hit is placed by host and port alone. Its address is 0 and its JSON has no unit, so
// the reader must arrive at 0 without a key for it.
ScanHit MeshlaneHit() {
  return NetHit(COMMS_KIND_MESHLANE, 40002, 0, EScanAnswer::NOT_CLEAN, COMMS_BAD_MESHLANE_REPLY,
                "a reply with a wrong marker, length or command");
}

TEST(ScanJson, HitsComeBackAsTheyWere) {
  // A drive can be identified although its version was not read. The number is cleared together
  // with the flag, so that no stale 3.7 is left in the identity compared below.
  ScanHit identifiedWithoutVersion = SerialHit();
  identifiedWithoutVersion.versionRead = false;
  identifiedWithoutVersion.identity.softwareVersion = 0.0;
  for (const ScanHit& hit : {SerialHit(), identifiedWithoutVersion, TcpHit(), MeshlaneHit()}) {
    const Json j = ScanHitJson(hit, ScanSheet{});
    SCOPED_TRACE(j.dump());
    ScanHit back;
    std::string error;
    ASSERT_TRUE(ScanHitFromJson(j, back, error)) << error;
    EXPECT_EQ(back.link, hit.link);
    EXPECT_EQ(back.address, hit.address);
    EXPECT_EQ(back.answer, hit.answer);
    EXPECT_EQ(back.versionRead, hit.versionRead);
    // What is compared depends on the answer: an identified drive is described by its identity,
    // the others by code and detail.
    if (hit.answer == EScanAnswer::IDENTIFIED) {
      EXPECT_EQ(back.identity, hit.identity);
    } else {
      EXPECT_EQ(back.code, hit.code);
      EXPECT_EQ(back.detail, hit.detail);
    }
    // The connection text is built again from the hit that was read back, so it also shows that no
    // part of the link was lost.
    EXPECT_EQ(ScanHitConnection(back), j["connection"].get<std::string>());
  }
}

TEST(ScanJson, KeysFollowTheLinkAndTheAnswer) {
  ScanSheet sheet;
  sheet.sheetPath = "/eds/a.kpe";
  sheet.driveTypeName = "Vector";
  sheet.modelName = "V-2";
  sheet.modelSize = "4kW";
  const Json serial = ScanHitJson(SerialHit(), sheet);
  EXPECT_EQ(serial["link"], "serial");
  EXPECT_EQ(serial["device"], "/dev/ttyUSB3");
  EXPECT_EQ(serial["parity"], "odd");
  EXPECT_EQ(serial["baud"], 38400);
  EXPECT_EQ(serial["address"], 17);
  // Keys of another link kind are absent, while values that do not apply to the answer are present
  // as null. contains() is used here because operator[] on a const object requires the key to
  // exist.
  EXPECT_FALSE(serial.contains("unit"));
  EXPECT_EQ(serial["sheet"], "/eds/a.kpe");
  EXPECT_EQ(serial["modelSize"], "4kW");
  EXPECT_TRUE(serial["missing"].is_null());
  EXPECT_TRUE(serial["code"].is_null());
  EXPECT_EQ(serial["connection"], "serial /dev/ttyUSB3, 38400 baud, parity odd, address 17");

  // Starts from an empty sheet so that the path and names set above do not carry over. Here the
  // type is known and the model is not: the type name is still written, but the sheet is null.
  sheet = ScanSheet{};
  sheet.missing = EMissingKind::MODEL;
  sheet.driveTypeName = "Vector";
  const Json missing = ScanHitJson(SerialHit(), sheet);
  EXPECT_EQ(missing["missing"], "model");
  EXPECT_TRUE(missing["sheet"].is_null());
  EXPECT_EQ(missing["driveTypeName"], "Vector");

  const Json tcp = ScanHitJson(TcpHit(), ScanSheet{});
  EXPECT_EQ(tcp["unit"], 9);
  EXPECT_EQ(tcp["answer"], "refused");
  EXPECT_EQ(tcp["code"], 2);
  EXPECT_TRUE(tcp["driveType"].is_null());
  EXPECT_TRUE(tcp["softwareVersion"].is_null());
  EXPECT_FALSE(tcp.contains("device"));
  const Json meshlane = ScanHitJson(MeshlaneHit(), ScanSheet{});
  EXPECT_EQ(meshlane["answer"], "not-clean");
  EXPECT_FALSE(meshlane.contains("unit"));
  EXPECT_EQ(meshlane["connection"], "Meshlane 127.0.0.1:40002");
}

TEST(ScanJson, RefusesObjectsThatNameNoUsableDrive) {
  // Each case changes a single key of an object the reader otherwise takes, so a refusal can only
  // come from that key.
  const Json good = ScanHitJson(SerialHit(), ScanSheet{});
  const struct {
    const char* what;
    const char* key;
    Json value;  // null: the key is removed
  } cases[] = {
      {"no link", "link", nullptr},
      {"unknown link", "link", "can"},
      {"no device", "device", nullptr},
      {"address out of range", "address", 300},
      {"address as text", "address", "17"},
      {"unknown parity", "parity", "mark"},
      {"unknown answer", "answer", "maybe"},
      {"drive type out of range", "driveType", 256},
      {"version as text", "softwareVersion", "3.7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Json j = good;
    if (c.value.is_null()) {
      // Removing the key tests its absence, which is not the same as a key holding null.
      j.erase(c.key);
    } else {
      j[c.key] = c.value;
    }
    ScanHit hit;
    std::string error;
    EXPECT_FALSE(ScanHitFromJson(j, hit, error));
    // A refusal has to come with a message, not just false.
    EXPECT_FALSE(error.empty());
  }
  ScanHit hit;
  std::string error;
  // The top level may be something other than an object; the reader has to report this by
  // returning false, not by throwing.
  EXPECT_FALSE(ScanHitFromJson(Json::array(), hit, error));
  Json tcp = ScanHitJson(TcpHit(), ScanSheet{});
  // Modbus/TCP keeps the address under "unit", so this is the counterpart of a serial hit without
  // its address.
  tcp.erase("unit");
  EXPECT_FALSE(ScanHitFromJson(tcp, hit, error));
}

}  // namespace
}  // namespace korvane::cli
