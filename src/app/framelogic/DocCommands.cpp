/*
 * Decides from the document's state which commands are available, and builds the Groups menu from
 * the open set's data sheet. Both functions only read the document and keep nothing, so the caller
 * has to ask again after the set, the connection or the busy state has changed.
 */
#include "DocCommands.h"

#include "EdsFile.h"
#include "MessageIds.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "Strings.h"

namespace korvane {

bool IsDocCommandEnabled(const CParamDoc& doc, int command) {
  const bool hasSet = doc.HasSet();
  const bool busy = doc.Drive().IsBusy();
  switch (command) {
    case ID_PARAM_NEW:
    case ID_PARAM_OPEN: return true;
    case ID_PARAM_CLOSE:
    case ID_FILE_SAVE:
    case ID_PARAM_SAVE:
    case ID_PARAM_SAVE_AS:
    case ID_DRIVE_INFO:
    case ID_PARAM_CONVERT:
    case ID_PRINT_OPTIONS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW: return hasSet;
    case ID_ALL_DEFAULT: return hasSet && !busy;
    case ID_ALL_TO_DRIVE: return hasSet && doc.Drive().IsConnected() && !busy;
    case ID_ALL_FROM_DRIVE: return doc.Drive().IsConnected() && !busy;
    case ID_STOP_COMMS: return busy;
    case ID_CONNECT: return !busy;
    case ID_CONVERSION_REPORT: return hasSet && doc.GetConversionRecord() != nullptr;
    // The recent-file range is enabled whatever the document's state; a command unknown here comes
    // out disabled.
    default: return command >= ID_FILE_MRU_FIRST && command <= ID_FILE_MRU_LAST;
  }
}

GroupsMenu BuildGroupsMenu(const CParamDoc& doc) {
  GroupsMenu menu;
  menu.title = LoadString(STR_GROUPS);
  const CParamSet* set = doc.GetParamSet();
  if (!set || !set->GetEdsFile()) return menu;
  menu.items.push_back(GroupsMenuItem{ID_GROUP_ALL, LoadString(STR_ALL_PARAMETERS), true, std::string()});
  int command = ID_GROUP_FIRST;
  for (const auto& [index, group] : set->GetEdsFile()->GetGroups()) {
    // Numbers run from 101 to 199, so 99 groups fit; a further one would take 200, which is
    // ID_GROUP_FAVOURITES.
    if (command > ID_GROUP_LAST) break;  // the command range of the group items
    std::string name;
    // A group without a name in the display language falls back to its English one.
    if (!group.names.Find(doc.GetDisplayLanguage(), name)) group.names.Find("English", name);
    menu.items.push_back(GroupsMenuItem{command++, "&" + name, false, index});
  }
  menu.favourites = true;
  return menu;
}

}  // namespace korvane
