#pragma once
#include <vector>

namespace korvane {

class ISettingsStore;

struct PlaceRect {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
  bool operator==(const PlaceRect&) const = default;
};

// The main window's placement as kept in "MainWndRect".
struct WindowPlacement {
  PlaceRect rect;        // the normal (restored) rectangle
  bool maximize = true;  // shown maximised
  bool HasRect() const { return rect.left != 0 || rect.top != 0 || rect.width != 0 || rect.height != 0; }
};

WindowPlacement ReadPlacement(const ISettingsStore& settings);
void WritePlacement(ISettingsStore& settings, const WindowPlacement& placement);

// Puts a saved rectangle onto the screens that exist now: a rectangle that overlaps a screen's
// available area by less than a grip (the title bar must be reachable) is moved onto the
// screen it is nearest to, and shrunk to fit it. Rectangles that are well on a screen stay
// as they are. No screens: the rectangle as it is.
PlaceRect FitOntoScreens(const PlaceRect& rect, const std::vector<PlaceRect>& screens);

}  // namespace korvane
