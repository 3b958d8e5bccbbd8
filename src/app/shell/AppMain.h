#pragma once

namespace korvane {

// The desktop program: start-up, the main loop and shut-down. Returns the exit status.
int RunKorvaneApp(int argc, char** argv);

}  // namespace korvane
