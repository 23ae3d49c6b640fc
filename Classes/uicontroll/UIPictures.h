#pragma once
// Picture names the toolkit itself relies on (content supplies the files).

namespace uictl {
// Shown wherever a named picture cannot be found.
constexpr const char* kFallbackPicture = "wufachakan.png";
}  // namespace uictl
