/*
 * Helpers without state of their own: a result box, a strict UTF-8 check and the step from a role
 * profile into the game.
 */
#include "view/login/EntryCommon.h"

#include "Tools.h"
#include "data/PlayerDataManager.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "res/ResConfig.h"
#include "uicontroll/GUIMessageBox.h"
#include "uicontroll/ResultBox.h"

namespace entry {

void showResultBox(const std::string& key) { uictl::showResultBox(key); }

bool isValidUtf8(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned int cp = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // 0xC0 and 0xC1 are left out because they could only start overlong forms, so two-byte
            // characters need no range check further down.
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return false;  // a continuation byte without lead, or a lead no character starts with
        }
        // Checked before the loop, which would otherwise run past the end of a text that stops
        // inside a character.
        if (i + length > n) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000)) return false;  // overlong
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        // F4 is an allowed lead, yet F4 90 80 80 decodes to 0x110000, one past the last code
        // point.
        if (cp > 0x10FFFF) return false;
        i += length;
    }
    return true;
}

void enterGameAs(const net_protocol::P2CRoleProfile& role) {
    CPlayerDataManager* player = CPlayerDataManager::getHinstance();
    // The profile is stored before the request goes out, so the player data is in place when the
    // answer comes.
    player->setRoleProfile(role);
    player->requestEnterGame(role.role_id());
}

}  // namespace entry
