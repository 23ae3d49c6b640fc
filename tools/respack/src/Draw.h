// Draws the pictures of the art list, one function per art kind (the kinds the art list's header
// documents).
#pragma once
#include <string>
#include <vector>

#include "ArtList.h"
#include "Image.h"
#include "Paint.h"

namespace respack {

struct DrawOptions {
    bool labelNames = false;  // debug: the picture's short name on a strip at its foot
};

// The picture at its declared size.
Image drawPicture(const PicSpec& pic, Typesetter& text, const DrawOptions& options = {});

// The kinds drawPicture knows, sorted.
std::vector<std::string> drawableKinds();
bool drawableKind(const std::string& kind);

// The name without folder and extension ("ui/loading/bar_0.png" -> "bar_0").
std::string shortName(const std::string& name);

}  // namespace respack
