/*
 * Reads one recipe file line by line into Recipes: unindented lines are statements, and indented
 * lines belong to the open loop, one-shot or intro block. Each statement first closes the open
 * block, and a closed loop becomes one loop per kits= or sounds= variant, each numbered from a
 * running counter that section start= can reset. Words splits a line while honouring quotes and #
 * comments, Parse sorts the words into key=value options and bare words, and Options converts
 * values, naming file and line in its errors.
 */
#include "recipe.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace soundlib {

namespace {

// Words of a line; a value in double quotes may hold blanks (key="two words").
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    // any marks that a word has begun, so "" still yields an empty word; quote marks themselves
    // are never kept.
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') { quoted = !quoted; any = true; continue; }
        // Outside quotes, # ends the line: name="Deep Bass" g=2 # x gives "name=Deep Bass" and
        // "g=2".
        if (!quoted && c == '#') break;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        cur += c;
        any = true;
    }
    if (any) out.push_back(cur);
    return out;
}

// getline drops a trailing empty item: "a,b," gives a and b, and "" gives nothing.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, sep)) out.push_back(item);
    return out;
}

struct Options {
    std::map<std::string, std::string> kv;
    std::vector<std::string> bare;
    // File and line, prefixed to conversion errors.
    std::string where;

    bool has(const std::string& k) const { return kv.count(k) != 0; }
    std::string str(const std::string& k, const std::string& d = "") const {
        auto it = kv.find(k);
        return it == kv.end() ? d : it->second;
    }
    // The whole value must convert: "1.5x" is rejected, and stod failures are rethrown with the
    // key and location.
    double num(const std::string& k, double d) const {
        auto it = kv.find(k);
        if (it == kv.end()) return d;
        try {
            size_t used = 0;
            double v = std::stod(it->second, &used);
            if (used != it->second.size()) throw std::invalid_argument("");
            return v;
        } catch (...) {
            throw std::runtime_error(where + ": " + k + " wants a number, not \"" + it->second + "\"");
        }
    }
    // Converts through double and truncates toward zero: v=96.9 becomes 96.
    int integer(const std::string& k, int d) const { return int(num(k, d)); }
};

Options Parse(const std::vector<std::string>& w, size_t from, const std::string& where) {
    Options o;
    o.where = where;
    for (size_t i = from; i < w.size(); ++i) {
        // Splits at the first '=', so a=b=c sets key a to "b=c"; a repeated key keeps its last
        // value.
        size_t eq = w[i].find('=');
        if (eq == std::string::npos) o.bare.push_back(w[i]);
        else o.kv[w[i].substr(0, eq)] = w[i].substr(eq + 1);
    }
    return o;
}

// "36/Rock,40/Jazz" gives (36, "Rock") and (40, "Jazz"); an item without a slash throws.
std::vector<std::pair<int, std::string>> Variants(const std::string& list, const std::string& where) {
    std::vector<std::pair<int, std::string>> out;
    for (const std::string& item : Split(list, ',')) {
        size_t slash = item.find('/');
        if (slash == std::string::npos) throw std::runtime_error(where + ": variant \"" + item + "\" wants number/label");
        out.emplace_back(std::stoi(item.substr(0, slash)), item.substr(slash + 1));
    }
    return out;
}

}  // namespace

void ReadRecipes(const std::string& path, Recipes& r) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Every file starts numbering at 1 with source 6 until a section statement says otherwise.
    int next = 1, source = 6;
    enum { None, InLoop, InIntro, InOneShot } block = None;
    Loop loop;
    std::string kits, sounds;
    OneShot shot;
    int lineNo = 0;

    auto finishLoop = [&]() {
        std::vector<Loop> out;
        if (!kits.empty()) {
            for (auto& [kit, label] : Variants(kits, path)) {
                // Kit variants copy the whole loop and change only its kit and second name.
                Loop v = loop;
                v.kit = kit;
                v.name2 = label;
                out.push_back(v);
            }
        } else if (!sounds.empty()) {
            for (auto& [program, label] : Variants(sounds, path)) {
                Loop v = loop;
                // The sound replaces the first melodic part's program, in every part that shares it.
                int old = -1;
                for (Part& p : v.parts)
                    if (p.kind != Part::Drum) { old = p.program; break; }
                for (Part& p : v.parts)
                    if (p.kind != Part::Drum && p.program == old) p.program = program;
                // The label is followed by the key when there is one, e.g. "Piano Am".
                v.name2 = label + (v.key.empty() ? "" : " " + v.key);
                out.push_back(v);
            }
        } else {
            // Without variants the second name defaults to the key.
            if (loop.name2.empty()) loop.name2 = loop.key;
            out.push_back(loop);
        }
        for (size_t i = 0; i < out.size(); ++i) {
            // Variants take consecutive numbers in list order.
            out[i].number = next++;
            out[i].small = loop.small && i == 0;  // the fixture takes the first variant
            // Only the first variant keeps ref, so an intro reference always resolves to that one.
            if (i > 0) out[i].ref.clear();
            r.loops.push_back(out[i]);
        }
    };
    auto finishBlock = [&]() {
        if (block == InLoop) finishLoop();
        // Intro steps are stored as they are read, so closing an intro block adds nothing.
        if (block == InOneShot) r.oneShots.push_back(shot);
        block = None;
    };

    std::string line;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string where = path + ":" + std::to_string(lineNo);
        std::vector<std::string> w = Words(line);
        if (w.empty()) continue;
        // Only the first character decides indentation; blank and comment-only lines were already
        // skipped.
        bool indented = line[0] == ' ' || line[0] == '\t';
        if (indented) {
            if (block == InIntro) {
                if (w[0] != "play") throw std::runtime_error(where + ": intro lines start with play");
                Options o = Parse(w, 1, where);
                IntroStep s;
                s.bars = o.integer("bars", 1);
                // loops=drums*0.5,bass gives (drums, 0.5) and (bass, 1.0); empty items are
                // skipped.
                for (const std::string& item : Split(o.str("loops"), ',')) {
                    if (item.empty()) continue;
                    size_t star = item.find('*');
                    s.loops.emplace_back(item.substr(0, star),
                                         star == std::string::npos ? 1.0 : std::stod(item.substr(star + 1)));
                }
                r.intro.push_back(s);
                continue;
            }
            // Parts belong only to a loop or a one-shot.
            if (block != InLoop && block != InOneShot) throw std::runtime_error(where + ": a part outside a loop");
            if (w.size() < 2) throw std::runtime_error(where + ": a part wants a pattern");
            Part p;
            const std::string& kind = w[0];
            if (kind == "line") p.kind = Part::Line;
            else if (kind == "chord") p.kind = Part::Chord;
            else if (kind == "arp") p.kind = Part::Arp;
            else { p.kind = Part::Drum; p.lane = kind; }
            p.pattern = w[1];
            Options o = Parse(w, 2, where);
            p.program = o.integer("p", 0);
            p.bank = o.integer("bank", 0);
            p.octave = o.integer("o", 3);
            // Drum and melodic parts differ in default velocity and reverb.
            p.velocity = o.integer("v", p.kind == Part::Drum ? 100 : 96);
            p.reverb = o.integer("rev", p.kind == Part::Drum ? 20 : 40);
            p.chorus = o.integer("cho", 0);
            p.pan = o.integer("pan", 0);
            p.volume = o.integer("vol", 100);
            p.gate = o.num("gate", -1);
            p.voicing = o.str("voicing", "triad");
            p.addRoot = o.integer("root", 0) != 0;
            p.bend = o.integer("bend", 0);
            p.strum = o.integer("strum", 0);
            (block == InLoop ? loop : shot.body).parts.push_back(p);
            continue;
        }
        // Every statement closes the previous block, so an indented line after an archive or group
        // statement is an error.
        finishBlock();
        const std::string& what = w[0];
        Options o = Parse(w, 1, where);
        if (what == "section") {
            // start= moves the counter; source falls back to 6 unless each section states it.
            next = o.integer("start", next);
            source = o.integer("source", 6);
        } else if (what == "archive") {
            // An archive statement without source= stands for source 3.
            r.archives.emplace_back(o.integer("source", 3), o.str("file"));
        } else if (what == "group") {
            if (o.bare.size() < 2) throw std::runtime_error(where + ": group <number> <name>");
            // group 2 Drums gives (2, "Drums"); quoting lets the name hold blanks.
            r.groupNames.emplace_back(std::stoi(o.bare[0]), o.bare[1]);
        } else if (what == "loop") {
            loop = Loop{};
            loop.source = source;
            loop.name = o.str("name");
            loop.name2 = o.str("name2");
            loop.info = o.str("info");
            loop.group = o.integer("g", 1);
            loop.bars = o.integer("bars", 1);
            loop.key = o.str("key");
            // Without prog= the key alone is the progression; without a key it stays empty.
            if (o.has("prog")) loop.progression = Split(o.str("prog"), ',');
            else if (!loop.key.empty()) loop.progression = {loop.key};
            loop.swing = o.num("swing", 0);
            loop.kit = o.integer("kit", 0);
            loop.level = o.num("level", 0);
            loop.tail = o.num("tail", 3.0);
            loop.gatePattern = o.str("gate");
            loop.sweep = o.str("sweep");
            loop.reverse = o.integer("reverse", 0) != 0;
            loop.small = o.integer("small", 0) != 0;
            loop.echo = o.num("echo", 0);
            loop.ref = o.str("ref");
            kits = o.str("kits");
            sounds = o.str("sounds");
            if (loop.name.empty()) throw std::runtime_error(where + ": a loop wants a name");
            if (loop.bars != 1 && loop.bars != 2 && loop.bars != 4 && loop.bars != 8)
                throw std::runtime_error(where + ": loops last 1, 2, 4 or 8 bars");
            block = InLoop;
        } else if (what == "hyper") {
            Hyper h;
            h.group = o.integer("g", 0);
            h.menu = o.str("menu");
            h.name = o.str("name");
            h.program = o.integer("p", 0);
            h.bank = o.integer("bank", 0);
            h.kit = o.integer("kit", -1);
            h.note = o.integer("note", 57);
            h.velocity = o.integer("v", 110);
            h.reverb = o.integer("rev", 20);
            h.seconds = o.num("sec", 1.0);
            h.hold = o.num("hold", 0.4);
            h.voicing = o.str("voicing");
            h.bend = o.integer("bend", 0);
            h.small = o.integer("small", 0) != 0;
            if (h.name.empty() || h.menu.empty()) throw std::runtime_error(where + ": a hyper sound wants name and menu");
            // The sequencer plays row 12 at the sound's own pitch and the rows around it in A minor.
            if (h.kit < 0 && h.note % 12 != 9)
                throw std::runtime_error(where + ": a hyper sound other than a drum sounds an A (note 33, 45, 57, 69, 81)");
            // back() is valid because an empty name has already been rejected.
            if (isdigit(static_cast<unsigned char>(h.name.back())))
                throw std::runtime_error(where + ": hyper names must not end in a digit (the menu drops it)");
            r.hypers.push_back(h);
        } else if (what == "intro") {
            // A later intro statement, here or in a later file read into the same Recipes,
            // replaces all earlier steps.
            r.intro.clear();
            block = InIntro;
        } else if (what == "oneshot") {
            shot = OneShot{};
            shot.file = o.str("file");
            shot.seconds = o.num("sec", 1.0);
            // The key defaults to Am and the single chord to the key.
            shot.body.key = o.str("key", "Am");
            shot.body.progression = {o.str("chord", shot.body.key)};
            shot.body.kit = o.integer("kit", 0);
            shot.body.bars = 1;
            block = InOneShot;
        } else {
            throw std::runtime_error(where + ": unknown statement \"" + what + "\"");
        }
    }
    // Closes the block still open at the end of the file.
    finishBlock();
}

}  // namespace soundlib
