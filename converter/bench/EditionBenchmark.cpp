// What the edition's marks cost and what they keep, through libvostrel, in one process:
//   vostrel-edition-benchmark INPUT_DIR OUTPUT_DIR [ROUNDS]
// 1. Converts every MuseData file of INPUT_DIR as defined (option e-, into OUTPUT_DIR/plain) and with
//    the edition's marks (e+, into OUTPUT_DIR/edition), the two in turn, ROUNDS rounds each (default
//    5), and prints the fastest round's CPU time of each, their ratio, and the median and range of
//    the ratios of the rounds (both conversions of a round meet the machine in about the same state).
// 2. Counts, per kind, the marks that the files hold (read from their columns here, not by the
//    library) and the tags of each kind in the GUIDO files of both conversions, and the messages of
//    their logs. Every count is given for both halves of the files, split by piece: a file belongs to
//    half A when the FNV-1a hash of its movement's name (the file name without "-pNN" or "-pN-...")
//    is even, else to half B.
#include "CpuTime.h"
#include "vostrel/vostrel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The kinds of marks counted, in the order of the table.
namespace mark {
enum Kind {
    repeatSign,
    ending,
    doubleOrFinalBar,
    dynamic,
    hairpin,
    words,
    tempo,
    ornament,
    fermata,
    articulation,
    cautionary,
    breathMark,
    figure,
    tuplet,
    otherOrnament,
    otherNotation,
    noFigure,
    otherDirection,
    sound,
    printSuggestion,
    editorialLevel,
    footnote,
    count
};
} // namespace mark

const char* const kindNames[mark::count] = {
    "repeat signs (bar line `:|`, `|:`; `:|:` counts 2)",
    "endings (`start-endN`)",
    "double and final bars (`mdouble`, `mheavy2`-`4` without repeats)",
    "dynamics (`*` G, note columns p f m Z R)",
    "hairpins (`*` E)",
    "words (`*` B, C, D)",
    "tempo words (`$` D:)",
    "trills, mordents, turns (t M r)",
    "fermatas (F E)",
    "articulations (. _ > A V o; `=` counts 2)",
    "cautionary accidentals (+)",
    "breath marks (,)",
    "figures (`f` fields but `b`)",
    "tuplet brackets (* !, pairs)",
    "other ornaments (k w ~ c j T)",
    "other note column marks",
    "`f` fields that are no figure",
    "other directions (`*` A H J P Q R U V W X)",
    "sound records (`S`)",
    "print suggestions (`P`)",
    "editorial level marks (& in the notes, column 14)",
    "footnote marks (column 13, `$` column 3)",
};

using Tally = std::array<long, mark::count>;

// One conversion's arguments, made before the clock runs.
struct Conversion {
    Conversion(const fs::path& source, const fs::path& outputDir, const char* mode)
        : modeOption(mode), outputOption("o" + (outputDir / source.stem()).string() + ".gmn"),
          input(source.string()), log((outputDir / source.stem()).string() + ".log") {}

    int run() {
        char* argv[] = {program.data(), modeOption.data(), outputOption.data(), input.data()};
        return vostrun(4, argv, log.c_str());
    }

    std::string program = "vostrel";
    std::string modeOption;
    std::string outputOption;
    std::string input;
    std::string log;
};

// Converts every file; returns the CPU time taken. failed[i] tells whether conversion i failed.
double convertAll(std::vector<Conversion>& conversions, std::vector<bool>& failed) {
    failed.assign(conversions.size(), false);
    const CpuTime start = cpuTime();
    for (std::size_t i = 0; i < conversions.size(); ++i)
        failed[i] = conversions[i].run() != 0;
    return cpuTime().total() - start.total();
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a text, without their line ends, padded to 80 columns.
std::vector<std::string> museLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line.resize(80, ' ');
        lines.push_back(line);
    }
    return lines;
}

// The words of columns first to 80 of a line.
std::vector<std::string> wordsFrom(const std::string& line, int first) {
    std::vector<std::string> words;
    std::istringstream in(line.substr(static_cast<std::size_t>(first - 1)));
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

bool hasText(const std::string& line, int first) {
    return line.find_first_not_of(' ', static_cast<std::size_t>(first - 1)) != std::string::npos;
}

void countBarLine(const std::string& line, Tally& tally) {
    bool repeats = false;
    for (const std::string& word : wordsFrom(line, 17)) {
        if (word == ":|" || word == "|:") {
            tally[mark::repeatSign] += 1;
            repeats = true;
        } else if (word == ":|:") {
            tally[mark::repeatSign] += 2;
            repeats = true;
        } else if (word.rfind("start-end", 0) == 0) {
            tally[mark::ending] += 1;
        }
    }
    const std::string keyword = line.substr(0, 8);
    if (!repeats &&
        (keyword == "mdouble " || keyword == "mheavy2 " || keyword == "mheavy3 " || keyword == "mheavy4 "))
        tally[mark::doubleOrFinalBar] += 1;
}

void countDirection(const std::string& line, Tally& tally) {
    const bool words = hasText(line, 25);
    for (const char type : {line[16], line[17]}) {
        if (type == ' ')
            continue;
        if ((type == 'B' || type == 'C' || type == 'D') && words)
            tally[mark::words] += 1;
        else if (type == 'G' && words)
            tally[mark::dynamic] += 1;
        else if (type == 'E')
            tally[mark::hairpin] += 1;
        else if (type != 'F')
            tally[mark::otherDirection] += 1;
    }
}

void countFigures(const std::string& line, Tally& tally) {
    for (std::string field : wordsFrom(line, 17)) {
        if (field.size() >= 2 && field[0] == '&' && std::isdigit(static_cast<unsigned char>(field[1])))
            field.erase(0, 2);
        if (field == "b")
            continue;
        const bool figure =
            !field.empty() && field.find_first_not_of("0123456789#nf+/\\()") == std::string::npos;
        tally[figure ? mark::figure : mark::noFigure] += 1;
    }
}

void countNotations(const std::string& line, Tally& tally) {
    if (line[12] != ' ')
        tally[mark::footnote] += 1;
    if (line[13] != ' ')
        tally[mark::editorialLevel] += 1;
    for (int i = 31; i < 43; ++i) {
        const char c = line[static_cast<std::size_t>(i)];
        if (c == '&') {
            tally[mark::editorialLevel] += 1;
            ++i;
        } else if (std::strchr("pfmZR", c) != nullptr) {
            tally[mark::dynamic] += 1;
            while (i + 1 < 43 && std::strchr("pfmZR", line[static_cast<std::size_t>(i + 1)]) != nullptr)
                ++i;
        } else if (std::strchr("tMr", c) != nullptr) {
            tally[mark::ornament] += 1;
        } else if (c == 'F' || c == 'E') {
            tally[mark::fermata] += 1;
        } else if (std::strchr("._>AVo", c) != nullptr) {
            tally[mark::articulation] += 1;
        } else if (c == '=') {
            tally[mark::articulation] += 2;
        } else if (c == '+') {
            tally[mark::cautionary] += 1;
        } else if (c == ',') {
            tally[mark::breathMark] += 1;
        } else if (c == '*') {
            tally[mark::tuplet] += 1;
        } else if (std::strchr("kw~cjT", c) != nullptr) {
            tally[mark::otherOrnament] += 1;
        } else if (std::strchr(" -()[]{}zx!", c) == nullptr) {
            tally[mark::otherNotation] += 1;
        }
    }
}

// The marks of a MuseData file, read past its comments and its header (the first eleven lines that
// are no comments, and what follows them up to the first "$" line).
Tally marksOfFile(const std::string& text) {
    Tally tally{};
    bool inComment = false;
    int headerLines = 0;
    bool inHeader = true;
    for (const std::string& line : museLines(text)) {
        if (line[0] == '&') {
            inComment = !inComment;
            continue;
        }
        if (inComment || line[0] == '@')
            continue;
        if (inHeader) {
            if (++headerLines <= 11 || line[0] != '$')
                continue;
            inHeader = false;
        }
        switch (line[0]) {
        case 'm':
            countBarLine(line, tally);
            break;
        case '*':
            countDirection(line, tally);
            break;
        case 'f':
            countFigures(line, tally);
            break;
        case 'S':
            tally[mark::sound] += 1;
            break;
        case 'P':
            tally[mark::printSuggestion] += 1;
            break;
        case '$':
            if (line.find("D:") != std::string::npos && hasText(line, static_cast<int>(line.find("D:")) + 3))
                tally[mark::tempo] += 1;
            if (line[2] != ' ')
                tally[mark::footnote] += 1;
            break;
        default:
            if (std::strchr("ABCDEFGr cg", line[0]) != nullptr)
                countNotations(line, tally);
            break;
        }
    }
    return tally;
}

// The number of times a tag stands in a GUIDO text, and for the text tags the figures (the words of
// the texts that stand on the figures' lines, dy -6hs and below) and the words (-4hs below the staff,
// 12hs above it).
Tally tagsOfText(const std::string& text) {
    static const std::vector<std::pair<const char*, mark::Kind>> tags = {
        {"\\repeatEnd", mark::repeatSign},
        {"\\repeatBegin", mark::repeatSign},
        {"\\voltaBegin", mark::ending},
        {"\\doubleBar", mark::doubleOrFinalBar},
        {"\\endBar", mark::doubleOrFinalBar},
        {"\\intens<", mark::dynamic},
        {"\\crescBegin", mark::hairpin},
        {"\\dimBegin", mark::hairpin},
        {"\\tempo<", mark::tempo},
        {"\\trill", mark::ornament},
        {"\\mord(", mark::ornament},
        {"\\turn(", mark::ornament},
        {"\\fermata", mark::fermata},
        {"\\stacc(", mark::articulation},
        {"\\ten(", mark::articulation},
        {"\\accent(", mark::articulation},
        {"\\marcato(", mark::articulation},
        {"\\harmonic(", mark::articulation},
        {"\\acc<", mark::cautionary},
        {"\\breathMark", mark::breathMark},
    };
    Tally tally{};
    for (const auto& [tag, kind] : tags) {
        for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1))
            tally[kind] += 1;
    }
    for (std::size_t at = text.find("\\text<\""); at != std::string::npos;
         at = text.find("\\text<\"", at + 1)) {
        const std::size_t end = text.find("\",dy=", at);
        if (end == std::string::npos)
            continue;
        const int dy = std::atoi(text.c_str() + end + 5);
        if (dy > -6) {
            tally[mark::words] += 1;
        } else {
            std::istringstream figures(text.substr(at + 7, end - at - 7));
            std::string figure;
            while (figures >> figure)
                tally[mark::figure] += 1;
        }
    }
    return tally;
}

// The tags of a GUIDO document. Every voice of a part writes the part's bar lines, so the bar line
// tags are those of the voice that has the most.
Tally tagsOfGuido(const std::string& text) {
    Tally tally{};
    std::array<long, mark::count> bars{};
    std::size_t start = text.find('[');
    while (start != std::string::npos) {
        const std::size_t end = text.find('[', start + 1);
        const Tally voice =
            tagsOfText(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        for (int kind = 0; kind < mark::count; ++kind) {
            if (kind == mark::repeatSign || kind == mark::ending || kind == mark::doubleOrFinalBar)
                bars[kind] = std::max(bars[kind], voice[kind]);
            else
                tally[kind] += voice[kind];
        }
        start = end;
    }
    for (const int kind : {mark::repeatSign, mark::ending, mark::doubleOrFinalBar})
        tally[kind] = bars[kind];
    return tally;
}

// The movement a part file belongs to: its name without the part ("-p04", "-p1-violin1").
std::string movementOf(const fs::path& file) {
    const std::string name = file.stem().string();
    const std::size_t part = name.rfind("-p");
    return part == std::string::npos ? name : name.substr(0, part);
}

int halfOf(const fs::path& file) {
    std::uint32_t hash = 2166136261u;
    for (const char c : movementOf(file)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return static_cast<int>(hash & 1);
}

// The messages of a log that say what was passed over, counted by text, and for "record type not
// supported" by the first column of the line it names.
void countMessages(const std::string& log, const std::vector<std::string>& lines,
                   std::map<std::string, long>& counts) {
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("WARNING", 0) != 0)
            continue;
        const std::string text = line.substr(line.find(':') + 1);
        std::string key = text;
        if (text == "record type not supported") {
            const std::size_t at = line.find("near line ");
            const int number = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 10);
            const char first = number >= 1 && number <= static_cast<int>(lines.size())
                                   ? lines[static_cast<std::size_t>(number - 1)][0]
                                   : '?';
            key = text + " (" + std::string(1, first) + ")";
        }
        counts[key] += 1;
    }
}

void printTable(const std::array<Tally, 2>& corpus, const std::array<Tally, 2>& plain,
                const std::array<Tally, 2>& edition) {
    std::printf("| kind | in the files: A + B | written today: A + B | written with e+: A + B |\n");
    std::printf("|---|---|---|---|\n");
    for (int kind = 0; kind < mark::count; ++kind) {
        std::printf("| %s | %ld + %ld | %ld + %ld | %ld + %ld |\n", kindNames[kind], corpus[0][kind],
                    corpus[1][kind], plain[0][kind], plain[1][kind], edition[0][kind], edition[1][kind]);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: vostrel-edition-benchmark INPUT_DIR OUTPUT_DIR [ROUNDS]\n");
        return 2;
    }
    const fs::path inputDir = argv[1];
    const fs::path outputDir = argv[2];
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& entry : fs::directory_iterator(inputDir)) {
        if (entry.path().extension() == ".msd")
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    const fs::path plainDir = outputDir / "plain";
    const fs::path editionDir = outputDir / "edition";
    fs::create_directories(plainDir);
    fs::create_directories(editionDir);
    std::vector<Conversion> plain;
    std::vector<Conversion> edition;
    for (const fs::path& input : inputs) {
        plain.emplace_back(input, plainDir, "e-");
        edition.emplace_back(input, editionDir, "e+");
    }

    double fastestPlain = 0;
    double fastestEdition = 0;
    std::vector<double> ratios;
    std::vector<bool> plainFailed;
    std::vector<bool> editionFailed;
    for (int round = 0; round < rounds; ++round) {
        const double plainTime = convertAll(plain, plainFailed);
        const double editionTime = convertAll(edition, editionFailed);
        if (round == 0 || plainTime < fastestPlain)
            fastestPlain = plainTime;
        if (round == 0 || editionTime < fastestEdition)
            fastestEdition = editionTime;
        ratios.push_back(editionTime / plainTime);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf(
        "files: %zu; CPU time, fastest of %d rounds: as defined %.3f s, with the edition's marks %.3f s, "
        "ratio %.3f; ratio of the rounds: median %.3f, %.3f to %.3f\n\n",
        inputs.size(), rounds, fastestPlain, fastestEdition, fastestEdition / fastestPlain,
        ratios[ratios.size() / 2], ratios.front(), ratios.back());

    std::array<Tally, 2> corpus{};
    std::array<Tally, 2> writtenPlain{};
    std::array<Tally, 2> writtenEdition{};
    std::array<int, 2> files{};
    std::map<std::string, long> plainMessages;
    std::map<std::string, long> editionMessages;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const fs::path& input = inputs[i];
        // A file that does not convert has no output to count in; it is named instead.
        if (plainFailed[i] || editionFailed[i]) {
            std::printf("not counted, the conversion fails%s: %s\n",
                        plainFailed[i] == editionFailed[i] ? " in both modes" : "",
                        input.filename().string().c_str());
            continue;
        }
        const int half = halfOf(input);
        ++files[static_cast<std::size_t>(half)];
        const std::string text = readText(input);
        const std::vector<std::string> lines = museLines(text);
        const std::string stem = input.stem().string();
        const Tally marks = marksOfFile(text);
        const Tally tagsPlain = tagsOfGuido(readText(plainDir / (stem + ".gmn")));
        const Tally tagsEdition = tagsOfGuido(readText(editionDir / (stem + ".gmn")));
        for (int kind = 0; kind < mark::count; ++kind) {
            corpus[static_cast<std::size_t>(half)][kind] += marks[kind];
            writtenPlain[static_cast<std::size_t>(half)][kind] += tagsPlain[kind];
            writtenEdition[static_cast<std::size_t>(half)][kind] += tagsEdition[kind];
        }
        countMessages(readText(plainDir / (stem + ".log")), lines, plainMessages);
        countMessages(readText(editionDir / (stem + ".log")), lines, editionMessages);
    }
    std::printf("files in half A: %d, in half B: %d\n\n", files[0], files[1]);
    printTable(corpus, writtenPlain, writtenEdition);
    std::printf("\n| warning | as defined | with e+ |\n|---|---|---|\n");
    std::map<std::string, long> all = plainMessages;
    all.insert(editionMessages.begin(), editionMessages.end());
    for (const auto& [message, count] : all)
        std::printf("| %s | %ld | %ld |\n", message.c_str(), plainMessages[message],
                    editionMessages[message]);
    return 0;
}
