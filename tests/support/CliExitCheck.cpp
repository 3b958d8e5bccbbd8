// The tests' names of the command line's exit statuses are the program's.
#include "CliCommon.h"
#include "CliExit.h"

namespace korvane::test {

static_assert(kExitOk == cli::kExitOk);
static_assert(kExitDiffers == cli::kExitDiffers);
static_assert(kExitUsage == cli::kExitUsage);
static_assert(kExitFile == cli::kExitFile);
static_assert(kExitComms == cli::kExitComms);
static_assert(kExitNoSheet == cli::kExitNoSheet);

}  // namespace korvane::test
