#pragma once

namespace CLI {
class App;
}

namespace korvane {

// korvane-cli drive identify | watch | start | stop | reset | speed-mode | torque-mode
void AddDriveCommands(CLI::App& app);

}  // namespace korvane
