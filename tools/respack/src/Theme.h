// The one look every generated picture shares: palette, quality colours, radii, borders, shadows and
// the two fonts. Resources/art/artlist.txt's header describes the same values for content authors.
#pragma once
#include "Image.h"

namespace respack::theme {

constexpr Rgba kInk{27, 30, 43, 255};
constexpr Rgba kParchment{239, 227, 194, 255};
constexpr Rgba kWood{107, 68, 35, 255};
constexpr Rgba kWoodDark{62, 38, 20, 255};
constexpr Rgba kGold{232, 184, 74, 255};
constexpr Rgba kGoldDark{138, 100, 32, 255};
constexpr Rgba kSky{59, 110, 168, 255};
constexpr Rgba kLeaf{63, 138, 74, 255};
constexpr Rgba kEmber{196, 71, 45, 255};
constexpr Rgba kViolet{111, 79, 156, 255};
constexpr Rgba kSteel{143, 155, 176, 255};
constexpr Rgba kSnow{247, 244, 234, 255};
constexpr Rgba kDisabled{128, 128, 132, 255};

// Frame colours of item quality 0 (common) to 5 (legendary).
constexpr Rgba kQuality[6] = {{154, 160, 166, 255}, {76, 175, 80, 255},  {59, 130, 214, 255},
                              {155, 89, 208, 255},  {232, 163, 58, 255}, {224, 72, 72, 255}};

constexpr double kPanelRadius = 10;
constexpr double kTabRadius = 8;
constexpr double kIconRadius = 8;
constexpr double kButtonRadiusMax = 14;

// Panels: border band (outer wood line, inner gold line) and corner studs stay within this many
// pixels of each edge, and never beyond a third of the shorter side (the nine-slice default insets).
constexpr double kPanelBorder = 16;
constexpr double kPanelOuterLine = 3;
constexpr double kPanelInnerLine = 2;

// Drop shadow: offset down, blur spread, opacity.
constexpr double kShadowOffset = 2;
constexpr double kShadowBlur = 3;
constexpr double kShadowAlpha = 0.35;

// Font families, matched only against the font files respack loads itself (see Paint.cpp).
constexpr const char* kTitleFont = "DejaVu Serif";
constexpr const char* kBodyFont = "DejaVu Sans";
constexpr const char* kCjkFont = "Noto Sans CJK SC";

}  // namespace respack::theme
