#pragma once

#include "Record.h"

namespace vostrel {

// An "/END" or "/FINE" line; stays in every list and writes nothing.
class EndRecord : public Record {
public:
    EndRecord() : Record(RecordKind::end) {}

    bool fine() const { return fine_; }

    int parse(const char* line) override;
    void describe(std::FILE* out) const override;

private:
    bool fine_ = false;
};

} // namespace vostrel
