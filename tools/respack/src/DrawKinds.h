// Shared by the drawing files: the per-kind function type, option readers and the few drawing
// pieces several kinds use.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "ArtList.h"
#include "Paint.h"

namespace respack::draw {

using KindFn = void (*)(Canvas& canvas, const PicSpec& pic, Typesetter& text);
using KindTable = std::map<std::string, KindFn>;

// Each drawing file adds its kinds.
void addUiKinds(KindTable& table);
void addIconKinds(KindTable& table);
void addPeopleKinds(KindTable& table);
void addSceneKinds(KindTable& table);
void addEffectKinds(KindTable& table);
void addHubKinds(KindTable& table);

// color= or the fallback.
Rgba colourOr(const PicSpec& pic, Rgba fallback);
// state=, "normal" when absent.
std::string stateOf(const PicSpec& pic);
// A whole-number option, or the fallback when absent or not a number.
int intOpt(const PicSpec& pic, const std::string& key, int fallback);
// What seeds a picture's variations: seed=, then id=, then the digits of the name, then the name.
std::uint64_t seedOf(const PicSpec& pic);
// The digits in a picture's name as a number ("role_12_3.png" -> 12 with index 0, 3 with index 1).
int numberInName(const std::string& name, int index, int fallback);

// Metal of equipment tiers 1..5: worn, iron, steel, runed, dragon (icons and body parts alike).
Rgba tierMetal(int tier);

// Greys a colour for a disabled state, darkens it for a pressed one.
Rgba forState(Rgba c, const std::string& state);

// The caption look: title font, light gradient fill, dark outline, shadow; fits the box.
void captionText(Canvas& canvas, Typesetter& text, const std::string& label, double cx, double cy,
                 double maxW, double maxH, Rgba top, Rgba bottom, Rgba outline);

// A quality frame for icons: rounded tile, rim in the quality colour, a darker well inside.
// Returns the inner well's inset.
double qualityTile(Canvas& canvas, int quality, bool framed);

// The panel look (wood band, gold line, plain centre) in a w x h box at the origin.
void panelBody(cairo_t* cr, double w, double h, Rgba fill);

// An icon glyph (see the icon kind) in a box of `box` pixels centred on (cx, cy), in its own colour.
void glyphAt(cairo_t* cr, const std::string& glyph, double cx, double cy, double box);

}  // namespace respack::draw
