/*
 * Stores and restores the main window's placement and moves a saved rectangle back within reach
 * when the screens have changed. ReadPlacement and WritePlacement use the same five keys, while
 * FitOntoScreens works on plain rectangles without touching the settings.
 */
#include "WindowPlacement.h"

#include <algorithm>
#include <climits>

#include "SettingsStore.h"

namespace korvane {

namespace {

constexpr const char* kSection = "MainWndRect";
// How much of the window (its title bar) must lie on a screen to be reachable.
constexpr int kGripWidth = 100;
constexpr int kGripHeight = 30;
constexpr int kMinWidth = 200;
constexpr int kMinHeight = 150;

int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

// Squared gap between two rectangles, 0 when they touch or overlap. Using long long keeps the
// squares of large gaps from overflowing an int.
long long Distance(const PlaceRect& r, const PlaceRect& s) {
  const long long dx = r.Right() < s.left ? s.left - r.Right() : (r.left > s.Right() ? r.left - s.Right() : 0);
  const long long dy = r.Bottom() < s.top ? s.top - r.Bottom() : (r.top > s.Bottom() ? r.top - s.Bottom() : 0);
  return dx * dx + dy * dy;
}

}  // namespace

WindowPlacement ReadPlacement(const ISettingsStore& settings) {
  WindowPlacement p;
  // With nothing stored the rectangle is all zeros, so HasRect() is false, and the window counts
  // as maximised.
  p.rect.left = settings.GetInt(kSection, "Left", 0);
  p.rect.top = settings.GetInt(kSection, "Top", 0);
  p.rect.width = settings.GetInt(kSection, "Width", 0);
  p.rect.height = settings.GetInt(kSection, "Height", 0);
  p.maximize = settings.GetInt(kSection, "Maximize", 1) == 1;
  return p;
}

void WritePlacement(ISettingsStore& settings, const WindowPlacement& p) {
  settings.SetInt(kSection, "Left", p.rect.left);
  settings.SetInt(kSection, "Top", p.rect.top);
  settings.SetInt(kSection, "Width", p.rect.width);
  settings.SetInt(kSection, "Height", p.rect.height);
  settings.SetInt(kSection, "Maximize", p.maximize ? 1 : 0);
}

PlaceRect FitOntoScreens(const PlaceRect& saved, const std::vector<PlaceRect>& screens) {
  if (screens.empty()) return saved;
  PlaceRect r = saved;
  r.width = std::max(r.width, kMinWidth);
  r.height = std::max(r.height, kMinHeight);
  // The title bar is the top strip: it must lie on one screen by a grip's size.
  for (const PlaceRect& s : screens) {
    const int ox = Overlap(r.left, r.Right(), s.left, s.Right());
    const bool titleOn = r.top >= s.top && r.top + kGripHeight <= s.Bottom();
    if (titleOn && ox >= std::min(kGripWidth, r.width)) return r;
  }
  const PlaceRect* best = &screens.front();
  long long bestDistance = LLONG_MAX;
  for (const PlaceRect& s : screens) {
    const long long d = Distance(r, s);
    // Strictly smaller, so the earlier screen wins a tie.
    if (d < bestDistance) {
      bestDistance = d;
      best = &s;
    }
  }
  // Shrinking has to come first: std::clamp needs a lower bound not above the upper one. On a 1920
  // wide screen at 0, an 800 wide window saved at left 1900 overlaps by 20, too little, and ends
  // at left 1120.
  r.width = std::min(r.width, best->width);
  r.height = std::min(r.height, best->height);
  r.left = std::clamp(r.left, best->left, best->Right() - r.width);
  r.top = std::clamp(r.top, best->top, best->Bottom() - r.height);
  return r;
}

}  // namespace korvane
