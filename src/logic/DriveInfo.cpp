/*
 * Moves drive information between a parameter set and its dialog. EditDriveInfo fills a form from
 * the set, runs the dialog until the length check passes, and only then writes the free texts
 * back, so a cancel at any round leaves the set as it was. The same text check can be called for a
 * single field without a dialog.
 */
#include "DriveInfo.h"

#include "NumericLocale.h"
#include "ParamDocInterfaces.h"
#include "ParamSet.h"
#include "PlainText.h"
#include "Radix.h"

namespace korvane {

CDriveInfoForm FillDriveInfoForm(const CParamSet& set) {
  CDriveInfoForm form;
  const CParamFileInfo& info = set.GetFileInfo();
  const CEdsFile* sheet = set.GetEdsFile();
  // Without a model, drive type and size stay empty; without a sheet, its versions show as 0.0.
  if (const std::optional<CModelInfo> model = set.GetModelInfo()) {
    form.driveType = model->name;
    form.modelSize = DotToRadix(model->size);
  }
  // Versions always show a point, whatever the display separator.
  const double sheetVersion = sheet ? sheet->GetSoftwareVersion() : 0.0;
  form.softwareVersion = RadixToDot(FormatDouble("%.1f", sheetVersion));
  form.versionLine = RadixToDot("PS - " + FormatDouble("%.1f", info.fileFormatNumber) + " - ES - " +
                                FormatDouble("%.1f", sheet ? sheet->GetSpecNumber() : 0.0) + " - EV - " +
                                FormatDouble("%.1f", sheet ? sheet->GetEdsVersion() : 0.0));
  form.driveName = info.description;
  form.serialNumber = info.serialNumber;
  form.location = info.location;
  form.comments = info.comments;
  form.motorManufacturer = info.motorManufacturer;
  form.motorModel = info.motorModel;
  form.motorWiring = info.motorWiring;
  return form;
}

size_t DriveInfoTextLength(const std::string& text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t len = Utf8SequenceLength(text, i);
    // One bad sequence makes the whole text count in bytes, including the part already counted as
    // characters. The return also keeps a zero length from stalling the loop.
    if (len == 0) return text.size();
    i += len;
    ++count;
  }
  return count;
}

int DriveInfoTextLimit(EDriveInfoText field) {
  return field == EDriveInfoText::DESCRIPTION || field == EDriveInfoText::SERIAL_NUMBER ? kDriveInfoTextLimit : 0;
}

bool IsMultiLineDriveInfoText(EDriveInfoText field) {
  return field == EDriveInfoText::LOCATION || field == EDriveInfoText::COMMENTS;
}

EDriveInfoTextProblem CheckDriveInfoText(EDriveInfoText field, const std::string& text) {
  const int limit = DriveInfoTextLimit(field);
  // Length is tested before line breaks, so a text with both problems reports TOO_LONG, the one
  // result CheckDriveInfoForm looks for. Exactly 30 characters still pass.
  if (limit > 0 && DriveInfoTextLength(text) > static_cast<size_t>(limit)) return EDriveInfoTextProblem::TOO_LONG;
  if (!IsMultiLineDriveInfoText(field) && text.find_first_of("\r\n") != std::string::npos)
    return EDriveInfoTextProblem::LINE_BREAK;
  return EDriveInfoTextProblem::NONE;
}

int CheckDriveInfoForm(const CDriveInfoForm& form) {
  if (CheckDriveInfoText(EDriveInfoText::DESCRIPTION, form.driveName) == EDriveInfoTextProblem::TOO_LONG)
    return IDC_DRIVE_NAME;
  if (CheckDriveInfoText(EDriveInfoText::SERIAL_NUMBER, form.serialNumber) == EDriveInfoTextProblem::TOO_LONG)
    return IDC_SERIAL_NUMBER;
  return 0;
}

int EditDriveInfo(CParamSet& set, IParamDocPrompts* prompts) {
  if (!prompts) return DRIVE_INFO_CANCELLED;
  // Filled once, outside the loop, so a refused OK reopens the dialog with the user's edits still
  // in it.
  CDriveInfoForm form = FillDriveInfoForm(set);
  for (;;) {
    if (!prompts->RunDriveInfoDialog(form)) return DRIVE_INFO_CANCELLED;
    // A text that came too long from a file is refused on OK; the dialog stays open on it.
    const int tooLong = CheckDriveInfoForm(form);
    if (tooLong == 0) break;
    prompts->ShowTextLimit(tooLong, kDriveInfoTextLimit);
    // The reopened dialog puts the focus on the refused edit.
    form.focusControl = tooLong;
  }
  CParamFileInfo& info = set.GetFileInfo();
  // Must be worked out before the assignments below: info refers to the set's own data, and
  // afterwards both sides would be equal.
  const bool changed = form.driveName != info.description || form.serialNumber != info.serialNumber ||
                       form.location != info.location || form.comments != info.comments ||
                       form.motorManufacturer != info.motorManufacturer || form.motorModel != info.motorModel ||
                       form.motorWiring != info.motorWiring;
  info.description = form.driveName;
  info.serialNumber = form.serialNumber;
  info.location = form.location;
  info.motorManufacturer = form.motorManufacturer;
  info.motorModel = form.motorModel;
  info.motorWiring = form.motorWiring;
  info.comments = form.comments;
  return changed ? DRIVE_INFO_CHANGED : DRIVE_INFO_UNCHANGED;
}

}  // namespace korvane
