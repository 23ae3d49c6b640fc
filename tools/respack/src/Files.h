// Files of the content folder and of the package. Symbolic links are followed only while they stay inside
// the folder being read, and a folder is never entered twice, so looping links cannot hang a walk.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace respack {

using Bytes = std::vector<std::uint8_t>;

bool readFile(const std::string& path, Bytes& out);
bool writeFile(const std::string& path, const Bytes& data);
bool makeDirs(const std::string& dir);
// Removes a folder and everything in it, never following links.
void removeTree(const std::string& dir);

// Paths relative to dir of every regular file below it, sorted. Links that lead out of dir, dangle or
// reach a folder already walked are left out.
std::vector<std::string> listFiles(const std::string& dir);

// Reads root/rel, a regular file that (links resolved) lies inside root; err says why not.
bool readSource(const std::string& root, const std::string& rel, std::string& text, std::string& err);

}  // namespace respack
