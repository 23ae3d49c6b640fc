#include "Pack.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Sheet.h"

namespace respack {

// ---------------------------------------------------------------- files

bool readFile(const std::string& path, Bytes& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

bool makeDirs(const std::string& dir) {
  if (dir.empty()) return true;
  std::string cur;
  std::stringstream ss(dir);
  std::string part;
  if (dir[0] == '/') cur = "/";
  while (std::getline(ss, part, '/')) {
    if (part.empty()) continue;
    cur += part;
    struct stat st {};
    if (stat(cur.c_str(), &st) != 0) {
      if (mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
    } else if (!S_ISDIR(st.st_mode)) {
      return false;
    }
    cur += "/";
  }
  return true;
}

bool writeFile(const std::string& path, const Bytes& data) {
  const auto slash = path.rfind('/');
  if (slash != std::string::npos && !makeDirs(path.substr(0, slash))) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(f);
}

void applyMask(Bytes& data, std::uint8_t mask) {
  for (auto& b : data) b ^= mask;
}

bool writePackageFile(const std::string& outDir, const std::string& rel, Bytes data, std::uint8_t mask) {
  if (rel != "ver.txt") applyMask(data, mask);
  return writeFile(outDir + "/" + rel, data);
}

static void listInto(const std::string& root, const std::string& rel, std::vector<std::string>& out) {
  DIR* d = opendir((root + (rel.empty() ? "" : "/" + rel)).c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    const std::string r = rel.empty() ? n : rel + "/" + n;
    struct stat st {};
    if (stat((root + "/" + r).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      listInto(root, r, out);
    else if (S_ISREG(st.st_mode))
      out.push_back(r);
  }
  closedir(d);
}

static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void removeTree(const std::string& dir) {
  if (!dir.empty()) nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> listFiles(const std::string& dir) {
  std::vector<std::string> out;
  listInto(dir, "", out);
  std::sort(out.begin(), out.end());
  return out;
}

static bool safeRelative(const std::string& p) {
  if (p.empty() || p[0] == '/' || p.find('\\') != std::string::npos || p.find('\0') != std::string::npos)
    return false;
  std::stringstream ss(p);
  std::string part;
  while (std::getline(ss, part, '/'))
    if (part == ".." || part == "." || part.empty()) return false;
  return true;
}

// ---------------------------------------------------------------- art list

namespace {

std::vector<std::string> tokenize(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
      continue;
    }
    if (!quoted && (c == ' ' || c == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
      continue;
    }
    if (!quoted && c == '#' && !any) break;  // comment
    cur += c;
    any = true;
  }
  if (any) out.push_back(cur);
  return out;
}

bool parseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find('x');
  if (x == std::string::npos) return false;
  try {
    w = std::stoi(s.substr(0, x));
    h = std::stoi(s.substr(x + 1));
  } catch (...) {
    return false;
  }
  return w > 0 && h > 0 && w <= 4096 && h <= 4096;
}

std::map<std::string, std::string> options(const std::vector<std::string>& t, size_t from,
                                           std::vector<std::string>* positional = nullptr) {
  std::map<std::string, std::string> o;
  for (size_t i = from; i < t.size(); ++i) {
    const auto eq = t[i].find('=');
    if (eq == std::string::npos) {
      if (positional) positional->push_back(t[i]);
      o[t[i]] = "1";
    } else {
      o[t[i].substr(0, eq)] = t[i].substr(eq + 1);
    }
  }
  return o;
}

std::vector<std::string> splitComma(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string p;
  while (std::getline(ss, p, ','))
    if (!p.empty()) out.push_back(p);
  return out;
}

bool endsWith(const std::string& s, const std::string& suf) {
  return s.size() >= suf.size() && s.compare(s.size() - suf.size(), suf.size(), suf) == 0;
}

// Rows (every child element of the root) of a plain XML source.
bool readRows(const std::string& path, std::vector<std::map<std::string, std::string>>& rows, std::string& err) {
  tinyxml2::XMLDocument doc;
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
    err = "cannot parse " + path;
    return false;
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  if (!root) {
    err = "no root in " + path;
    return false;
  }
  for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    std::map<std::string, std::string> r;
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) r[a->Name()] = a->Value();
    rows.push_back(std::move(r));
  }
  return true;
}

Rgba kindColour(const std::string& kind) {
  static const std::map<std::string, Rgba> k = {
      {"bg", {35, 60, 100, 255}},      {"scene", {70, 105, 60, 255}},   {"map", {60, 115, 75, 255}},
      {"panel", {115, 78, 45, 255}},   {"frame", {235, 205, 90, 255}},  {"button", {50, 140, 70, 255}},
      {"caption", {238, 208, 96, 255}}, {"nav", {60, 120, 175, 255}},   {"icon", {205, 125, 45, 255}},
      {"portrait", {140, 82, 165, 255}}, {"monster", {150, 60, 60, 255}}, {"bar", {175, 45, 45, 255}},
      {"marker", {210, 75, 75, 255}},  {"small", {95, 95, 150, 255}},   {"body", {226, 186, 146, 255}},
      {"effect", {250, 212, 60, 210}}, {"shadow", {0, 0, 0, 110}},      {"shade", {0, 0, 0, 190}},
      {"digits", {255, 255, 255, 255}}, {"stars", {250, 200, 40, 255}},  {"text", {238, 208, 96, 255}},
  };
  auto it = k.find(kind);
  return it == k.end() ? Rgba{128, 128, 128, 255} : it->second;
}

// Small colour shift derived from the name, so that neighbouring icons of one kind differ.
Rgba tint(Rgba c, const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (unsigned char ch : name) h = (h ^ ch) * 16777619u;
  auto shift = [&](std::uint8_t v, int s) { return static_cast<std::uint8_t>(std::clamp(v + s, 0, 255)); };
  return {shift(c.r, static_cast<int>(h & 63) - 32), shift(c.g, static_cast<int>((h >> 6) & 63) - 32),
          shift(c.b, static_cast<int>((h >> 12) & 63) - 32), c.a};
}

std::string shortName(const std::string& name) {
  std::string s = name;
  const auto slash = s.rfind('/');
  if (slash != std::string::npos) s = s.substr(slash + 1);
  for (const char* ext : {".pvr.ccz", ".png", ".jpg", ".jpeg"}) {
    if (endsWith(s, ext)) {
      s.resize(s.size() - std::strlen(ext));
      break;
    }
  }
  return s;
}

struct BoneSize {
  int w = 48, h = 48;
};

}  // namespace

ArtPlan readArtList(const std::string& srcDir, const std::string& artListPath) {
  ArtPlan plan;
  std::ifstream in(artListPath);
  if (!in) {
    plan.errors.push_back("cannot read art list " + artListPath);
    return plan;
  }
  std::map<std::string, std::string> seen;  // name -> the sheet holding it ("" for a file)
  std::map<int, std::pair<int, int>> effectSizes;
  auto addPic = [&](PicSpec p) {
    if (!safeRelative(p.name)) {
      plan.errors.push_back(p.origin + ": unsafe picture name '" + p.name + "'");
      return;
    }
    if (!p.sheet.empty() && !plan.sheets.count(p.sheet)) {
      plan.errors.push_back(p.origin + ": unknown sheet '" + p.sheet + "'");
      return;
    }
    auto it = seen.find(p.name);
    if (it != seen.end()) {
      // The first definition wins; one name in two places would leave one sheet without its frame.
      if (it->second != p.sheet)
        plan.errors.push_back(p.origin + ": '" + p.name + "' is asked for in " +
                              (p.sheet.empty() ? "a file" : p.sheet) + " and in " +
                              (it->second.empty() ? "a file" : it->second));
      return;
    }
    seen.emplace(p.name, p.sheet);
    plan.pictures.push_back(std::move(p));
  };
  auto addSound = [&](SoundSpec s, const std::string& origin) {
    if (!safeRelative(s.name)) {
      plan.errors.push_back(origin + ": unsafe sound name '" + s.name + "'");
      return;
    }
    if (!seen.emplace(s.name, "").second) return;
    plan.sounds.push_back(std::move(s));
  };
  auto rowsOf = [&](const std::string& rel, std::vector<std::map<std::string, std::string>>& rows,
                    const std::string& origin) {
    std::string err;
    if (!readRows(srcDir + "/" + rel, rows, err)) {
      plan.errors.push_back(origin + ": " + err);
      return false;
    }
    return true;
  };
  std::map<std::string, std::map<std::string, BoneSize>> boneSizes;  // armature source -> bone -> size
  auto loadBoneSizes = [&](const std::string& rel, const std::string& origin) -> std::map<std::string, BoneSize>& {
    auto it = boneSizes.find(rel);
    if (it != boneSizes.end()) return it->second;
    auto& m = boneSizes[rel];
    Bytes b;
    if (!readFile(srcDir + "/" + rel, b)) {
      plan.errors.push_back(origin + ": cannot read " + rel);
      return m;
    }
    auto j = nlohmann::json::parse(b.begin(), b.end(), nullptr, false);
    if (j.is_discarded() || !j.contains("bones")) {
      plan.errors.push_back(origin + ": bad armature source " + rel);
      return m;
    }
    for (auto& bone : j["bones"]) {
      BoneSize s;
      if (bone.contains("size") && bone["size"].is_array() && bone["size"].size() == 2) {
        s.w = bone["size"][0].get<int>();
        s.h = bone["size"][1].get<int>();
      }
      m[bone.value("name", std::string())] = s;
    }
    return m;
  };

  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    const auto t = tokenize(line);
    if (t.empty()) continue;
    const std::string origin = "artlist:" + std::to_string(lineNo);
    const std::string& d = t[0];
    if (d == "sheet") {
      if (t.size() < 2) {
        plan.errors.push_back(origin + ": sheet needs a path");
        continue;
      }
      auto o = options(t, 2);
      SheetSpec s{t[1], o.count("texture") ? o["texture"] : t[1] + ".pvr.ccz"};
      if (!safeRelative(s.path) || !safeRelative(s.texture)) {
        plan.errors.push_back(origin + ": unsafe sheet path");
        continue;
      }
      plan.sheets[s.path] = s;
    } else if (d == "pic" || d == "digits" || d == "stars") {
      PicSpec p;
      p.origin = origin;
      if (t.size() < 3 || !parseSize(t[2], p.w, p.h)) {
        plan.errors.push_back(origin + ": expected '" + d + " NAME WxH ...'");
        continue;
      }
      p.name = t[1];
      std::vector<std::string> pos;
      auto o = options(t, 3, &pos);
      p.kind = d == "pic" ? (pos.empty() ? "small" : pos[0]) : d;
      if (o.count("sheet")) p.sheet = o["sheet"];
      if (o.count("color")) {
        p.colour = parseColour(o["color"], kindColour(p.kind));
        p.hasColour = true;
      }
      if (o.count("label")) p.label = o["label"];
      if (d == "digits") {
        p.digitsCellW = p.w;
        p.digitsCellH = p.h;
        p.chars = o.count("chars") ? o["chars"] : "0123456789";
        p.w = p.digitsCellW * static_cast<int>(p.chars.size());
      } else if (d == "stars") {
        p.stars = o.count("count") ? std::max(1, std::stoi(o["count"])) : 5;
        p.w *= p.stars;
      }
      addPic(std::move(p));
    } else if (d == "table") {
      // table FILE ATTR[,ATTR] WxH KIND [sheet=] [name=PATTERN] [color=]
      int w = 0, h = 0;
      if (t.size() < 5 || !parseSize(t[3], w, h)) {
        plan.errors.push_back(origin + ": expected 'table FILE ATTRS WxH KIND ...'");
        continue;
      }
      std::vector<std::map<std::string, std::string>> rows;
      if (!rowsOf(t[1], rows, origin)) continue;
      auto o = options(t, 5);
      for (auto& row : rows) {
        for (auto& attr : splitComma(t[2])) {
          auto it = row.find(attr);
          if (it == row.end() || it->second.empty() || it->second == "0") continue;
          PicSpec p;
          p.origin = origin;
          p.w = w;
          p.h = h;
          p.kind = t[4];
          p.name = it->second;
          if (o.count("name")) {
            std::string pat = o["name"];
            const auto at = pat.find("%s");
            if (at != std::string::npos) pat.replace(at, 2, it->second);
            p.name = pat;
          }
          if (o.count("sheet")) p.sheet = o["sheet"];
          if (o.count("color")) {
            p.colour = parseColour(o["color"], kindColour(p.kind));
            p.hasColour = true;
          }
          addPic(std::move(p));
        }
      }
    } else if (d == "effectsize") {
      int w = 0, h = 0;
      if (t.size() < 3 || !parseSize(t[2], w, h)) {
        plan.errors.push_back(origin + ": expected 'effectsize ID WxH'");
        continue;
      }
      effectSizes[std::atoi(t[1].c_str())] = {w, h};
    } else if (d == "effects") {
      int w = 0, h = 0;
      if (t.size() < 3 || !parseSize(t[2], w, h)) {
        plan.errors.push_back(origin + ": expected 'effects FILE WxH'");
        continue;
      }
      std::vector<std::map<std::string, std::string>> rows;
      if (!rowsOf(t[1], rows, origin)) continue;
      for (auto& row : rows) {
        const std::string plist = row["plistFiles"], tex = row["imageFile"], prefix = row["frameName"];
        const int id = std::atoi(row["id"].c_str());
        if (!endsWith(plist, ".plist") || tex.empty() || prefix.empty()) {
          plan.errors.push_back(origin + ": effect " + row["id"] + " lacks plistFiles/imageFile/frameName");
          continue;
        }
        const std::string sheet = plist.substr(0, plist.size() - 6);
        auto sit = plan.sheets.find(sheet);
        if (sit == plan.sheets.end()) {
          plan.sheets[sheet] = SheetSpec{sheet, tex};
        } else if (sit->second.texture != tex) {
          plan.errors.push_back(origin + ": effect " + row["id"] + " names texture " + tex + " but sheet " + sheet +
                                " uses " + sit->second.texture);
          continue;
        }
        const int start = std::atoi(row["startFramNum"].c_str()), count = std::atoi(row["frameCount"].c_str());
        if (count <= 0 || count > 64) {
          plan.errors.push_back(origin + ": effect " + row["id"] + " has a bad frameCount");
          continue;
        }
        auto sz = effectSizes.count(id) ? effectSizes[id] : std::make_pair(w, h);
        for (int n = start; n < start + count; ++n) {
          PicSpec p;
          p.origin = origin;
          p.name = prefix + std::to_string(n) + ".png";
          p.w = sz.first;
          p.h = sz.second;
          p.kind = "effect";
          p.sheet = sheet;
          p.frameIndex = n - start;
          p.label = shortName(p.name);
          addPic(std::move(p));
        }
      }
    } else if (d == "bodyparts") {
      // bodyparts EQUIP.xml CHARACTER.xml ARMATURE-SOURCE: the files the fighters dress their bones with.
      if (t.size() < 4) {
        plan.errors.push_back(origin + ": expected 'bodyparts EQUIP CHARACTER ARMATURE'");
        continue;
      }
      auto& sizes = loadBoneSizes(t[3], origin);
      auto addPart = [&](int bone, const std::string& number) {
        PicSpec p;
        p.origin = origin;
        p.name = "bodypart/" + std::to_string(bone) + "/" + std::to_string(bone) + "_" + number + ".png";
        auto it = sizes.find(std::to_string(bone));
        const BoneSize s = it == sizes.end() ? BoneSize{} : it->second;
        p.w = s.w;
        p.h = s.h;
        p.kind = "body";
        p.label = std::to_string(bone) + "_" + number;
        addPic(std::move(p));
      };
      static const std::map<int, std::vector<int>> kBones = {
          {0, {15}}, {1, {14}}, {2, {5, 6, 3, 4, 2}}, {3, {9, 7, 10, 8, 11}}};
      for (int bone : {5, 3, 2, 9, 7, 10, 8}) addPart(bone, "20001");  // the default body
      std::vector<std::map<std::string, std::string>> equips, roles;
      if (rowsOf(t[1], equips, origin)) {
        for (auto& e : equips) {
          auto bit = kBones.find(std::atoi(e["Equip_Type"].c_str()));
          const int res = std::atoi(e["Equip_Res"].c_str());
          if (bit == kBones.end() || res <= 0) continue;
          for (int bone : bit->second) addPart(bone, std::to_string(res));
        }
      }
      if (rowsOf(t[2], roles, origin)) {
        for (auto& r : roles) {
          char num[16];
          std::snprintf(num, sizeof num, "%05d", std::atoi(r["Character_ID"].c_str()));
          addPart(1, num);
          addPart(14, num);
        }
      }
    } else if (d == "armatures") {
      std::vector<std::map<std::string, std::string>> rows;
      if (t.size() < 2 || !rowsOf(t[1], rows, origin)) continue;
      for (auto& r : rows) {
        ArmatureSpec a{r["jsonFile"], r["jsonFile"], r["plistFiles"], r["pngFile"]};
        if (!safeRelative(a.json) || !endsWith(a.plist, ".plist") || !safeRelative(a.plist) ||
            !safeRelative(a.texture)) {
          plan.errors.push_back(origin + ": bad Armature row");
          continue;
        }
        const std::string sheet = a.plist.substr(0, a.plist.size() - 6);
        plan.sheets[sheet] = SheetSpec{sheet, a.texture};
        Bytes src;
        if (!readFile(srcDir + "/" + a.source, src)) {
          plan.errors.push_back(origin + ": cannot read armature source " + a.source);
          continue;
        }
        std::vector<std::string> displays;
        const std::string err = checkArmatureJson(std::string(src.begin(), src.end()), &displays);
        if (!err.empty()) {
          plan.errors.push_back(origin + ": " + a.source + ": " + err);
          continue;
        }
        auto& sizes = loadBoneSizes(a.source, origin);
        auto j = nlohmann::json::parse(src.begin(), src.end(), nullptr, false);
        for (auto& bone : j["bones"]) {
          const std::string disp = bone.value("display", std::string());
          if (disp.empty()) continue;
          PicSpec p;
          p.origin = origin;
          p.name = disp;
          auto it = sizes.find(bone.value("name", std::string()));
          const BoneSize s = it == sizes.end() ? BoneSize{} : it->second;
          p.w = s.w;
          p.h = s.h;
          p.kind = "body";
          p.sheet = sheet;
          p.label = bone.value("name", std::string());
          addPic(std::move(p));
        }
        plan.armatures.push_back(a);
      }
    } else if (d == "sound" || d == "music") {
      // sound NAME SECONDS F0 [F1] [volume=]
      if (t.size() < 4) {
        plan.errors.push_back(origin + ": expected '" + d + " NAME SECONDS FREQ [FREQ2]'");
        continue;
      }
      SoundSpec s;
      s.name = t[1];
      s.tone.seconds = std::atof(t[2].c_str());
      s.tone.freqStart = std::atof(t[3].c_str());
      s.tone.freqEnd = t.size() > 4 && t[4].find('=') == std::string::npos ? std::atof(t[4].c_str())
                                                                          : s.tone.freqStart;
      auto o = options(t, 4);
      if (o.count("volume")) s.tone.volume = std::atof(o["volume"].c_str());
      s.tone.melody = d == "music";
      if (s.tone.seconds <= 0 || s.tone.seconds > 10) {
        plan.errors.push_back(origin + ": sound length out of range");
        continue;
      }
      addSound(std::move(s), origin);
    } else if (d == "tablesound") {
      // tablesound FILE ATTR SECONDS F0 F1
      if (t.size() < 6) {
        plan.errors.push_back(origin + ": expected 'tablesound FILE ATTR SECONDS F0 F1'");
        continue;
      }
      std::vector<std::map<std::string, std::string>> rows;
      if (!rowsOf(t[1], rows, origin)) continue;
      int i = 0;
      for (auto& r : rows) {
        auto it = r.find(t[2]);
        if (it == r.end() || it->second.empty()) continue;
        SoundSpec s;
        s.name = it->second;
        s.tone.seconds = std::atof(t[3].c_str());
        // Each sound a little different in pitch.
        s.tone.freqStart = std::atof(t[4].c_str()) * (1.0 + 0.07 * (i % 7));
        s.tone.freqEnd = std::atof(t[5].c_str()) * (1.0 + 0.07 * (i % 7));
        ++i;
        addSound(std::move(s), origin);
      }
    } else {
      plan.errors.push_back(origin + ": unknown directive '" + d + "'");
    }
  }
  return plan;
}

// ---------------------------------------------------------------- drawing

Image drawPicture(const PicSpec& desc, TextRenderer& text) {
  Rgba c = desc.hasColour ? desc.colour : kindColour(desc.kind);
  if (!desc.hasColour && (desc.kind == "icon" || desc.kind == "portrait" || desc.kind == "body" ||
                          desc.kind == "monster" || desc.kind == "scene" || desc.kind == "map"))
    c = tint(c, desc.name);
  const int w = desc.w, h = desc.h;
  const std::string label = desc.label.empty() ? shortName(desc.name) : desc.label;
  const int textSize = std::max(7, std::min(h * 2 / 5, 44));

  if (desc.kind == "digits") {
    Image img(w, h, {0, 0, 0, 0});
    for (size_t i = 0; i < desc.chars.size(); ++i) {
      const int cx = static_cast<int>(i) * desc.digitsCellW + desc.digitsCellW / 2;
      const std::string g(1, desc.chars[i]);
      // A dark copy one pixel off keeps the glyph readable on light backgrounds.
      text.drawCentred(img, g, cx + 1, h / 2 + 1, h * 9 / 10, desc.digitsCellW, {0, 0, 0, 200});
      text.drawCentred(img, g, cx, h / 2, h * 9 / 10, desc.digitsCellW, c);
    }
    return img;
  }
  if (desc.kind == "stars") {
    Image img(w, h, {0, 0, 0, 0});
    const int cell = w / std::max(desc.stars, 1);
    for (int i = 0; i < desc.stars; ++i) {
      const int cx = i * cell + cell / 2, cy = h / 2, r = std::min(cell, h) / 2 - 2;
      img.fillEllipse(cx, cy, r, r, darker(c, 0.6f));
      img.fillEllipse(cx, cy, r - 2, r - 2, c);
    }
    return img;
  }
  if (desc.kind == "shadow") {
    Image img(w, h, {0, 0, 0, 0});
    img.fillEllipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1, c);
    return img;
  }
  if (desc.kind == "shade") {
    Image img(w, h, {0, 0, 0, 0});
    for (int y = 0; y < h; ++y) {
      const auto a = static_cast<std::uint8_t>(c.a * (h - y) / std::max(h, 1));
      img.fillRect(0, y, w, 1, {c.r, c.g, c.b, a});
    }
    return img;
  }
  if (desc.kind == "effect") {
    if (!desc.hasColour) {
      // One colour per animation (the frame number stripped), so that effects tell apart.
      std::string family = label;
      while (!family.empty() && (std::isdigit(static_cast<unsigned char>(family.back())) || family.back() == '_'))
        family.pop_back();
      c = tint(Rgba{240, 190, 70, 210}, family + family);
    }
    Image img(w, h, {0, 0, 0, 0});
    const int phase = desc.frameIndex < 0 ? 3 : desc.frameIndex % 4;
    const int rx = std::max(2, (w / 2 - 2) * (4 + phase) / 8), ry = std::max(2, (h / 2 - 2) * (4 + phase) / 8);
    img.fillEllipse(w / 2, h / 2, rx, ry, c);
    img.fillEllipse(w / 2, h / 2, rx * 2 / 3, ry * 2 / 3, {255, 255, 255, 140});
    text.drawCentred(img, label, w / 2, h / 2, std::min(textSize, 16), w - 4, {60, 20, 0, 255});
    return img;
  }
  if (desc.kind == "frame") {
    Image img(w, h, {0, 0, 0, 0});
    const int t = std::clamp(std::min(w, h) / 12, 2, 6);
    img.frameRect(0, 0, w, h, t, c);
    img.frameRect(t, t, w - 2 * t, h - 2 * t, 1, darker(c, 0.5f));
    text.drawCentred(img, label, w / 2, t + 8, 11, w - 2 * t - 2, c);
    return img;
  }
  Image img(w, h, c);
  const int t = std::clamp(std::min(w, h) / 20, 1, 4);
  img.frameRect(0, 0, w, h, t, darker(c, 0.55f));
  const Rgba tc = textColourOn(c);
  if (w >= 200 && h >= 100) {
    text.drawCentred(img, label, w / 2, h / 2 - textSize / 3, textSize, w - 2 * t - 4, tc);
    text.drawCentred(img, std::to_string(w) + "x" + std::to_string(h), w / 2, h / 2 + textSize * 2 / 3,
                     std::max(10, textSize / 3), w - 8, tc);
  } else if (desc.kind == "bar" && w >= 4 * h) {
    // Widgets centre their own text on a bar; the name goes to the left end to stay clear of it.
    text.drawCentred(img, label, w / 8, h / 2, textSize, w / 4 - t, tc);
  } else {
    text.drawCentred(img, label, w / 2, h / 2, textSize, w - 2 * t - 2, tc);
  }
  return img;
}

// ---------------------------------------------------------------- armature format

std::string checkArmatureJson(const std::string& json, std::vector<std::string>* displayNames) {
  auto j = nlohmann::json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "not a JSON object";
  if (!j.contains("armature") || !j["armature"].is_string()) return "missing \"armature\"";
  if (!j.contains("fps") || !j["fps"].is_number() || j["fps"].get<double>() <= 0) return "missing \"fps\"";
  if (!j.contains("bones") || !j["bones"].is_array() || j["bones"].empty()) return "missing \"bones\"";
  std::set<std::string> bones;
  for (auto& b : j["bones"]) {
    if (!b.is_object()) return "bone is not an object";
    for (const char* k : {"name", "parent", "display"})
      if (!b.contains(k) || !b[k].is_string()) return std::string("bone lacks \"") + k + "\"";
    for (const char* k : {"x", "y", "rotation", "scaleX", "scaleY", "z"})
      if (!b.contains(k) || !b[k].is_number()) return std::string("bone lacks \"") + k + "\"";
    const std::string name = b["name"], parent = b["parent"];
    if (name.empty() || bones.count(name)) return "bone name empty or repeated: " + name;
    if (!parent.empty() && !bones.count(parent)) return "bone " + name + " comes before its parent " + parent;
    bones.insert(name);
    if (displayNames && !b["display"].get<std::string>().empty()) displayNames->push_back(b["display"]);
  }
  if (!j.contains("movements") || !j["movements"].is_array()) return "missing \"movements\"";
  for (auto& m : j["movements"]) {
    if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) return "movement lacks \"name\"";
    const std::string mn = m["name"];
    if (!m.contains("duration") || !m["duration"].is_number() || m["duration"].get<double>() <= 0)
      return "movement " + mn + " lacks \"duration\"";
    if (!m.contains("loop") || !m["loop"].is_boolean()) return "movement " + mn + " lacks \"loop\"";
    if (!m.contains("tracks") || !m["tracks"].is_object()) return "movement " + mn + " lacks \"tracks\"";
    for (auto& [bone, keys] : m["tracks"].items()) {
      if (!bones.count(bone)) return "movement " + mn + " animates unknown bone " + bone;
      if (!keys.is_array() || keys.empty()) return "movement " + mn + " bone " + bone + " has no key frames";
      double last = -1;
      for (auto& k : keys) {
        for (const char* f : {"frame", "x", "y", "rotation", "scaleX", "scaleY"})
          if (!k.contains(f) || !k[f].is_number())
            return "movement " + mn + " bone " + bone + " key lacks \"" + f + "\"";
        const double fr = k["frame"].get<double>();
        if (fr < last || fr > m["duration"].get<double>())
          return "movement " + mn + " bone " + bone + " key frames out of order";
        last = fr;
      }
    }
  }
  return "";
}

// ---------------------------------------------------------------- the whole package

namespace {

bool encodeFor(const std::string& name, const Image& img, Bytes& out) {
  if (endsWith(name, ".jpg") || endsWith(name, ".jpeg")) return encodeJpeg(img, 85, out);
  if (endsWith(name, ".pvr.ccz")) return wrapCcz(encodePvr3Rgba8888(img), out);
  return encodePng(img, out);
}

bool clearOutput(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return makeDirs(dir);
  const auto files = listFiles(dir);
  if (!files.empty() && stat((dir + "/.respack").c_str(), &st) != 0) {
    std::cerr << "respack: " << dir << " holds files that respack did not write; not clearing it\n";
    return false;
  }
  for (auto& f : files) std::remove((dir + "/" + f).c_str());
  return true;
}

}  // namespace

int runPack(const PackOptions& opt, PackStats* stats) {
  const auto t0 = std::chrono::steady_clock::now();
  PackStats st;
  ArtPlan plan = readArtList(opt.srcDir, opt.srcDir + "/art/artlist.txt");
  for (auto& e : plan.errors) std::cerr << "respack: " << e << "\n";
  if (!plan.errors.empty()) return 1;
  if (!clearOutput(opt.outDir)) return 1;

  TextRenderer text;
  if (!text.ok()) {
    std::cerr << "respack: no font found through fontconfig; names are not drawn\n";
  }
  bool ok = true;
  auto put = [&](const std::string& rel, Bytes data) {
    st.bytes += data.size();
    ++st.files;
    if (!writePackageFile(opt.outDir, rel, std::move(data), opt.mask)) {
      std::cerr << "respack: cannot write " << opt.outDir << "/" << rel << "\n";
      ok = false;
    }
  };

  // Stand-alone pictures, and frames grouped by sheet.
  std::map<std::string, std::vector<SheetFrame>> frames;
  for (auto& p : plan.pictures) {
    Image img = drawPicture(p, text);
    if (!p.sheet.empty()) {
      frames[p.sheet].push_back(SheetFrame{p.name, std::move(img)});
      continue;
    }
    Bytes enc;
    if (!encodeFor(p.name, img, enc)) {
      std::cerr << "respack: cannot encode " << p.name << "\n";
      return 1;
    }
    put(p.name, std::move(enc));
    ++st.pictures;
  }
  for (auto& [path, desc] : plan.sheets) {
    auto it = frames.find(path);
    if (it == frames.end()) {
      std::cerr << "respack: sheet " << path << " has no frames\n";
      return 1;
    }
    PackedSheet sheet;
    st.frames += static_cast<int>(it->second.size());
    if (!packSheet(std::move(it->second), 2048, sheet)) {
      std::cerr << "respack: the frames of " << path << " do not fit a 2048 x 2048 texture\n";
      return 1;
    }
    const auto slash = desc.texture.rfind('/');
    const std::string texName = slash == std::string::npos ? desc.texture : desc.texture.substr(slash + 1);
    const std::string plist = sheetPlist(sheet, texName);
    put(path + ".plist", Bytes(plist.begin(), plist.end()));
    Bytes tex;
    if (!encodeFor(desc.texture, sheet.texture, tex)) {
      std::cerr << "respack: cannot encode " << desc.texture << "\n";
      return 1;
    }
    put(desc.texture, std::move(tex));
    ++st.sheets;
  }
  for (auto& s : plan.sounds) {
    put(s.name, synthWav(s.tone));
    ++st.sounds;
  }
  for (auto& a : plan.armatures) {
    Bytes src;
    readFile(opt.srcDir + "/" + a.source, src);
    put(a.json, std::move(src));
    ++st.armatures;
  }
  // Tables and texts as they are; ver.txt plain.
  for (auto& f : listFiles(opt.srcDir + "/config")) {
    Bytes b;
    if (!readFile(opt.srcDir + "/config/" + f, b)) {
      std::cerr << "respack: cannot read config/" << f << "\n";
      return 1;
    }
    put("config/" + f, std::move(b));
  }
  Bytes ver;
  if (!readFile(opt.srcDir + "/ver.txt", ver)) {
    std::cerr << "respack: no ver.txt in " << opt.srcDir << "\n";
    return 1;
  }
  while (!ver.empty() && (ver.back() == '\n' || ver.back() == '\r')) ver.pop_back();
  put("ver.txt", std::move(ver));
  writeFile(opt.outDir + "/.respack", Bytes{'o', 'k', '\n'});

  st.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (stats) *stats = st;
  {
    std::fprintf(stderr,
                 "respack: %d files (%d pictures, %d sheets with %d frames, %d sounds, %d armatures), %.1f KiB, "
                 "%.2f s\n",
                 st.files, st.pictures, st.sheets, st.frames, st.sounds, st.armatures, st.bytes / 1024.0, st.seconds);
  }
  return ok ? 0 : 1;
}

}  // namespace respack
