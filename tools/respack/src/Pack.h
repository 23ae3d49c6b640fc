// Turns the content sources (Resources/) into the installed package.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Codecs.h"
#include "Raster.h"

namespace respack {

struct PicSpec {
  std::string name;    // path in the package, or frame name when `sheet` is set
  int w = 0, h = 0;
  std::string kind;    // picks the colour and the drawing style
  std::string sheet;   // sheet path without extension, empty for a stand-alone file
  Rgba colour{};
  bool hasColour = false;
  std::string label;   // text drawn on it; empty = the short name
  int digitsCellW = 0, digitsCellH = 0;  // character atlas cells (kind "digits")
  std::string chars;                     // glyphs of a character atlas, in cell order
  int stars = 0;                         // star strip cells (kind "stars")
  int frameIndex = -1;                   // animation frame number drawn on effect frames
  std::string origin;                    // art-list line that asked for it, for messages
};

struct SheetSpec {
  std::string path;     // without extension: path.plist
  std::string texture;  // texture file in the package (".pvr.ccz" or ".png")
};

struct SoundSpec {
  std::string name;
  ToneSpec tone;
};

struct ArmatureSpec {
  std::string source;  // JSON source under the content folder
  std::string json;    // package path of the armature file
  std::string plist;   // its sheet
  std::string texture;
};

struct ArtPlan {
  std::vector<PicSpec> pictures;
  std::map<std::string, SheetSpec> sheets;
  std::vector<SoundSpec> sounds;
  std::vector<ArmatureSpec> armatures;
  std::vector<std::string> errors;
  std::vector<std::string> notes;
};

// Reads the art list; table directives read the plain XML sources under srcDir.
ArtPlan readArtList(const std::string& srcDir, const std::string& artListPath);

// Draws one placeholder picture.
Image drawPicture(const PicSpec& desc, TextRenderer& text);

struct PackOptions {
  std::string srcDir;  // Resources/
  std::string outDir;  // the package
  std::uint8_t mask = 0;
  bool verbose = false;
};

struct PackStats {
  int files = 0, pictures = 0, sheets = 0, frames = 0, sounds = 0, armatures = 0;
  std::uint64_t bytes = 0;
  double seconds = 0;
};

// Returns 0 on success; messages go to stderr.
int runPack(const PackOptions& opt, PackStats* stats = nullptr);

// Every byte combined with the mask, except "ver.txt" which ships plain.
void applyMask(Bytes& data, std::uint8_t mask);
bool writePackageFile(const std::string& outDir, const std::string& rel, Bytes data, std::uint8_t mask);
bool readFile(const std::string& path, Bytes& out);
bool writeFile(const std::string& path, const Bytes& data);
bool makeDirs(const std::string& dir);
// Removes a folder and everything in it.
void removeTree(const std::string& dir);
// Package-relative paths of every regular file below dir, sorted.
std::vector<std::string> listFiles(const std::string& dir);

// Validates an armature file against the shared format; empty text when valid.
std::string checkArmatureJson(const std::string& json, std::vector<std::string>* displayNames = nullptr);

}  // namespace respack
