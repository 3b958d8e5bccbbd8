#include "AppResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterKorvaneResources() { Q_INIT_RESOURCE(korvane); }

namespace korvane {

void InitAppResources() {
  static const bool done = [] {
    RegisterKorvaneResources();
    return true;
  }();
  (void)done;
}

}  // namespace korvane
