#pragma once

#include "Record.h"

#include <string>

namespace vostrel {

constexpr int noKey = -100;

// A "$" line: blank-separated words of the form letter, colon, value, from column 4 on. Absent
// values keep their markers: -100 for the key, -1 for the others, 1 for the number of staves.
class AttributesRecord : public Record {
public:
    AttributesRecord() : Record(RecordKind::attributes) {}

    int key() const { return key_; }
    int divisions() const { return divisions_; }
    int meterDenominator() const { return meterDenominator_; }
    int meterNumerator() const { return meterNumerator_; }
    int clef1() const { return clef1_; }
    int clef2() const { return clef2_; }
    const std::string& directive1() const { return directive1_; }
    const std::string& directive2() const { return directive2_; }
    int xValue() const { return xValue_; }
    int staves() const { return staves_; }
    int instruments() const { return instruments_; }

    int parse(const char* line) override;
    int writeGuido(GmnWriter& writer, WriteContext& context) const override;

private:
    // Reads one word that starts at text; false when it is malformed.
    bool readWord(const char* text);
    bool readClef(const char* text);
    bool readDirective(const char* text);
    // True once a directive word has taken the rest of the line.
    bool insideDirective() const { return !directive1_.empty() || !directive2_.empty(); }
    // MuseData writes alla breve as T:0/0.
    bool isAllaBreve() const { return meterNumerator_ == 0 && meterDenominator_ == 0; }

    int key_ = noKey;
    int divisions_ = -1;
    int meterDenominator_ = -1;
    int meterNumerator_ = -1;
    int clef1_ = -1;
    int clef2_ = -1;
    std::string directive1_;
    std::string directive2_;
    int xValue_ = -1;
    int staves_ = 1;
    int instruments_ = -1;
};

} // namespace vostrel
