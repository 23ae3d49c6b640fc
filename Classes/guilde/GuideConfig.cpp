/*
 * Reads the tutorial's points, speakers and steps from three XML files through one shared row
 * walker. Points and speakers are kept by id for lookup, while steps keep their file order.
 * Loading must run before the lookups find anything, and running it again replaces all three
 * tables.
 */
#include "guilde/GuideConfig.h"

#include <tinyxml2.h>

#include "engine/base/Log.h"
#include "res/ResConfig.h"

namespace {
using tinyxml2::XMLElement;

int integer(const XMLElement* e, const char* name) { return resconfig::toInt(e->Attribute(name)); }

std::string text(const XMLElement* e, const char* name) {
    const char* v = e->Attribute(name);
    return v != nullptr ? std::string(v) : std::string();
}

// Calls `row` for each "item" directly under the root element. An unreadable or empty file, broken
// XML or another root name ends in an assertion log with no rows, and the table stays empty;
// `line` only marks the caller in that log.
template <class Fn>
void forEachRow(const char* path, const char* root, int line, Fn&& row) {
    std::string data;
    resconfig::readFile(path, data);
    tinyxml2::XMLDocument doc;
    const XMLElement* r = nullptr;
    if (!data.empty() && doc.Parse(data.data(), data.size()) == tinyxml2::XML_SUCCESS)
        r = doc.FirstChildElement(root);
    if (r == nullptr) {
        engine::assertLog("Classes/guilde/CGuideConfig", "Loading", line);
        return;
    }
    for (const XMLElement* e = r->FirstChildElement("item"); e != nullptr; e = e->NextSiblingElement("item"))
        row(e);
}
}  // namespace

void CGuideConfigManager::Loading() {
    m_points.clear();
    m_npcs.clear();
    m_steps.clear();
    forEachRow(kPointFile, "enablepoint", __LINE__, [&](const XMLElement* e) {
        sPointInfo p;
        p.id = integer(e, "id");
        p.xPos = integer(e, "xPos");
        p.yPos = integer(e, "yPos");
        p.width = integer(e, "width");
        p.height = integer(e, "height");
        p.maskImage = text(e, "maskImage");
        // A later row with the same id replaces the earlier one.
        m_points[p.id] = p;
    });
    forEachRow(kNpcFile, "npcinfo", __LINE__, [&](const XMLElement* e) {
        sNpcInfo n;
        n.id = integer(e, "id");
        n.npcPointId = integer(e, "npcPointId");
        n.npcImage = kNpcPicture;
        n.npcWord = text(e, "npcWord");
        m_npcs[n.id] = n;
    });
    forEachRow(kStepFile, "guidestep", __LINE__, [&](const XMLElement* e) {
        sGuideStepInfo s;
        s.id = integer(e, "id");
        s.touchPoint = integer(e, "touchPoint");
        s.npcInfoId = integer(e, "npcInfoId");
        s.arrowPointId = integer(e, "arrowPointId");
        s.arrowRotation = integer(e, "arrowRotation");
        // Not keyed by id: the controller goes by the position in this list, so reordering rows in
        // the file reorders the tutorial.
        m_steps.push_back(s);
    });
    m_loaded = true;
}

// The pointer leads into the map, so it must not be kept across another Loading(), which empties
// it. An unknown id gives null.
const sPointInfo* CGuideConfigManager::getPoint(int id) const {
    auto it = m_points.find(id);
    return it == m_points.end() ? nullptr : &it->second;
}

const sNpcInfo* CGuideConfigManager::getNpc(int id) const {
    auto it = m_npcs.find(id);
    return it == m_npcs.end() ? nullptr : &it->second;
}
