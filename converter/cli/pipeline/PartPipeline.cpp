#include "PartPipeline.h"

#include "ScoreAssembly.h"
#include "files/FileAccess.h"
#include "files/PathText.h"

#include <deque>
#include <new>
#include <utility>

namespace vostrel::cli {

namespace {

constexpr char outOfMemory[] = "out of memory";

} // namespace

PartPipeline::PartPipeline(std::vector<std::string> converterOptions)
    : converterOptions_(std::move(converterOptions)) {}

WorkResult PartPipeline::run(const std::vector<std::string>& files, Cutting cutting, PartPlan& plan) {
    // Out of memory while a file is cut or the parts are joined fails the work with the file's name;
    // within a part's conversion it fails the part (convert).
    const std::string* file = files.empty() ? nullptr : &files.front();
    try {
        return runSteps(files, cutting, plan, file);
    } catch (const std::bad_alloc&) {
        WorkResult work;
        work.status = Problem{file == nullptr ? std::string() : sourceName(*file), 0, 0, outOfMemory};
        return work;
    }
}

WorkResult PartPipeline::runSteps(const std::vector<std::string>& files, Cutting cutting, PartPlan& plan,
                                  const std::string*& current) {
    WorkResult work;
    // The parts are views into the texts, which therefore never move.
    std::deque<std::string> texts;
    std::vector<Part> parts;
    // After this, every file is cut into its parts (or is one part, read by the library itself).
    for (const std::string& file : files) {
        current = &file;
        const std::string* text = nullptr;
        work.status = read(file, cutting, texts, text);
        if (!work.status.ok())
            return work;
        for (Part& part : partsOf(file, text, cutting, parts.size() + 1))
            parts.push_back(std::move(part));
    }
    work.partCount = parts.size();
    work.cut = !parts.empty() && !parts.front().whole;
    // After this, the plan has the result of every part up to the last or the one it stopped at; the
    // GUIDO texts of a cut work are kept for its score.
    std::vector<ConvertedPart> converted;
    work.allConverted = convertEach(parts, plan, work.cut ? &converted : nullptr);
    // After this, a cut work whose every part converted has its score.
    if (work.cut && work.allConverted)
        work.score = assembleScore(converted);
    return work;
}

Status PartPipeline::read(const std::string& file, Cutting cutting, std::deque<std::string>& texts,
                          const std::string*& text) {
    if (cutting == Cutting::none && file != standardStreamName)
        return {};
    texts.emplace_back();
    if (readWholeFile(file, texts.back()))
        text = &texts.back();
    // A file that cannot be read is left to the library, whose log then says so, unless every file
    // must give parts.
    else if (cutting == Cutting::always)
        return Problem{sourceName(file), 0, 0, "cannot read it: " + lastErrorText()};
    return {};
}

bool PartPipeline::convertEach(const std::vector<Part>& parts, PartPlan& plan,
                               std::vector<ConvertedPart>* converted) {
    bool every = true;
    for (const Part& part : parts) {
        PartResult result = convert(part, plan);
        const bool goOn = plan.partDone(part, result);
        every = every && result.ok();
        if (result.ok() && converted != nullptr)
            converted->push_back({part.text, part.trailer, std::move(result.guido)});
        if (!goOn)
            return every && &part == &parts.back();
    }
    return every;
}

PartResult PartPipeline::convert(const Part& part, PartPlan& plan) {
    try {
        if (!scratch_)
            scratch_ = std::make_unique<Scratch>();
        const Status made = scratch_->status();
        if (!made.ok()) {
            PartResult result;
            result.problem = made.about(part.source).problem();
            return result;
        }
        return convertPart(part, plan.setUp(part), converterOptions_, *scratch_);
    } catch (const std::bad_alloc&) {
        PartResult result;
        result.problem = Problem{part.source, 0, 0, outOfMemory};
        return result;
    }
}

} // namespace vostrel::cli
