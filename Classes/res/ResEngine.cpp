#include "res/ResEngine.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include "engine/armature/Armature.h"
#include "engine/render/SpriteFrameCache.h"

namespace resconfig {

bool engineReadFile(const std::string& path, std::string& out) {
  out.clear();
  if (path.empty()) return false;
  return engine::FileUtils::getInstance()->getStringFromFile(path, out);
}

void engineAssert(const char* file, const char* function, int line) { engine::assertLog(file, function, line); }

std::string engineWritablePath() { return engine::FileUtils::getInstance()->getWritablePath(); }

bool engineFileExists(const std::string& path) { return engine::FileUtils::getInstance()->isFileExist(path); }

std::string engineFullPath(const std::string& path) { return engine::FileUtils::getInstance()->fullPathForFilename(path); }

bool engineAddSpriteSheet(const std::string& plist, const std::string& texture) {
  return engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, texture);
}

bool engineAddArmature(const std::string& png, const std::string& plist, const std::string& json) {
  return engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(png, plist, json);
}

}  // namespace resconfig
