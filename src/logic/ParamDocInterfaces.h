#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "DriveIdentity.h"
#include "EdsHeader.h"

namespace korvane {

class CDriveSession;
class CEdsFile;
class CEdsLibrary;
class ISettingsStore;
class IUserPrompts;
class IWriteHistory;
struct CConversionRecord;
class CParamInfo;
struct CParamFileInfo;
struct CDriveInfoForm;
struct CNoEdsOffer;

// What an update hint the document sends to its views asks of them; a hint is a sum of parts.
enum class EHintPart : int {
  REBUILD = 0x1,          // the set was replaced: rebuild the rows
  REPAINT = 0x2,          // show the values again
  VALUE_CELLS = 0x10000,  // with REPAINT: only the value cells of the parameter the hint names
  ROW = 0x20000,          // with REPAINT: only the row of the parameter the hint names
  WHOLE_SET = 0x40000,    // the hint is about the whole set
};
inline constexpr int HintOf(std::initializer_list<EHintPart> parts) {
  int hint = 0;
  for (EHintPart p : parts) hint |= static_cast<int>(p);
  return hint;
}
inline constexpr bool HintHas(int hint, EHintPart part) { return (hint & static_cast<int>(part)) != 0; }

// The hints the document sends.
inline constexpr int HINT_SET_REPLACED = HintOf({EHintPart::WHOLE_SET, EHintPart::REPAINT, EHintPart::REBUILD});
inline constexpr int HINT_REDRAW_ALL = HintOf({EHintPart::WHOLE_SET, EHintPart::REPAINT});
inline constexpr int HINT_VALUE_CHANGED = HintOf({EHintPart::VALUE_CELLS, EHintPart::REPAINT});
inline constexpr int HINT_TRANSFER_STATE = HintOf({EHintPart::ROW, EHintPart::REPAINT});
inline constexpr int HINT_READ_CHANGED = HintOf({EHintPart::ROW, EHintPart::VALUE_CELLS, EHintPart::REPAINT});

// The views of the document (the parameter list, later its print view).
class IParamDocObserver {
 public:
  virtual ~IParamDocObserver() = default;
  // `info` is the parameter concerned, or null for hints about the whole set.
  virtual void OnDocUpdate(int hint, const CParamInfo* info) = 0;
  // Close an open in-place editor without storing its value.
  virtual void CancelEdit() {}
  // Adopt a data sheet about to be bound; false refuses it (the document then drops it).
  virtual bool SetViewLanguage(const CEdsFile& sheet) = 0;
};

// What the main frame shows about the document in its title.
struct ParamDocTitle {
  std::string documentTitle;  // file name of the path, or "Untitled"
  const CEdsFile* sheet = nullptr;
  std::optional<CModelInfo> model;
  const CParamFileInfo* fileInfo = nullptr;
  bool limpMode = false;
  std::string limpText;  // "** LIMP MODE **" in limp mode, else empty
};

class IParamDocFrame {
 public:
  virtual ~IParamDocFrame() = default;
  virtual void UpdateTitle(const ParamDocTitle& title) = 0;
  // Another set (or none) was installed: the frame rebuilds what it shows of the set's data
  // sheet, such as its Groups menu.
  virtual void SetReplaced() = 0;
  // After a successful Connect: the toolbar of the connected state.
  virtual void ShowConnectedToolbar() {}
  // False while the drive status window is the active one.
  virtual bool IsParamWindowMode() const { return true; }
};

// What the drive chooser needs to show its tree.
struct DriveChooserRequest {
  std::string caption;
  int restriction = 0;  // 0: all drive types, else one drive type number
  std::optional<DriveIdentity> initial;
  const CEdsLibrary* library = nullptr;
};

// Answers of the "Different X" dialog.
inline constexpr int DIFFERENT_CONVERT = 0;
inline constexpr int DIFFERENT_NEW_FILE = 1;
inline constexpr int DIFFERENT_CANCEL = 2;

// Result of the No EDS for Drive dialog when the user picked a substitute.
inline constexpr int NOEDS_SUBSTITUTE = 10;

// The dialogs of the missing-data-sheet flow.
class IMissingSheetPrompts {
 public:
  virtual ~IMissingSheetPrompts() = default;
  virtual void WarningBeep() {}
  // Runs the No EDS for Drive dialog (and, through "Advanced >>", its advanced page).
  // Answers IDOK, IDCANCEL or NOEDS_SUBSTITUTE; with the latter `chosen` is the index of
  // the picked entry of offer.choices.
  virtual int RunNoEdsDialog(const CNoEdsOffer& offer, int& chosen) = 0;
};

// Everything the parameter document asks the user beyond message boxes.
class IParamDocPrompts : public IMissingSheetPrompts {
 public:
  // File dialogs. `filter` is "Name (*.ext)|*.ext|...||"; false on Cancel.
  virtual bool AskOpenPath(const std::string& filter, const std::string& initialFile, std::string& path) = 0;
  // Asks before overwriting an existing file.
  virtual bool AskSavePath(const std::string& filter, const std::string& defaultExtension,
                           const std::string& initialFile, std::string& path) = 0;
  // The drive-type tree dialog; false on Cancel.
  virtual bool ChooseDrive(const DriveChooserRequest& request, DriveIdentity& chosen) = 0;
  // The "Different X" dialog with X replaced by `subject`: DIFFERENT_CONVERT,
  // DIFFERENT_NEW_FILE or DIFFERENT_CANCEL.
  virtual int AskDifferentDrive(const std::string& subject) = 0;
  // The Drive Information dialog over `form`, opened with the focus on form.focusControl
  // when that is not 0. True on OK with the edited texts in `form`.
  virtual bool RunDriveInfoDialog(CDriveInfoForm& form) = 0;
  // The standard refusal of a text longer than an edit allows.
  virtual void ShowTextLimit(int controlId, int limit) = 0;
  virtual void SetWaitCursor(bool /*on*/) {}
  // The record of a conversion, before the user goes on. `dontShowAgain` comes in as the
  // box should start and goes out as it was when the report was closed with OK (unchanged
  // after any other way of closing it).
  virtual void ShowConversionReport(const CConversionRecord& /*record*/, bool& /*dontShowAgain*/) {}
  // The record of a conversion the drive check made just before a write to the drive, with
  // the question whether to write the converted values. True only when the user chose to.
  virtual bool ConfirmConvertedWrite(const CConversionRecord& /*record*/) { return false; }
};

// What the document works with. Everything but the library may be null: without a session
// there is no drive, without prompts every question is answered with Cancel.
struct ParamDocServices {
  CEdsLibrary* library = nullptr;
  CDriveSession* session = nullptr;
  IUserPrompts* messages = nullptr;
  IParamDocPrompts* prompts = nullptr;
  ISettingsStore* settings = nullptr;
  IParamDocFrame* frame = nullptr;
  // Where every value written to the drive is recorded; none when null.
  IWriteHistory* history = nullptr;
};

}  // namespace korvane
