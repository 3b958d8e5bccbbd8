#pragma once
#include <string>

namespace korvane {

// The installation layout is derived from the running program file's path:
//   <root>/bin/korvane  ->  program dir "<root>/bin/", root "<root>/",
//   data sheets "<root>/EDS/", translations "<root>/translations/", distributor files "<root>/Config".
// The build tree has the same shape, so a freshly built program finds its files.

// Overrides the program file path (tests, and tools living in another directory).
void SetProgramFilePath(const std::string& path);
// The program file's path: the override, else the running executable.
std::string GetProgramFilePath();

std::string GetProgramDir();
std::string GetInstallRoot();
std::string GetEdsDir();
std::string GetResDllDir();  // the translation catalogs
std::string GetConfigDir();  // no trailing separator; files are GetConfigDir() + "/" + name

// Pure derivations, for a given program file path.
std::string ProgramDirOf(const std::string& programFile);
std::string InstallRootOf(const std::string& programDir);

}  // namespace korvane
