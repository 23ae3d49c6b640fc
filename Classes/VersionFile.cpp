/*
 * Reads the version file and takes its two fields apart. The text passes through the resource mask
 * here once more after the file loader; masking is an XOR, so a second pass with the same mask
 * undoes the first. The field functions expect text that is already unmasked.
 */
#include "VersionFile.h"

#include <cctype>
#include <climits>

#include "deployment/Deployment.h"
#include "engine/platform/FileUtils.h"

void applyResourceMask(std::string& text) {
    for (char& c : text) c = static_cast<char>(static_cast<unsigned char>(c) ^ deployment::kResourceMask);
}

bool readVersionFile(const std::string& path, std::string& text) {
    text.clear();
    if (!engine::FileUtils::getInstance()->getStringFromFile(path, text)) return false;
    applyResourceMask(text);
    return true;
}

std::string versionCodeOf(const std::string& text) {
    const size_t hash = text.find('#');
    return hash == std::string::npos ? text : text.substr(0, hash);
}

std::string downloadedVersionTextOf(const std::string& text) {
    const size_t hash = text.rfind('#');
    return hash == std::string::npos ? text : text.substr(hash + 1);
}

// For "3#12" the field is "12" and the result 12; "3#" gives 0.
long downloadedVersionOf(const std::string& text) {
    const std::string field = downloadedVersionTextOf(text);
    size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long value = 0;
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
        const int digit = field[i] - '0';
        // Tested before multiplying, so value never overflows: with a 32-bit long, 214748364
        // followed by 7 still fits, followed by 8 it saturates.
        if (value > (LONG_MAX - digit) / 10) return negative ? LONG_MIN : LONG_MAX;  // saturate like strtol
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}
