#include "Settings.h"

#include <functional>
#include <map>
#include <sstream>

namespace plim {

namespace {

// Strips '\r' too, because getline splits at '\n' alone and text with CRLF line ends would
// otherwise keep it at the end of each value.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Matches exact lower-case words; on failure `out` keeps its value.
bool parseYesNo(const std::string& value, bool& out) {
    if (value == "yes" || value == "true" || value == "on" || value == "1") {
        out = true;
        return true;
    }
    if (value == "no" || value == "false" || value == "off" || value == "0") {
        out = false;
        return true;
    }
    return false;
}

// A note value "1/4" .. "1/64" as grid points per quarter note.
bool parseFinest(const std::string& value, int& out) {
    static const std::map<std::string, int> values = {
        {"1/4", 1}, {"1/8", 2}, {"1/16", 4}, {"1/32", 8}, {"1/64", 16}};
    const auto found = values.find(value);
    if (found == values.end())
        return false;
    out = found->second;
    return true;
}

bool parseVoices(const std::string& value, int& out) {
    // The size test comes first so that an empty value never reaches value[0]; it also refuses
    // "10" and "08".
    if (value.size() != 1 || value[0] < '1' || value[0] > '8')
        return false;
    out = value[0] - '0';
    return true;
}

bool parseDrums(const std::string& value, DrumPolicy& out) {
    if (value == "omit")
        out = DrumPolicy::omit;
    else if (value == "staff")
        out = DrumPolicy::staff;
    else
        return false;
    return true;
}

struct Key {
    const char* section;
    const char* name;
    const char* expected; // the values it takes, for messages
    // Returns false, with the settings unchanged, when the value is not accepted.
    std::function<bool(const std::string&, Settings&)> apply;
};

// The table is static, so the pointers findKey returns into it stay valid.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = {
        {"grid", "finest", "1/4, 1/8, 1/16, 1/32 or 1/64",
         [](const std::string& v, Settings& s) { return parseFinest(v, s.finestDivision); }},
        {"grid", "triplets", "yes or no",
         [](const std::string& v, Settings& s) { return parseYesNo(v, s.triplets); }},
        {"grid", "grace-notes", "yes or no",
         [](const std::string& v, Settings& s) { return parseYesNo(v, s.graceNotes); }},
        {"voices", "max-voices", "a number from 1 to 8",
         [](const std::string& v, Settings& s) { return parseVoices(v, s.maxVoices); }},
        {"voices", "drums", "omit or staff",
         [](const std::string& v, Settings& s) { return parseDrums(v, s.drums); }},
        {"output", "title", "yes or no",
         [](const std::string& v, Settings& s) { return parseYesNo(v, s.title); }},
        {"output", "instrument-names", "yes or no",
         [](const std::string& v, Settings& s) { return parseYesNo(v, s.instrumentNames); }},
        {"output", "tempo", "yes or no",
         [](const std::string& v, Settings& s) { return parseYesNo(v, s.tempo); }},
    };
    return table;
}

bool knownSection(const std::string& section) {
    for (const Key& key : keys())
        if (section == key.section)
            return true;
    return false;
}

const Key* findKey(const std::string& section, const std::string& name) {
    for (const Key& key : keys())
        if (section == key.section && name == key.name)
            return &key;
    return nullptr;
}

} // namespace

std::optional<Settings> parseSettings(const std::string& text, SettingsError& error) {
    Settings settings;
    // Windows editors may begin a file saved as UTF-8 with a byte order mark.
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    // On text shorter than the mark, compare looks at what there is and finds a difference. Left
    // in place, the mark would hide a '[' that opens the first line.
    std::istringstream lines(
        text.compare(0, byteOrderMark.size(), byteOrderMark) == 0 ? text.substr(byteOrderMark.size()) : text);
    std::string raw;
    std::string section;
    int number = 0;
    // Captures `number` by reference, so the error carries the line being read at the time of the
    // call.
    auto fail = [&](const std::string& message) {
        error.line = number;
        error.message = message;
        return std::nullopt;
    };
    while (std::getline(lines, raw)) {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line. No value can contain a
        // '#'.
        const std::string line = trim(raw.substr(0, raw.find('#')));
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // A lone "[" fails here, so the line has at least two characters and size() - 2 below
            // cannot wrap around.
            if (line.back() != ']')
                return fail("section header without a closing ']'");
            section = trim(line.substr(1, line.size() - 2));
            if (!knownSection(section))
                return fail("unknown section [" + section + "]");
            continue;
        }
        // Splits at the first '='; later ones stay in the value.
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            return fail("expected 'key = value' or '[section]', got '" + line + "'");
        const std::string name = trim(line.substr(0, equals));
        const std::string value = trim(line.substr(equals + 1));
        if (section.empty())
            return fail("'" + name + "' comes before any [section]");
        const Key* key = findKey(section, name);
        if (key == nullptr)
            return fail("unknown key '" + name + "' in [" + section + "]");
        // A key given twice is applied twice, so the later value wins.
        if (!key->apply(value, settings))
            return fail("'" + name + "' must be " + key->expected + ", not '" + value + "'");
    }
    return settings;
}

} // namespace plim
