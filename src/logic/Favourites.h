#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "SettingsStore.h"

namespace korvane {

class CEdsFile;
class CParamInfo;

// The favourites live in this section of the settings, one value per drive type (its code as a
// decimal name): the parameter names in brackets, "[Speed] [AccelTime]", as a data sheet writes
// them, so that any name a sheet can hold (all but "]") is kept as it is.
inline constexpr const char* kFavouritesSection = "Favourites";

// The stored text of a list of names, and the names back from it. Empty names, text outside
// the brackets and an unclosed bracket at the end are dropped.
std::string FavouritesText(const std::vector<std::string>& names);
std::vector<std::string> ParseFavouritesText(std::string_view text);

// What the list shows for a sheet's favourites: its listed parameters (display type NORMAL)
// whose names are among `names`, in the sheet's order. Names the sheet does not list are
// passed over: another software version of the drive type may have them.
std::vector<const CParamInfo*> FavouriteParams(const CEdsFile& sheet, const std::vector<std::string>& names);

// The parameters a user marked as favourites, per drive type, read from and written to the
// settings at every call (the list, the printer and another window see one list). Names are
// kept in the order they were added, also those the open sheet does not have.
class CFavourites {
 public:
  // Without a store the favourites last as long as this object.
  explicit CFavourites(ISettingsStore* settings);

  std::vector<std::string> Names(int driveType) const;
  bool Contains(int driveType, std::string_view name) const;
  // Appends the names not yet there (in the given order); a name holding "]" cannot be kept
  // and is passed over. Returns how many were added.
  int Add(int driveType, const std::vector<std::string>& names);
  // Returns how many were there and went.
  int Remove(int driveType, const std::vector<std::string>& names);

  // The favourites of the sheet's drive type as the list shows them (FavouriteParams).
  std::vector<const CParamInfo*> Params(const CEdsFile& sheet) const;
  std::vector<std::string> Names(const CEdsFile& sheet) const;

 private:
  void Store(int driveType, const std::vector<std::string>& names);
  ISettingsStore& Settings() const { return settings_ ? *settings_ : own_; }

  ISettingsStore* settings_;
  mutable CMemorySettings own_;
};

}  // namespace korvane
