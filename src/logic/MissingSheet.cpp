/*
 * Lets work go on with a drive for which no matching data sheet was found. HandleFailedMatch takes
 * the failed match, has MakeNoEdsOffer collect the models or software versions the library does
 * have, and passes that offer to the dialog. The chosen index goes through SubstituteIdentity, and
 * the caller's set is built from the result. The offer carries the drive's identity along, so the
 * substitute differs from it only in the missing field, apart from the version being rounded to a
 * tenth.
 */
#include "MissingSheet.h"

#include <cmath>

#include "EdsLibrary.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamDocInterfaces.h"
#include "ParamSet.h"
#include "ProgramVersion.h"
#include "Radix.h"
#include "ReadNumber.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {}  // namespace

std::string SoftwareVersionItemText(double version) {
  return LoadString(STR_SOFTWARE_VERSION) + " " + DotToRadix(FormatC("%.1f", version));
}

// Takes the label off only when the text starts with it, so "Software Version 2.5" leaves " 2.5"
// for ReadNumber; a text without the label is read whole.
double ReadSoftwareVersionItem(const std::string& text) {
  const std::string prefix = LoadString(STR_SOFTWARE_VERSION);
  return ReadNumber(text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text);
}

std::string NoEdsCaption(const std::string& resourceCaption, const DriveIdentity& identity) {
  return resourceCaption + " - ID" + GetProgramVersion() + "-NOEDS-" +
         FormatC("%d,%d,", identity.driveTypeCode, identity.modelCode) + FormatDouble("%.1f", identity.softwareVersion);
}

DownloadLink NoEdsDownloadLink(const DistributorStrings& distributor, const std::string& makerAddress) {
  if (distributor.ok) return {distributor.entries[3], distributor.entries[4]};
  return {makerAddress, makerAddress};
}

int NearestVersionIndex(const std::vector<double>& ascending, double version) {
  // A negative best means no entry has been taken yet, so the first one is accepted at any
  // distance. For 2.5 in {2.0, 3.0} both distances are 0.5 and index 1 is returned.
  int best = -1;
  double bestDistance = 0.0;
  for (size_t i = 0; i < ascending.size(); ++i) {
    const double distance = std::fabs(ascending[i] - version);
    // Later entries are higher, so "<=" prefers the higher version on a tie. The tolerance
    // keeps 2.5 exactly between 2.0 and 3.0 although 0.5 is not exact in every subtraction.
    if (best < 0 || distance <= bestDistance + 1e-9) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  return best;
}

CNoEdsOffer MakeNoEdsOffer(const CEdsLibrary& library, EMissingKind kind, const DriveIdentity& identity) {
  CNoEdsOffer offer;
  offer.kind = kind;
  offer.identity = identity;
  offer.caption = NoEdsCaption(kNoEdsCaption, identity);
  if (kind == EMissingKind::MODEL) {
    offer.listLabel = IDC_USE_MODEL_SIZE;
    for (const CModelInfo& m : library.GetModels(identity.driveTypeCode, identity.softwareVersion))
      offer.choices.push_back(CNoEdsChoice{DotToRadix(m.size), m.number, 0.0});
    if (!offer.choices.empty()) offer.selected = 0;
  } else if (kind == EMissingKind::SOFTWARE_VERSION) {
    offer.listLabel = IDC_USE_SOFTWARE_VERSION;
    const std::vector<double> versions = library.GetSoftwareVersions(identity.driveTypeCode);
    for (double v : versions) offer.choices.push_back(CNoEdsChoice{SoftwareVersionItemText(v), 0, v});
    // The choices were added in the order of versions, so this index fits both lists.
    offer.selected = NearestVersionIndex(versions, identity.softwareVersion);
  }
  // A missing drive type fills no list, so its offer has no advanced page and selected stays -1.
  offer.advanced = !offer.choices.empty();
  return offer;
}

DriveIdentity SubstituteIdentity(const CNoEdsOffer& offer, int chosen) {
  DriveIdentity substitute = offer.identity;
  if (chosen >= 0 && static_cast<size_t>(chosen) < offer.choices.size()) {
    const CNoEdsChoice& choice = offer.choices[chosen];
    if (offer.kind == EMissingKind::MODEL) {
      substitute.modelCode = choice.model;
    } else if (offer.kind == EMissingKind::SOFTWARE_VERSION) {
      // The text holds one decimal: a version of 2.54 is shown as 2.5 and is used as 2.5.
      substitute.softwareVersion = ReadSoftwareVersionItem(choice.text);
    }
  }
  substitute.softwareVersion = RoundToTenth(substitute.softwareVersion);
  return substitute;
}

const char* MissingKindText(EMissingKind kind) {
  switch (kind) {
    case EMissingKind::DRIVE_TYPE: return "drive type";
    case EMissingKind::MODEL: return "model";
    case EMissingKind::SOFTWARE_VERSION: return "software version";
  }
  return "";
}

const char* MissingKindKeyword(EMissingKind kind) {
  switch (kind) {
    case EMissingKind::DRIVE_TYPE: return "type";
    case EMissingKind::MODEL: return "model";
    case EMissingKind::SOFTWARE_VERSION: return "version";
  }
  return "";
}

bool CMissingSheetFlow::HandleFailedMatch(const CKPFException& failure, const DriveIdentity& identity, CParamSet& set) {
  if (failure.code == EKpfFailure::SHEET_NOT_LOADED) {
    // A sheet exists for the drive but cannot be read.
    ShowMessage(messages_, MSG_CORRUPT_SHEET, MT_ERROR, 0);
    return false;
  }
  const std::optional<EMissingKind> kind = failure.Missing();
  if (!kind || !prompts_ || !library_) return false;
  prompts_->WarningBeep();
  const CNoEdsOffer offer = MakeNoEdsOffer(*library_, *kind, identity);
  int chosen = offer.selected;
  if (prompts_->RunNoEdsDialog(offer, chosen) != NOEDS_SUBSTITUTE) return false;
  // SubstituteIdentity answers a bad index with the drive's own identity, the one that has just
  // failed to match, so the index is checked before it is used.
  if (kind == EMissingKind::DRIVE_TYPE || chosen < 0 || static_cast<size_t>(chosen) >= offer.choices.size())
    return false;

  const DriveIdentity substitute = SubstituteIdentity(offer, chosen);
  try {
    // Covers only the building of the set: the object is destroyed before a catch block runs, so
    // the message below is shown outside its scope.
    CScopedNumericLocale english(ENumericLocale::ENGLISH);
    set.CreateForDrive(substitute);
  } catch (const CKPFException& again) {
    if (again.code == EKpfFailure::SHEET_NOT_LOADED) ShowMessage(messages_, MSG_CORRUPT_SHEET, MT_ERROR, 0);
    return false;
  } catch (const std::exception&) {
    return false;
  }
  // The record takes the value from identity, not from substitute: a drive of version 2.7 run on
  // the 2.5 sheet is recorded as 2.7. CParamDocDrive::Bind compares a connected drive with this
  // record and so keeps the set for it.
  if (kind == EMissingKind::MODEL)
    set.SetLimp(EMissingKind::MODEL, identity.modelCode);
  else
    set.SetLimp(EMissingKind::SOFTWARE_VERSION, identity.softwareVersion);
  return true;
}

}  // namespace korvane
