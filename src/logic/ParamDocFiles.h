#pragma once
#include <memory>
#include <string>

#include "DriveIdentity.h"
#include "MissingSheet.h"
#include "ParamDocInterfaces.h"
#include "ParamDocRecentFiles.h"

namespace korvane {

class CFileLock;
class CKPFException;
class CParamDoc;
class CParamSet;
struct CConversionRecord;

// The file commands of a parameter document (see ParamDoc.h): new, open, the recent list,
// close, save, convert and the drive information. Each command answers whether it did what
// was asked; a failure leaves the document as it was.
class CParamDocFiles {
 public:
  CParamDocFiles(CParamDoc& doc, const ParamDocServices& services);
  CParamDocFiles(const CParamDocFiles&) = delete;
  CParamDocFiles& operator=(const CParamDocFiles&) = delete;

  CParamDocRecentFiles& RecentFiles() { return recent_; }
  IMissingSheetHandler* GetMissingSheetHandler() { return &missingFlow_; }

  bool OnNew();
  bool OnOpen();
  // A file named by the shell or dropped on the window.
  bool OpenDocument(const std::string& path);
  // Entry `index` of the recent list; a file that fails to load leaves the list.
  bool OpenRecent(size_t index);
  bool LoadPath(const std::string& path);
  bool OnClose();
  // Asks to save a modified set: false when the user cancelled or the save failed.
  bool SaveModified();
  bool OnSave();
  bool OnSaveAs();
  // Writes the set to a path (a text report for ".txt") without touching path or flags.
  // `mustBeNew`: the file must not exist (checked as it is made).
  bool SaveToPath(const std::string& path, bool mustBeNew = false);
  // How saves meet other writers of the file. The window waits for nobody (it never
  // sleeps); a program may wait a little, and may have Save As make only new files.
  struct SaveRules {
    int lockWaitMs = 0;
    bool saveAsMustBeNew = false;
    // A lock the caller holds on the open file from before it was read (a read-change-write).
    const CFileLock* heldLock = nullptr;
  };
  void SetSaveRules(const SaveRules& rules) { saveRules_ = rules; }
  bool OnConvert();
  // Shows the record of the conversion that made the open set again (the File menu command).
  void OnConversionReport();
  void OnDriveInfo();
  // A new default-filled set for a drive identity (the missing-data-sheet flow may substitute).
  bool MakeSetForDrive(const DriveIdentity& identity);
  // Installs a conversion of the open set, which keeps the open set's file information.
  bool InstallConverted(std::unique_ptr<CParamSet> converted, std::unique_ptr<CConversionRecord> record);
  // After a conversion: the report, unless the user has switched it off.
  void ReportConversion();

 private:
  void ShowLoadError(const CKPFException& failure, const std::string& path);
  void ShowConversionRecord(bool afterConversion);
  std::string InitialFile(const char* setting) const;
  void StoreDirectory(const char* setting, const std::string& path);

  CParamDoc& doc_;
  ParamDocServices services_;
  CMissingSheetFlow missingFlow_;
  CParamDocRecentFiles recent_;
  SaveRules saveRules_;
};

}  // namespace korvane
