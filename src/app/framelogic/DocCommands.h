#pragma once
// The parameter document's commands as the main frame offers them: their menu and toolbar
// identifiers, when each is available, and the Groups menu built from the open set.
#include <string>
#include <vector>

namespace korvane {

class CParamDoc;

// Commands of the parameter document (menu and toolbar identifiers).
inline constexpr int ID_PARAM_NEW = 32778;
inline constexpr int ID_PARAM_OPEN = 32779;
// The recent-file commands: the first opens entry 0 of the recent list.
inline constexpr int ID_FILE_MRU_FIRST = 57616;
inline constexpr int ID_FILE_MRU_LAST = 57624;
inline constexpr int ID_PARAM_CLOSE = 32776;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_PARAM_SAVE = 32780;
inline constexpr int ID_PARAM_SAVE_AS = 32781;
inline constexpr int ID_DRIVE_INFO = 32782;
inline constexpr int ID_PARAM_CONVERT = 32783;
inline constexpr int ID_PRINT_OPTIONS = 32790;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_ALL_DEFAULT = 32821;
inline constexpr int ID_ALL_TO_DRIVE = 32791;
inline constexpr int ID_ALL_FROM_DRIVE = 32792;
inline constexpr int ID_STOP_COMMS = 32793;
inline constexpr int ID_CONNECT = 32822;
// Shows again the record of the conversion that made the open set.
inline constexpr int ID_CONVERSION_REPORT = 32840;

// Menu and toolbar enabling of the document's commands.
bool IsDocCommandEnabled(const CParamDoc& doc, int command);

// The Groups menu's commands: all parameters, the groups of the data sheet (one command each,
// in the sheet's order) and the user's favourites of the drive type.
inline constexpr int ID_GROUP_ALL = 100;
inline constexpr int ID_GROUP_FIRST = 101;
inline constexpr int ID_GROUP_LAST = 199;
inline constexpr int ID_GROUP_FAVOURITES = 200;

// The Groups menu: "All Parameters" (checked) and one item per group of the open set's data
// sheet, named in the document's display language; then, apart, the Favourites.
struct GroupsMenuItem {
  int command = 0;
  std::string text;
  bool checked = false;
  std::string key;  // the group's index in the data sheet; empty for "All Parameters"
};

struct GroupsMenu {
  std::string title;                  // "&Groups"
  std::vector<GroupsMenuItem> items;  // empty: the popup holds only a separator
  // After the items, behind a separator: the Favourites (command ID_GROUP_FAVOURITES), named
  // by the window. Offered whenever a set is open, also while it has none: the list they
  // show then says how to add some.
  bool favourites = false;
};

GroupsMenu BuildGroupsMenu(const CParamDoc& doc);

}  // namespace korvane
