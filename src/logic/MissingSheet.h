#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "DriveIdentity.h"
#include "EdsLibrary.h"
#include "InstallFiles.h"
#include "ParamConvert.h"

namespace korvane {

class CParamSet;
class CKPFException;
class IMissingSheetPrompts;
class IUserPrompts;

// Controls of the advanced page that name what the list offers.
inline constexpr int IDC_USE_SOFTWARE_VERSION = 1041;  // "Use Software Version"
inline constexpr int IDC_USE_MODEL_SIZE = 1042;        // "Use Model Size"

inline constexpr const char* kNoEdsCaption = "No EDS for Drive";

// One entry of the substitute list.
struct CNoEdsChoice {
  std::string text;      // as shown
  uint8_t model = 0;     // model number (model list)
  double version = 0.0;  // software version (version list)

  bool operator==(const CNoEdsChoice&) const = default;
};

// Everything the No EDS for Drive dialog and its advanced page show.
struct CNoEdsOffer {
  EMissingKind kind = EMissingKind::DRIVE_TYPE;
  DriveIdentity identity;
  std::string caption;    // with the "-NOEDS-" identification
  bool advanced = false;  // "Advanced >>" is visible
  int listLabel = 0;      // IDC_USE_MODEL_SIZE or IDC_USE_SOFTWARE_VERSION; 0 for a drive type
  std::vector<CNoEdsChoice> choices;
  int selected = -1;  // preselected entry, -1 when the list is empty
};

// A software version as list and tree items show it: "Software Version 2.5", with the
// display separator; and the version read back from such a text.
std::string SoftwareVersionItemText(double version);
double ReadSoftwareVersionItem(const std::string& text);

// The caption: the dialog's caption + " - ID" + program version + "-NOEDS-" + "T,M,V".
std::string NoEdsCaption(const std::string& resourceCaption, const DriveIdentity& identity);

// Index of the version nearest to `version` in an ascending list (on equal distance the
// higher one); -1 for an empty list.
int NearestVersionIndex(const std::vector<double>& ascending, double version);

// The offer for what is missing: a missing model lists the models of the library's entry for
// the drive's type and software version, a missing software version every software version
// of the type; a missing drive type offers nothing.
CNoEdsOffer MakeNoEdsOffer(const CEdsLibrary& library, EMissingKind kind, const DriveIdentity& identity);

// The substitute identity for an answer of the advanced page (software version reduced to
// one decimal). A software version entry's value is read back from its text, as shown.
DriveIdentity SubstituteIdentity(const CNoEdsOffer& offer, int chosen);

// The download link of the No EDS dialog: the distributor's data-sheet support link when its
// strings could be read, else the maker's web address as text and target.
struct DownloadLink {
  std::string text;
  std::string address;
  bool operator==(const DownloadLink&) const = default;
};
DownloadLink NoEdsDownloadLink(const DistributorStrings& distributor, const std::string& makerAddress);

// What is missing, for messages ("drive type", "model", "software version") and as a short
// keyword ("type", "model", "version"); empty for 0.
const char* MissingKindText(EMissingKind kind);
const char* MissingKindKeyword(EMissingKind kind);

// Handles a failed match: a corrupt sheet is reported, a missing one offers the dialog and,
// for a substitute, builds the set and records the limp state with the drive's own
// model or software version.
class CMissingSheetFlow : public IMissingSheetHandler {
 public:
  CMissingSheetFlow(CEdsLibrary* library, IUserPrompts* messages, IMissingSheetPrompts* prompts)
      : library_(library), messages_(messages), prompts_(prompts) {}

  bool HandleFailedMatch(const CKPFException& failure, const DriveIdentity& identity, CParamSet& set) override;

 private:
  CEdsLibrary* library_;
  IUserPrompts* messages_;
  IMissingSheetPrompts* prompts_;
};

}  // namespace korvane
