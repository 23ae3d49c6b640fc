#pragma once
// "ver.txt": "<current version code>#<downloaded version code>". It is stored plain while every other
// resource is masked, so its readers apply the resource mask once more to what the file loader returns.

#include <string>

// Combines each byte with the resource mask in place (the file loader's decode hook and the second
// masking of "ver.txt" readers).
void applyResourceMask(std::string& text);

// The file read through the engine's file loader and masked once more; false when it is missing.
bool readVersionFile(const std::string& path, std::string& text);

// The text before the first "#" (the whole text when there is none).
std::string versionCodeOf(const std::string& text);
// The text after the last "#" (the whole text when there is none).
std::string downloadedVersionTextOf(const std::string& text);
// That text as a decimal number: optional sign, digits up to the first other character; none gives 0.
long downloadedVersionOf(const std::string& text);
