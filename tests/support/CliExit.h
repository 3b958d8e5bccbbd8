#pragma once

// The exit statuses of korvane-cli by the names the program gives them, for the tests that
// run it. CliExitCheck.cpp holds each equal to the program's own.
namespace korvane::test {

inline constexpr int kExitOk = 0;
inline constexpr int kExitDiffers = 1;  // differences found
inline constexpr int kExitUsage = 2;    // bad options or input
inline constexpr int kExitFile = 3;     // a file or directory that cannot be read or written
inline constexpr int kExitComms = 4;    // the drive could not be reached or refused a request
inline constexpr int kExitNoSheet = 5;  // no data sheet supports the drive or the file

}  // namespace korvane::test
