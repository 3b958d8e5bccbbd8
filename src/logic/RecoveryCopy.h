#pragma once
#include <optional>
#include <string>

namespace korvane {

class ISettingsStore;

// A modified parameter set kept when the program had to close without asking (system
// shut-down, logout): written beside its file, never over it, and offered at the next start.
struct RecoveryCopy {
  std::string original;  // the document's file, or empty for an untitled set
  std::string copy;      // where the set was kept
};

// "<file>.recovery" beside the document's file; an untitled set goes to `fallbackDir`.
std::string RecoveryPathFor(const std::string& documentPath, const std::string& fallbackDir);

void RememberRecoveryCopy(ISettingsStore& settings, const RecoveryCopy& copy);
// The copy left by the previous run, if its file is still there; forgotten either way so
// it is offered once.
std::optional<RecoveryCopy> TakeRecoveryCopy(ISettingsStore& settings);

// The offer shown at start-up.
std::string ComposeRecoveryOffer(const RecoveryCopy& copy);

}  // namespace korvane
