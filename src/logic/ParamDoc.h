#pragma once
// The parameter document in three parts, each a class of its own:
//   CParamDoc       the set, its path, the modified flag and the views that observe it;
//   CParamDocFiles  the file commands: new, open, the recent list, save, convert;
//   CParamDocDrive  the connected drive: binding the set to it, transfers, completions and
//                   the copy Compare with Drive reads into.
// The document owns its two parts (Files(), Drive()); they change the set only through the
// document's public members, so everything a view sees goes through one place.
#include <memory>
#include <string>
#include <vector>

#include "ConversionRecord.h"
#include "Favourites.h"
#include "ParamDocDrive.h"
#include "ParamDocFiles.h"
#include "ParamDocInterfaces.h"
#include "ParamPrinter.h"
#include "SavePath.h"  // the names of saves, completed as the document completes them

namespace korvane {

class CDriveSession;
class CParamSet;

// Settings of the document, all in the "UserSettings" section.
inline constexpr const char* kDocSettingsSection = "UserSettings";
inline constexpr const char* kLastLoadDirSetting = "LastLoadKPFDir";
inline constexpr const char* kLastSaveDirSetting = "LastSaveKPFDir";
inline constexpr const char* kAlwaysCreateSetting = "AlwaysCreateCnctFile";
inline constexpr const char* kNoInitDir = "NO_INIT_DIR";
// 0: the conversion report is not shown after a conversion (it stays in the File menu).
inline constexpr const char* kShowConversionReportSetting = "ShowConversionReport";

// The document of the parameter window: at most one parameter set, with its path, its
// modified flag, the record of the conversion that made it and the observers that show it.
// User-interface thread only. Every failure of a command leaves the set, the path and the
// modified flag as they were.
class CParamDoc {
 public:
  explicit CParamDoc(const ParamDocServices& services);
  ~CParamDoc();
  CParamDoc(const CParamDoc&) = delete;
  CParamDoc& operator=(const CParamDoc&) = delete;

  // The file commands and the drive side of this document.
  CParamDocFiles& Files() { return files_; }
  const CParamDocFiles& Files() const { return files_; }
  CParamDocDrive& Drive() { return drive_; }
  const CParamDocDrive& Drive() const { return drive_; }

  void AddObserver(IParamDocObserver* observer);
  void RemoveObserver(IParamDocObserver* observer);
  // Tells every observer; `info` is the parameter concerned, or null for the whole set.
  void Notify(int hint, const CParamInfo* info);
  // Closes every open in-place editor without storing its value.
  void CancelEdits();
  // Asks every observer to adopt the sheet of a set about to be installed; false when one refuses.
  bool AdoptSheet(const CParamSet& set);
  // Language of the names in messages and menus ("English" until set).
  void SetDisplayLanguage(std::string language) { displayLanguage_ = std::move(language); }
  const std::string& GetDisplayLanguage() const { return displayLanguage_; }
  // The print engine of the document's set; its settings last as long as the document.
  CParamPrinter& Printer();
  // The user's favourite parameters, per drive type, in the settings.
  CFavourites& Favourites() { return favourites_; }
  const CFavourites& Favourites() const { return favourites_; }

  // State.
  bool HasSet() const { return set_ != nullptr; }
  CParamSet* GetParamSet() { return set_.get(); }
  const CParamSet* GetParamSet() const { return set_.get(); }
  const std::string& GetPath() const { return path_; }
  void SetPath(const std::string& path) { path_ = path; }
  // The file name of the path, or "Untitled".
  std::string GetTitle() const;
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified) { modified_ = modified; }
  // Installs another set (null: none) with the record of the conversion that made it (null:
  // not converted), its path and modified flag, then tells the frame and the observers.
  // Requests still queued and the drive copy belong to the old set and go.
  void ReplaceSet(std::unique_ptr<CParamSet> set, std::unique_ptr<CConversionRecord> record, const std::string& path,
                  bool modified);
  // The record of the conversion that made the open set; null when the set was not converted.
  const CConversionRecord* GetConversionRecord() const { return conversion_.get(); }

  // Values the user changes.
  bool ApplyUserValue(const std::string& name, double value);
  void SetSelectedDefaults(const std::vector<std::string>& names);
  void OnAllDefault();

  // Title parts as the frame shows them; they are pushed to the frame after every change of
  // set, and the frame is told of the new set.
  ParamDocTitle MakeTitle() const;
  void RefreshFrame();
  void RefreshTitle();

 private:
  ParamDocServices services_;
  std::vector<IParamDocObserver*> observers_;
  std::string displayLanguage_ = "English";
  CParamPrinter printer_;
  CFavourites favourites_;

  std::string path_;
  bool modified_ = false;
  std::unique_ptr<CParamSet> set_;
  std::unique_ptr<CConversionRecord> conversion_;  // belongs to set_

  // Declared last: their constructors take the document, whose other members exist by then.
  CParamDocFiles files_;
  CParamDocDrive drive_;
};

}  // namespace korvane
