#pragma once
// Texts and look-ups the character screens share: attribute values with their bonus, the skills of a role
// entry, the name a character shows.

#include <string>

#include "NP_Client.pb.h"

class CColorfulLable;
struct sRoleInfo;
struct sSkillInfo;

namespace roletext {

// Role entries up to this id are the player's own heroes: they show the player's name.
constexpr int kLastAvatarTemplate = 5;
constexpr int kSkillCount = 3;

const sRoleInfo* roleEntry(int templateId);
// The skill entry of skill k (1 to 3) of the role; null when the role or the skill is unknown.
const sSkillInfo* skillOf(const sRoleInfo* role, int k);
// "jinnengleixing1" to "jinnengleixing3".
std::string skillKey(int k);
int rareMax(const sRoleInfo* role);

// A critical or dodge value in hundredths as a percentage ("%.1f%%" of 250 gives "2.5%"). The division is
// done in floating point: integer hundredths lost every fraction.
std::string hundredths(double value, const char* format);
// "+%d" of the bonus, or "" without one.
std::string bonusText(int bonus);
// "+%.1f" of bonus / 100, or "" without one.
std::string hundredthsBonus(int bonus);

// The character's name: the player's own for the leader or an avatar role, else the role entry's.
std::string displayName(const sRoleInfo* role, int templateId, bool isLeader);

// A key/value label with every part in `size` (the label's own parts are small): key gold, value white and
// bonus green on dark panels; brown, ink and green on the parchment pages (`onPage`).
CColorfulLable* keyValueLabel(const std::string& keyText, float size, bool onPage = false);

}  // namespace roletext
