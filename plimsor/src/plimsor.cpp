#include "plimsor/plimsor.h"

#include "FileSystem.h"
#include "MidiConversion.h"
#include "PrintableText.h"
#include "Settings.h"

#include <iostream>
#include <new>
#include <string>

namespace {

constexpr int versionMajor = 1;
constexpr int versionMinor = 0;

// Every message of the library: one line on standard error, prefixed with the input file's name, with
// the bytes that a terminal would not show as text written as escapes.
class Messages {
public:
    explicit Messages(std::string input) : input_(std::move(input)) {}
    void say(const std::string& text) const {
        std::cerr << plim::printableText(input_ + ": " + text) << "\n";
    }

private:
    std::string input_;
};

bool loadSettings(const std::string& path, const Messages& messages, plim::Settings& settings) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    switch (plim::readWholeFile(path, bytes, error)) {
    case plim::ReadStatus::missing:
        messages.say("settings file " + path + " not found, using the default settings");
        return true;
    case plim::ReadStatus::failed:
        messages.say("cannot read settings file " + path + ": " + error);
        return false;
    case plim::ReadStatus::ok:
        break;
    }
    plim::SettingsError settingsError;
    const auto parsed = plim::parseSettings(std::string(bytes.begin(), bytes.end()), settingsError);
    if (!parsed) {
        messages.say(path + ":" + std::to_string(settingsError.line) + ": " + settingsError.message);
        return false;
    }
    settings = *parsed;
    return true;
}

// How messages name the input file: its path, or "standard input" for "-".
std::string inputName(const char* input) {
    return std::string(input) == "-" ? "standard input" : input;
}

int convert(const char* ini, const char* input, const char* output) {
    const Messages messages(inputName(input));
    if (plim::isSameFile(input, output)) {
        messages.say(std::string("not converted: the output file ") + output + " is the input file");
        return 0;
    }
    plim::Settings settings;
    if (!loadSettings(ini, messages, settings))
        return 0;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (plim::readWholeFile(input, bytes, error) != plim::ReadStatus::ok) {
        messages.say("cannot read the MIDI file: " + error);
        return 0;
    }
    std::vector<std::string> remarks;
    const auto text = plim::convertMidi(bytes, settings, error, remarks);
    for (const std::string& remark : remarks)
        messages.say(remark);
    if (!text) {
        messages.say("not converted: " + error);
        return 0;
    }
    if (!plim::writeOutputFile(output, *text, error)) {
        messages.say("not converted: " + error);
        return 0;
    }
    return 1;
}

} // namespace

extern "C" PLIMSOR_API int plimsor(const char* ini, const char* input, const char* output) {
    if (ini == nullptr || input == nullptr || output == nullptr) {
        std::cerr << "plimsor: a settings, input or output path is missing\n";
        return 0;
    }
    // No exception may cross into the caller; the only one expected here is running out of memory.
    try {
        return convert(ini, input, output);
    } catch (const std::bad_alloc&) {
        Messages(inputName(input)).say("not converted: out of memory");
    } catch (const std::exception& e) {
        Messages(inputName(input)).say(std::string("not converted: ") + e.what());
    } catch (...) {
        Messages(inputName(input)).say("not converted: unexpected internal error");
    }
    return 0;
}

// Version 1.0 gives 100. The minor number has two decimal digits to itself and must stay below
// 100, or it would run into the major one.
extern "C" PLIMSOR_API int plimsorVerInt(void) {
    return versionMajor * 100 + versionMinor;
}
