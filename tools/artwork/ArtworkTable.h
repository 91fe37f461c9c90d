#pragma once
// The artwork table: every picture of the app bundle, one line each, from which the generator draws
// the files of Resources/ and against which a test checks them.
//
//   name  WxH  recipe  [key=value ...]
//
// name is the name the app asks for ("navbar_bg.png", "Barcode.bundle/line.png"); WxH its size in
// points; recipe how it is drawn, with its options (a value with spaces goes in double quotes).
// Keys every recipe shares:
//   tall=WxH      a 4-inch variant ("name-568h@2x") of that size
//   caps=T,L,B,R  cap insets in points: the app stretches the picture, so the generator keeps the
//                 middle one point wide and high and the test checks the picture is big enough
//   scale=1       written under its own name at single density (pictures read by file path)
// A picture is written at double density as "name@2x.png" (or .jpg) under Images/ (names with a
// folder go into that folder of the bundle), its 4-inch variant as "name-568h@2x".
#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace artwork {

struct Size {
    int width = 0, height = 0;
};

struct Insets {
    int top = 0, left = 0, bottom = 0, right = 0;
};

struct Entry {
    std::string name;
    Size size;
    std::string recipe;
    std::map<std::string, std::string> options;
    std::optional<Size> tall;
    std::optional<Insets> caps;
    int scale = 2;
    int line = 0;

    std::string option(const std::string& key, const std::string& fallback = {}) const {
        auto it = options.find(key);
        return it == options.end() ? fallback : it->second;
    }
    bool isJPEG() const { return name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0; }
};

// One file the table asks for: its path under the bundle folder and its size in pixels.
struct File {
    std::string path;
    Size pixels;
    bool tall = false;
};

inline bool parseSize(const std::string& text, Size& out) {
    auto x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    try {
        std::size_t a = 0, b = 0;
        out.width = std::stoi(text.substr(0, x), &a);
        out.height = std::stoi(text.substr(x + 1), &b);
        return a == x && b == text.size() - x - 1 && out.width > 0 && out.height > 0 && out.width <= 2048 &&
               out.height <= 2048;
    } catch (...) {
        return false;
    }
}

inline bool parseInsets(const std::string& text, Insets& out) {
    std::vector<int> v;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        try {
            std::size_t used = 0;
            v.push_back(std::stoi(part, &used));
            if (used != part.size() || v.back() < 0) return false;
        } catch (...) {
            return false;
        }
    }
    if (v.size() != 4) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

// Splits a line into words; double quotes group a word with spaces.
inline bool splitWords(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && std::isspace(static_cast<unsigned char>(c))) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else if (!quoted && c == '#' && !any) {
            break;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return !quoted;
}

// Reads the table; false with the first fault ("LINE: what") in error.
inline bool readTable(const std::string& path, std::vector<Entry>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    out.clear();
    std::map<std::string, int> seen;
    std::string text;
    int number = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, text)) {
        ++number;
        std::vector<std::string> w;
        if (!splitWords(text, w)) return fail("unterminated quotes");
        if (w.empty()) continue;
        if (w.size() < 3) return fail("a line is: name WxH recipe [key=value ...]");
        Entry e;
        e.name = w[0];
        e.line = number;
        e.recipe = w[2];
        if (!parseSize(w[1], e.size)) return fail("bad size \"" + w[1] + "\"");
        auto dot = e.name.rfind('.');
        std::string ext = dot == std::string::npos ? "" : e.name.substr(dot);
        if (ext != ".png" && ext != ".jpg") return fail("a name ends in .png or .jpg: " + e.name);
        if (seen.count(e.name)) return fail(e.name + " is already on line " + std::to_string(seen[e.name]));
        seen[e.name] = number;
        for (std::size_t i = 3; i < w.size(); ++i) {
            auto eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0) return fail("expected key=value, got \"" + w[i] + "\"");
            e.options[w[i].substr(0, eq)] = w[i].substr(eq + 1);
        }
        if (auto t = e.options.find("tall"); t != e.options.end()) {
            Size s;
            if (!parseSize(t->second, s)) return fail("bad tall size \"" + t->second + "\"");
            e.tall = s;
        }
        if (auto c = e.options.find("caps"); c != e.options.end()) {
            Insets i;
            if (!parseInsets(c->second, i)) return fail("caps takes T,L,B,R");
            e.caps = i;
        }
        if (auto s = e.options.find("scale"); s != e.options.end()) {
            if (s->second != "1" && s->second != "2") return fail("scale takes 1 or 2");
            e.scale = s->second == "1" ? 1 : 2;
        }
        out.push_back(std::move(e));
    }
    return true;
}

// The files an entry makes, relative to the bundle folder.
inline std::vector<File> filesOf(const Entry& e) {
    std::string name = e.name;
    std::string folder = name.find('/') == std::string::npos ? "Images/" : "";
    auto dot = name.rfind('.');
    std::string stem = name.substr(0, dot), ext = name.substr(dot);
    std::vector<File> files;
    if (e.scale == 1) {
        files.push_back({folder + name, e.size, false});
        return files;
    }
    files.push_back({folder + stem + "@2x" + ext, {e.size.width * 2, e.size.height * 2}, false});
    if (e.tall) files.push_back({folder + stem + "-568h@2x" + ext, {e.tall->width * 2, e.tall->height * 2}, true});
    return files;
}

}  // namespace artwork
