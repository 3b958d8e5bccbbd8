/*
 * Gives each frame command a distinct compile-time number, so that the code raising a command and
 * the code handling it need only agree on the constant. The list is not in numeric order, so a new
 * number has to be checked against all of it.
 */
#pragma once

namespace korvane {

// Command identifiers of the frame's menus, toolbars and accelerators.
namespace cmd {
inline constexpr int kParamWindow = 32772;
inline constexpr int kStatusWindow = 32773;
inline constexpr int kMonitor = 32775;
inline constexpr int kOptions = 32799;
inline constexpr int kEdsMaintenance = 32800;
inline constexpr int kStartDrive = 32808;
inline constexpr int kStopDrive = 32809;
inline constexpr int kSpeedMode = 32810;
inline constexpr int kTorqueMode = 32811;
inline constexpr int kFindNext = 32812;
inline constexpr int kFindPrevious = 32813;
inline constexpr int kTrend = 32814;
inline constexpr int kCloseWindow = 32796;
inline constexpr int kSelectedDefault = 32789;
inline constexpr int kSelectedToDrive = 32797;
inline constexpr int kSelectedFromDrive = 32798;
inline constexpr int kProperties = 32818;
// First of six consecutive numbers, so the third sort command is kSortFirst + 2, or 32803. The
// other five have no names here and must not be given to another command.
inline constexpr int kSortFirst = 32801;  // .. 32806
inline constexpr int kAbout = 57664;
inline constexpr int kExit = 57665;
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kFind = 57636;
inline constexpr int kPaste = 57637;
inline constexpr int kSelectAll = 57642;
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kNextWindow = 57680;
inline constexpr int kPreviousWindow = 57681;
inline constexpr int kPageSetup = 32790;
// Commands of our own, numbered apart from the menus' commands above.
inline constexpr int kCompareWithDrive = 33100;
inline constexpr int kFindDrives = 33101;
inline constexpr int kWriteHistory = 33120;
}  // namespace cmd

}  // namespace korvane
