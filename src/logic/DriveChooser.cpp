/*
 * Builds the chooser's tree once, in the constructor, and afterwards only reads it. A path of
 * child indexes names an item, and its depth depends on the restriction: type, model, version
 * without one, and model, version with one. Initial turns an identity into such paths, and Answer
 * turns a selected path back into an identity.
 */
#include "DriveChooser.h"

#include "EdsLibrary.h"
#include "MissingSheet.h"
#include "Radix.h"

namespace korvane {

CDriveChooserModel::CDriveChooserModel(const CEdsLibrary& library, int restriction) : restriction_(restriction) {
  // Zero means no restriction, so the drive types themselves become the roots.
  if (restriction != 0) {
    roots_ = ModelItems(library, static_cast<uint8_t>(restriction));
    return;
  }
  for (uint8_t type : library.GetDriveTypes()) {
    CDriveChooserItem item;
    item.kind = CHOOSER_DRIVE_TYPE;
    item.image = CHOOSER_IMAGE_DRIVE_TYPE;
    item.number = type;
    if (const std::optional<CDriveTypeInfo> info = library.GetDriveTypeInfo(type)) item.text = info->name;
    item.children = ModelItems(library, type);
    roots_.push_back(std::move(item));
  }
}

std::vector<CDriveChooserItem> CDriveChooserModel::ModelItems(const CEdsLibrary& library, uint8_t driveType) const {
  std::vector<CDriveChooserItem> models;
  for (double version : library.GetSoftwareVersions(driveType)) {
    for (const CModelInfo& m : library.GetModels(driveType, version)) {
      // Models are merged by number across versions. The pointer is used only within this pass,
      // because a later push_back may move the items.
      CDriveChooserItem* model = nullptr;
      for (CDriveChooserItem& existing : models)
        if (existing.number == m.number) model = &existing;
      if (!model) {
        models.push_back(CDriveChooserItem{CHOOSER_MODEL, "", CHOOSER_IMAGE_MODEL, m.number, 0.0, {}});
        model = &models.back();
      }
      // Versions come in ascending order, so the last text set is the newest one's.
      model->text = DotToRadix(m.size);
      model->children.push_back(
          CDriveChooserItem{CHOOSER_VERSION, SoftwareVersionItemText(version), CHOOSER_IMAGE_VERSION, 0, version, {}});
    }
  }
  return models;
}

// An empty path or an index outside its level gives null, which IsOkEnabled relies on.
const CDriveChooserItem* CDriveChooserModel::ItemAt(const Path& path) const {
  const std::vector<CDriveChooserItem>* level = &roots_;
  const CDriveChooserItem* item = nullptr;
  for (int index : path) {
    if (index < 0 || static_cast<size_t>(index) >= level->size()) return nullptr;
    item = &(*level)[index];
    level = &item->children;
  }
  return item;
}

bool CDriveChooserModel::IsOkEnabled(const Path& selected) const {
  const CDriveChooserItem* item = ItemAt(selected);
  return item && item->kind == CHOOSER_VERSION;
}

std::optional<DriveIdentity> CDriveChooserModel::Answer(const Path& selected) const {
  if (!IsOkEnabled(selected)) return std::nullopt;
  DriveIdentity identity;
  // IsOkEnabled has established that a version item is selected, and such an item always has a
  // model as parent, so dropping the last index gives a valid model path.
  const Path modelPath(selected.begin(), selected.end() - 1);
  const CDriveChooserItem* model = ItemAt(modelPath);
  if (restriction_ != 0) {
    identity.driveTypeCode = static_cast<uint8_t>(restriction_);
  } else {
    identity.driveTypeCode = ItemAt(Path{selected.front()})->number;
  }
  identity.modelCode = model->number;
  // The version is read back from the item's text, while Initial compares the `version` field.
  identity.softwareVersion = ReadSoftwareVersionItem(ItemAt(selected)->text);
  return identity;
}

// Each level that matches is added before the next is tried, so a partial match still expands what
// was found. Type 1, model 0 and version 2 as indexes give expanded {1} and {1,0}, and selected
// {1,0,2}.
CDriveChooserModel::InitialState CDriveChooserModel::Initial(const DriveIdentity& identity) const {
  InitialState state;
  Path path;
  const std::vector<CDriveChooserItem>* models = &roots_;
  if (restriction_ == 0) {
    int typeIndex = -1;
    for (size_t i = 0; i < roots_.size(); ++i)
      if (roots_[i].number == identity.driveTypeCode) typeIndex = static_cast<int>(i);
    if (typeIndex < 0) return state;
    path.push_back(typeIndex);
    state.expanded.push_back(path);
    models = &roots_[typeIndex].children;
  } else if (identity.driveTypeCode != restriction_) {
    return state;
  }
  int modelIndex = -1;
  for (size_t i = 0; i < models->size(); ++i)
    if ((*models)[i].number == identity.modelCode) modelIndex = static_cast<int>(i);
  if (modelIndex < 0) return state;
  path.push_back(modelIndex);
  state.expanded.push_back(path);
  if (identity.softwareVersion == 0.0) return state;
  const std::vector<CDriveChooserItem>& versions = (*models)[modelIndex].children;
  for (size_t i = 0; i < versions.size(); ++i) {
    // The match is exact; a version not listed leaves the model expanded with nothing selected.
    if (versions[i].version == identity.softwareVersion) {
      path.push_back(static_cast<int>(i));
      state.selected = path;
      break;
    }
  }
  return state;
}

}  // namespace korvane
