#include "Options.h"

#include "Messages.h"

#include <cstdio>

namespace vostrel {

Options options;

namespace {

void printUnknownOption(const char* argument) {
    std::printf("Unknown option %s\n", argument);
}

// letters counts the characters before the sign, so that argument + letters points at it: 1 for
// "s+", 2 for "pt-".
void parseSwitchOption(bool& flag, const char* argument, int letters) {
    if (parseSwitch(flag, argument + letters) != 0)
        printUnknownOption(argument);
}

void parseBeamOption(const char* argument) {
    switch (argument[1]) {
    case 's':
        options.beamMode = BeamMode::grouped;
        break;
    case 'm':
        options.beamMode = BeamMode::perLevel;
        break;
    case 'a':
        options.beamMode = BeamMode::automatic;
        break;
    case 'n':
        options.beamMode = BeamMode::off;
        break;
    default:
        printUnknownOption(argument);
    }
}

} // namespace

bool beamsFromCodes(BeamMode mode) {
    return mode == BeamMode::grouped || mode == BeamMode::perLevel;
}

int parseSwitch(bool& flag, const char* text) {
    if (text[0] != '+' && text[0] != '-')
        return -1;
    flag = text[0] == '+';
    return 0;
}

void parseOption(const char* argument) {
    switch (argument[0]) {
    case 'b':
        parseBeamOption(argument);
        break;
    case 'e':
        parseSwitchOption(options.editionMarks, argument, 1);
        break;
    case 'o':
        options.outputPath = argument + 1;
        options.hasOutputPath = true;
        break;
    case 'p':
        // Any other letter after "p" is silently ignored.
        if (argument[1] == 't')
            parseSwitchOption(options.trackComments, argument, 2);
        else if (argument[1] == 'm')
            parseSwitchOption(options.measureNewlines, argument, 2);
        break;
    case 's':
        parseSwitchOption(options.deferAttributes, argument, 1);
        break;
    case 'w':
        parseSwitchOption(options.wFlag, argument, 1);
        break;
    default:
        printUnknownOption(argument);
    }
}

int parseOptions(int argc, char* const argv[]) {
    if (argc < 2) {
        report(MessageId::noInputFile);
        return -1;
    }
    options.inputPath = argv[argc - 1];
    for (int i = 1; i < argc - 1; ++i)
        parseOption(argv[i]);
    return 0;
}

} // namespace vostrel
