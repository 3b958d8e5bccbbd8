#pragma once
#include <string>

namespace korvane {

class CParamSet;
class IParamDocPrompts;

// Controls of the Drive Information dialog that the logic refers to.
inline constexpr int IDC_DRIVE_NAME = 1003;
inline constexpr int IDC_SERIAL_NUMBER = 1004;
// Drive name and serial number take at most this many characters.
inline constexpr int kDriveInfoTextLimit = 30;

// Results of EditDriveInfo.
inline constexpr int DRIVE_INFO_UNCHANGED = 0;
inline constexpr int DRIVE_INFO_CHANGED = 1;
inline constexpr int DRIVE_INFO_CANCELLED = 2;

// The texts of the Drive Information dialog. The first group is read-only; the seven free
// texts are edited.
struct CDriveInfoForm {
  std::string comments;
  std::string driveName;
  std::string driveType;
  std::string location;
  std::string modelSize;
  std::string serialNumber;
  std::string versionLine;
  std::string motorManufacturer;
  std::string motorModel;
  std::string motorWiring;
  std::string softwareVersion;
  int focusControl = 0;  // edit that takes the focus when the dialog opens; 0 the default

  bool operator==(const CDriveInfoForm&) const = default;
};

// The list items the wiring box offers (any other text may be typed).
inline constexpr const char* kMotorWiringChoices[] = {"Star", "Delta", "Six Wire"};

// The dialog's texts for a set: read-only lines from its sheet and model, free texts from
// its file information.
CDriveInfoForm FillDriveInfoForm(const CParamSet& set);

// Characters of a text as the edit counts them: code points of valid UTF-8, else bytes.
size_t DriveInfoTextLength(const std::string& text);

// The seven free texts of the drive information.
enum class EDriveInfoText {
  DESCRIPTION,
  SERIAL_NUMBER,
  LOCATION,
  COMMENTS,
  MOTOR_MANUFACTURER,
  MOTOR_MODEL,
  MOTOR_WIRING
};

// What may be written into a free text, by the dialog or by any program that sets the
// texts of a file: drive name and serial number take at most kDriveInfoTextLimit
// characters; only location and comments hold line breaks (the others are single-line
// edits). The parameter file keeps each text whole, whatever its length.
enum class EDriveInfoTextProblem { NONE, TOO_LONG, LINE_BREAK };
EDriveInfoTextProblem CheckDriveInfoText(EDriveInfoText field, const std::string& text);
// kDriveInfoTextLimit for drive name and serial number; 0 (none) for the others.
int DriveInfoTextLimit(EDriveInfoText field);
bool IsMultiLineDriveInfoText(EDriveInfoText field);

// The first edit whose text exceeds its limit (IDC_DRIVE_NAME, IDC_SERIAL_NUMBER), or 0.
int CheckDriveInfoForm(const CDriveInfoForm& form);

// Runs the dialog for the set's file information. 0: OK without a change, 1: OK with at
// least one of the seven texts changed (byte comparison), 2: Cancel. On OK all seven texts
// are written back. Neither the described flag nor anything of the document is touched.
int EditDriveInfo(CParamSet& set, IParamDocPrompts* prompts);

}  // namespace korvane
