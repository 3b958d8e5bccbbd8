// The Drive Information dialog's logic: what it shows and what OK and Cancel do.
#include <gtest/gtest.h>

#include "DocTestSupport.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

// The radix text and the numeric locale are set through free functions and outlive a single test,
// so a test that switches to the German display has to hand the next one the point and English
// again.
class DriveInfoFixture : public DocFixture {
 protected:
  // Resets the number display first, then lets the base class drop the document before the session
  // and channel it uses.
  void TearDown() override {
    SetRadixText(".");
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
    DocFixture::TearDown();
  }
  // Makes a fresh set in the document and returns a reference to the one the document now holds;
  // tests take the reference again after each call.
  CParamSet& Set(DriveIdentity id = {5, 1, 1.0}) {
    EXPECT_TRUE(doc->Files().MakeSetForDrive(id));
    return *doc->GetParamSet();
  }
};

}  // namespace

TEST_F(DriveInfoFixture, FormShowsTheDriveWithPointsInVersionsAndTheDisplaySeparatorInSizes) {
  CParamSet& set = Set({5, 1, 1.0});
  set.GetFileInfo().description = "Drive 1";
  set.GetFileInfo().location = "Hall\r\nNorth";
  CDriveInfoForm form = FillDriveInfoForm(set);
  EXPECT_EQ(form.driveType, "Small");
  EXPECT_EQ(form.modelSize, "0.75");
  EXPECT_EQ(form.softwareVersion, "1.0");
  EXPECT_EQ(form.versionLine, "PS - 1.0 - ES - 2.0 - EV - 1.0");
  EXPECT_EQ(form.driveName, "Drive 1");
  EXPECT_EQ(form.location, "Hall\r\nNorth");

  // A comma as separator: the size follows it, the versions keep their point.
  SetRadixText(",");
  SetNumericLocaleTo(ENumericLocale::GERMAN);
  // Model 2 has the size text "1.5" in its sheet, so the expected "1,5" proves that the form swaps
  // the separator.
  CParamSet& other = Set({5, 2, 2.5});
  other.GetFileInfo().fileFormatNumber = 1.0;
  form = FillDriveInfoForm(other);
  EXPECT_EQ(form.modelSize, "1,5");
  EXPECT_EQ(form.softwareVersion, "2.5");
  // The software version is now 2.5 while this line reads as it did for the 1.0 drive, so none of
  // its three numbers is the drive's software version.
  EXPECT_EQ(form.versionLine, "PS - 1.0 - ES - 2.0 - EV - 1.0");
}

TEST_F(DriveInfoFixture, OkAndCancelResults) {
  struct Case {
    const char* what;
    std::function<void(CDriveInfoForm&)> edit;
    bool ok;
    int result;
  } cases[] = {
      {"nothing", [](CDriveInfoForm&) {}, true, DRIVE_INFO_UNCHANGED},
      {"letter case", [](CDriveInfoForm& f) { f.driveName = "PUMP"; }, true, DRIVE_INFO_CHANGED},
      {"free wiring", [](CDriveInfoForm& f) { f.motorWiring = "Star/Delta 400V"; }, true, DRIVE_INFO_CHANGED},
      {"empty wiring", [](CDriveInfoForm& f) { f.motorWiring.clear(); }, true, DRIVE_INFO_CHANGED},
      {"comment lines", [](CDriveInfoForm& f) { f.comments = "one\r\ntwo"; }, true, DRIVE_INFO_CHANGED},
      {"read-only texts", [](CDriveInfoForm& f) { f.driveType = "typed"; }, true, DRIVE_INFO_UNCHANGED},
      {"cancel", [](CDriveInfoForm& f) { f.serialNumber = "X1"; }, false, DRIVE_INFO_CANCELLED},
  };
  for (const Case& c : cases) {
    // A fresh set for each row keeps the edits of one row out of the next.
    CParamSet& set = Set();
    CParamFileInfo& info = set.GetFileInfo();
    info.description = "Pump";
    info.motorWiring = "Delta";
    const CParamFileInfo before = info;
    // The lambda holds references to this row's variables, which is sound because EditDriveInfo
    // runs it before the iteration ends.
    prompts.driveInfoEdits.push_back([&](CDriveInfoForm& f) {
      c.edit(f);
      return c.ok;
    });
    // The expected form is filled before the dialog runs, from the same starting values, and gets
    // the same edit; taken afterwards it would merely mirror the result.
    CDriveInfoForm expected = FillDriveInfoForm(set);
    c.edit(expected);
    EXPECT_EQ(EditDriveInfo(set, &prompts), c.result) << c.what;
    if (!c.ok) {
      // The cancelled row typed a serial number into the form, so comparing the whole record shows
      // that nothing typed leaks through.
      EXPECT_EQ(info, before) << c.what;
      continue;
    }
    EXPECT_EQ(info.description, expected.driveName) << c.what;
    EXPECT_EQ(info.serialNumber, expected.serialNumber) << c.what;
    EXPECT_EQ(info.location, expected.location) << c.what;
    EXPECT_EQ(info.comments, expected.comments) << c.what;
    EXPECT_EQ(info.motorManufacturer, expected.motorManufacturer) << c.what;
    EXPECT_EQ(info.motorModel, expected.motorModel) << c.what;
    EXPECT_EQ(info.motorWiring, expected.motorWiring) << c.what;
    EXPECT_EQ(info.creationDate, before.creationDate) << c.what;
  }
  EXPECT_TRUE(prompts.textLimits.empty());
}

TEST_F(DriveInfoFixture, OverlongNameOrSerialNumberIsRefusedAndTheDialogStaysOpen) {
  CParamSet& set = Set();
  // Writing to the file info directly bypasses the dialog's limit of 30 characters. The first two
  // edits leave this text alone, so it is refused as soon as the name fits.
  set.GetFileInfo().serialNumber = std::string(35, 'S');  // as it may come from a file
  prompts.driveInfoEdits.push_back([](CDriveInfoForm& f) {
    f.driveName = std::string(31, 'N');
    return true;
  });
  prompts.driveInfoEdits.push_back([](CDriveInfoForm& f) {
    EXPECT_EQ(f.focusControl, IDC_DRIVE_NAME);
    EXPECT_EQ(f.driveName, std::string(31, 'N'));  // what was typed is still there
    f.driveName = std::string(30, 'N');
    return true;
  });
  prompts.driveInfoEdits.push_back([](CDriveInfoForm& f) {
    EXPECT_EQ(f.focusControl, IDC_SERIAL_NUMBER);
    f.serialNumber = "\xC3\xBC" + std::string(29, 's');  // 30 characters, 31 bytes
    return true;
  });
  EXPECT_EQ(EditDriveInfo(set, &prompts), DRIVE_INFO_CHANGED);
  // On the first OK both texts are too long, 31 and 35 characters, yet one refusal is shown: the
  // name is checked first, and the serial number comes up on the second OK.
  EXPECT_EQ(prompts.textLimits, (std::vector<std::pair<int, int>>{{IDC_DRIVE_NAME, 30}, {IDC_SERIAL_NUMBER, 30}}));
  EXPECT_EQ(set.GetFileInfo().description, std::string(30, 'N'));
  EXPECT_EQ(set.GetFileInfo().serialNumber, "\xC3\xBC" + std::string(29, 's'));
}

TEST(DriveInfoText, LengthCountsCharacters) {
  EXPECT_EQ(DriveInfoTextLength(""), 0u);
  EXPECT_EQ(DriveInfoTextLength("abc"), 3u);
  EXPECT_EQ(DriveInfoTextLength("M\xC3\xBCller"), 6u);
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, the 5
  // would join \xAC. Three bytes form one character and the digit is the second.
  EXPECT_EQ(DriveInfoTextLength("\xE2\x82\xAC"
                                "5"),
            2u);
  EXPECT_EQ(DriveInfoTextLength("caf\xE9"), 4u);  // not UTF-8: one byte, one character
  EXPECT_EQ(DriveInfoTextLength("\xC3"), 1u);     // cut short
}
