#pragma once

#include "Part.h"
#include "PartConversion.h"
#include "Problem.h"
#include "ScoreAssembly.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vostrel::cli {

// A mode's side of the part pipeline: where each part goes, and what becomes of its result.
class PartPlan {
public:
    virtual ~PartPlan() = default;
    // How the part is to be converted; a setup with a refusal fails it unconverted.
    virtual PartSetup setUp(const Part& part) = 0;
    // The part's result, right after its conversion; false stops the work there.
    virtual bool partDone(const Part& part, const PartResult& result) = 0;
};

// What became of one work.
struct WorkResult {
    // Reading a file to cut it failed (nothing was converted then).
    Status status;
    std::size_t partCount = 0;
    // The files were cut into parts, which make a score.
    bool cut = false;
    // Every part converted: none failed, and the plan stopped none.
    bool allConverted = false;
    // The parts joined into one score, when the files were cut and every part converted.
    std::string score;
};

// The one pipeline of every mode. A work is one or more MuseData files: each is read and cut into
// its parts (as the cutting says), every part is converted safely by one library call into the
// place the plan gives it, and the converted parts of a work that was cut are joined into its
// score. The modes differ only in their plan and in what they do with the result.
class PartPipeline {
public:
    // Every library call gets the converter options.
    explicit PartPipeline(std::vector<std::string> converterOptions);

    WorkResult run(const std::vector<std::string>& files, Cutting cutting, PartPlan& plan);

private:
    // The steps of run; current names the file of the step under way.
    WorkResult runSteps(const std::vector<std::string>& files, Cutting cutting, PartPlan& plan,
                        const std::string*& current);
    // Reads the file whose parts the cutting needs into a new text; text then points to it, and stays
    // null when the library is to read the file itself.
    static Status read(const std::string& file, Cutting cutting, std::deque<std::string>& texts,
                       const std::string*& text);
    // Converts the parts in order until the plan stops; true when every part converted. The GUIDO
    // texts of the converted parts go into converted unless it is null.
    bool convertEach(const std::vector<Part>& parts, PartPlan& plan, std::vector<ConvertedPart>* converted);
    PartResult convert(const Part& part, PartPlan& plan);

    std::vector<std::string> converterOptions_;
    // Made with the first part that is converted, used by all.
    std::unique_ptr<Scratch> scratch_;
};

} // namespace vostrel::cli
