#pragma once

#include "Messages.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace vostrel {

class GmnWriter;
struct WriteContext;

enum class RecordKind : int { note = 0, back = 1, end = 2, measure = 3, attributes = 4, unknown = 5 };

// Base of every MuseData record. Records live on the heap and are shared by intrusive reference
// counting: creation hands out one reference, addRef adds one, release drops one and destroys the
// record at zero. Each list that holds a record holds one reference.
class Record {
public:
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    int lineNumber() const { return lineNumber_; }
    void setLineNumber(int lineNumber) { lineNumber_ = lineNumber; }
    // Start time in divisions; -1 until the time pass has run. 64 bits, so that no file is long
    // enough to make the running time overflow.
    std::int64_t time() const { return time_; }
    void setTime(std::int64_t time) { time_ = time; }
    // Track digit 0-9 of column 15, -1 for the unmarked track.
    int track() const { return track_; }
    // Level digit of column 14, -1 when blank.
    int level() const { return level_; }
    RecordKind kind() const { return static_cast<RecordKind>(kind_); }
    int refCount() const { return refCount_; }

    void addRef() { ++refCount_; }
    // Drops one reference; destroys the record when none is left.
    void release();

    // Number of records alive in the process, for leak accounting.
    static int liveCount();

    // Writes the record's GUIDO text through the writer, reading and updating the musical context;
    // 0 to go on, nonzero to abort the document. The base writes nothing.
    virtual int writeGuido(GmnWriter& writer, WriteContext& context) const;
    // Takes an "a" line that follows the record; keeps nothing of it.
    virtual void appendLine(const char* line);
    // Writes a one-line description without a line end, for debugging.
    virtual void describe(std::FILE* out) const;
    // Reads the record's columns from the 80-column line; 0 to go on, -1 to stop reading.
    virtual int parse(const char* line);

protected:
    explicit Record(RecordKind kind);
    virtual ~Record();

    // Reads the footnote, level and track columns 13-15 shared by note, back and measure lines.
    // Returns -1 when a message of severity ERROR was reported, else 0. The records that call it go
    // on parsing whatever it returns, on purpose: a bad track character is reported as an error, the
    // record keeps track -1, and reading continues.
    int parseCommonColumns(const char* line);
    // Reports a message at the record's line; true when its severity says stop.
    bool reportStops(MessageId id, int column = 0) const;

private:
    // Widest members first, so that no padding lies between them; a derived record's members start
    // right after kind_.
    std::int64_t time_ = -1;
    int lineNumber_ = -1;
    int refCount_ = 1;
    // Track, level and kind are digits or small codes; one byte each keeps every record smaller.
    std::int8_t track_ = -1;
    std::int8_t level_ = -1;
    std::int8_t kind_;
};

// Gives up one reference when it goes out of scope; for records not yet handed to a list.
struct RecordReleaser {
    void operator()(Record* record) const { record->release(); }
};
using RecordPtr = std::unique_ptr<Record, RecordReleaser>;

} // namespace vostrel
