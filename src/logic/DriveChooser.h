#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "DriveIdentity.h"

namespace korvane {

class CEdsLibrary;

// Item kinds of the drive chooser's tree, with the image each one shows.
enum EChooserItemKind : int { CHOOSER_DRIVE_TYPE = 0, CHOOSER_MODEL = 1, CHOOSER_VERSION = 2 };
inline constexpr int CHOOSER_IMAGE_DRIVE_TYPE = 0;
inline constexpr int CHOOSER_IMAGE_VERSION = 1;
inline constexpr int CHOOSER_IMAGE_MODEL = 2;

struct CDriveChooserItem {
  EChooserItemKind kind = CHOOSER_DRIVE_TYPE;
  std::string text;
  int image = CHOOSER_IMAGE_DRIVE_TYPE;
  uint8_t number = 0;    // drive type number or model number
  double version = 0.0;  // version items
  std::vector<CDriveChooserItem> children;
};

// The tree of the drive chooser, built from the library: drive types, below each one its
// models (a model listed under several software versions appears once, with the size text
// of its highest version), below each model the versions that list it. With a restriction
// the models of that one drive type are the roots.
class CDriveChooserModel {
 public:
  using Path = std::vector<int>;  // child indexes from the roots down

  CDriveChooserModel(const CEdsLibrary& library, int restriction);

  const std::vector<CDriveChooserItem>& Roots() const { return roots_; }
  int Restriction() const { return restriction_; }
  const CDriveChooserItem* ItemAt(const Path& path) const;

  // OK is enabled exactly when a version item is selected.
  bool IsOkEnabled(const Path& selected) const;
  // The identity a version item stands for; none for other items.
  std::optional<DriveIdentity> Answer(const Path& selected) const;

  // What to expand and select for an initial identity: the drive type item, then the
  // model item, then (when the version is not 0) the version item with that version.
  struct InitialState {
    std::vector<Path> expanded;
    std::optional<Path> selected;
  };
  InitialState Initial(const DriveIdentity& identity) const;

 private:
  std::vector<CDriveChooserItem> ModelItems(const CEdsLibrary& library, uint8_t driveType) const;

  int restriction_;
  std::vector<CDriveChooserItem> roots_;
};

}  // namespace korvane
