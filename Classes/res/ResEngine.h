#pragma once
// The few engine services the configuration tables use, kept in one place.
#include <string>

namespace resconfig {

// Whole file through the engine's file loader: search paths resolve it, the decode hook unmasks it.
bool engineReadFile(const std::string& path, std::string& out);
// The engine's assertion line: "<file> function:<function> line:<line>".
void engineAssert(const char* file, const char* function, int line);
// The writable (update) folder, ending in "/".
std::string engineWritablePath();
bool engineFileExists(const std::string& path);
// Where the search paths find `path` ("" when nowhere).
std::string engineFullPath(const std::string& path);
// Sprite frames of a sheet into the engine's frame cache; false when the sheet could not be read.
bool engineAddSpriteSheet(const std::string& plist, const std::string& texture);
// A skeletal animation into the engine's armature data manager.
bool engineAddArmature(const std::string& png, const std::string& plist, const std::string& json);

}  // namespace resconfig
