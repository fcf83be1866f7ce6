#include "MidiFileReader.h"

#include <cstdio>
#include <cstring>

namespace plim {

namespace {

std::string hexByte(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFFu);
    return text;
}

// Reads bytes between a start and an end offset of the file and never past the end; every read that
// would cross it fails with a message instead.
class ByteCursor {
public:
    ByteCursor(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes), position_(begin), end_(end) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return end_ - position_; }
    bool atEnd() const { return position_ >= end_; }
    const std::string& error() const { return error_; }

    // Returns false so that a failing read can record its message and leave in one statement.
    bool fail(const std::string& message) {
        error_ = message;
        return false;
    }

    bool byte(std::uint8_t& value, const char* what) {
        if (atEnd())
            return fail(std::string("the data ends inside ") + what);
        value = bytes_[position_++];
        return true;
    }

    bool bigEndian(std::uint32_t& value, int width, const char* what) {
        // Checked for the full width first, so a failed read consumes nothing and the position
        // still points at the start of the number.
        if (remaining() < static_cast<std::size_t>(width))
            return fail(std::string("the data ends inside ") + what);
        value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | bytes_[position_++];
        return true;
    }

    // A variable-length quantity of at most four bytes, as the file format allows.
    bool variableLength(std::uint32_t& value, const char* what) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!byte(b, what))
                return false;
            // Seven bits per byte, high ones first, with the top bit set on every byte but the
            // last: 0x81 0x48 gives (1 << 7) | 0x48 = 200. Four bytes make 28 bits, which fit the
            // 32-bit value.
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0)
                return true;
        }
        return fail(std::string("variable-length number longer than four bytes in ") + what);
    }

    bool bytesInto(std::vector<std::uint8_t>& out, std::uint32_t count, const char* what) {
        // Compared before anything is copied, so a huge declared length neither allocates memory
        // nor moves the position.
        if (count > remaining())
            return fail(std::string(what) + " of " + std::to_string(count) +
                        " bytes runs past the end of its chunk (" + std::to_string(remaining()) +
                        " bytes left)");
        out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
        position_ += count;
        return true;
    }

    // Moves on only when the four characters match, and records no error otherwise: the caller
    // decides whether a mismatch is a failure or just another kind of chunk.
    bool tag(const char* expected) {
        if (remaining() < 4 || std::memcmp(&bytes_[position_], expected, 4) != 0)
            return false;
        position_ += 4;
        return true;
    }

    // Does no check of its own: `count` must not exceed remaining(), or that unsigned difference
    // would wrap around. The callers compare lengths with remaining() first.
    void skip(std::size_t count) { position_ += count; }

private:
    // Held by reference, so the vector must outlive the cursor.
    const std::vector<std::uint8_t>& bytes_;
    std::size_t position_;
    std::size_t end_;
    std::string error_;
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
// messages two. The mask drops the channel number.
int dataByteCount(std::uint8_t status) {
    const int command = status & 0xF0;
    return command == 0xC0 || command == 0xD0 ? 1 : 2;
}

// Meta events whose meaning the converter uses must have the size the file format gives them.
bool checkMetaLength(ByteCursor& cursor, const MidiEvent& event) {
    std::size_t expected = 0;
    const char* name = nullptr;
    switch (event.metaType) {
    case meta::tempo:
        expected = 3;
        name = "tempo";
        break;
    case meta::timeSignature:
        expected = 4;
        name = "time signature";
        break;
    case meta::keySignature:
        expected = 2;
        name = "key signature";
        break;
    default:
        return true;
    }
    if (event.payload.size() != expected)
        return cursor.fail(std::string(name) + " event with " + std::to_string(event.payload.size()) +
                           " data bytes instead of " + std::to_string(expected));
    // Zero would make quarterBpm divide by zero.
    if (event.metaType == meta::tempo && event.payload[0] == 0 && event.payload[1] == 0 &&
        event.payload[2] == 0)
        return cursor.fail("tempo event of zero microseconds per quarter note");
    // The second byte is the exponent of the denominator, so 6 allows up to 64. A numerator of 0
    // would give measures without length.
    if (event.metaType == meta::timeSignature && (event.payload[0] == 0 || event.payload[1] > 6))
        return cursor.fail("time signature " + std::to_string(event.payload[0]) + "/2^" +
                           std::to_string(event.payload[1]) + " cannot be notated");
    if (event.metaType == meta::keySignature) {
        // The count is a signed byte, negative for flats: 0xFD is -3, three flats.
        const int fifths = static_cast<std::int8_t>(event.payload[0]);
        if (fifths < -7 || fifths > 7 || event.payload[1] > 1)
            return cursor.fail("key signature with " + std::to_string(fifths) + " sharps and mode " +
                               std::to_string(event.payload[1]));
    }
    return true;
}

class TrackParser {
public:
    explicit TrackParser(ByteCursor& cursor) : cursor_(cursor) {}

    bool parse(MidiTrack& track) {
        while (!cursor_.atEnd()) {
            std::uint32_t delta = 0;
            if (!cursor_.variableLength(delta, "an event's delta time"))
                return false;
            tick_ += delta;
            MidiEvent event;
            event.tick = tick_;
            if (!readEvent(event))
                return false;
            const bool end = event.kind == MidiEventKind::meta && event.metaType == meta::endOfTrack;
            track.events.push_back(std::move(event));
            if (end)
                break;
        }
        // Bytes after the end-of-track event are ignored; a track without one ends with its chunk.
        track.endTick = tick_;
        return true;
    }

private:
    bool readEvent(MidiEvent& event) {
        std::uint8_t first = 0;
        if (!cursor_.byte(first, "an event"))
            return false;
        // A byte below 0x80 is data, which means the status byte was left out and the last channel
        // status applies again. After 0x90 0x3C 0x40, an event that begins with 0x3C is another
        // 0x90 message, and the byte just read is its first data byte.
        if (first < 0x80) {
            // 0 can stand for "no running status" because real status bytes are 0x80 or more.
            if (runningStatus_ == 0)
                return cursor_.fail("data byte " + hexByte(first) + " where a status byte is needed");
            return readChannelMessage(event, runningStatus_, first, true);
        }
        if (first < 0xF0) {
            runningStatus_ = first;
            return readChannelMessage(event, first, 0, false);
        }
        // System exclusive and meta events end any running status.
        runningStatus_ = 0;
        if (first == 0xF0 || first == 0xF7)
            return readSysEx(event, first);
        if (first == 0xFF)
            return readMeta(event);
        return cursor_.fail("status byte " + hexByte(first) + " is not allowed in a MIDI file");
    }

    bool readChannelMessage(MidiEvent& event, std::uint8_t status, std::uint8_t firstData, bool haveFirst) {
        event.kind = MidiEventKind::channel;
        event.status = status;
        std::uint8_t data[2] = {firstData, 0};
        const int count = dataByteCount(status);
        for (int i = haveFirst ? 1 : 0; i < count; ++i) {
            if (!cursor_.byte(data[i], "a channel message"))
                return false;
            if (data[i] >= 0x80)
                return cursor_.fail("status byte " + hexByte(data[i]) + " inside a channel message");
        }
        event.data1 = data[0];
        event.data2 = data[1];
        return true;
    }

    bool readSysEx(MidiEvent& event, std::uint8_t status) {
        event.kind = MidiEventKind::sysEx;
        event.status = status;
        std::uint32_t length = 0;
        return cursor_.variableLength(length, "a system exclusive event's length") &&
               cursor_.bytesInto(event.payload, length, "system exclusive event");
    }

    bool readMeta(MidiEvent& event) {
        event.kind = MidiEventKind::meta;
        event.status = 0xFF;
        std::uint32_t length = 0;
        return cursor_.byte(event.metaType, "a meta event") &&
               cursor_.variableLength(length, "a meta event's length") &&
               cursor_.bytesInto(event.payload, length, "meta event") && checkMetaLength(cursor_, event);
    }

    ByteCursor& cursor_;
    std::int64_t tick_ = 0;
    std::uint8_t runningStatus_ = 0;
};

// Reads the file's header and chunks. It keeps references to the bytes and the error, so both must
// outlive it; the error is written only on failure.
class FileParser {
public:
    FileParser(const std::vector<std::uint8_t>& bytes, MidiReadError& error)
        : bytes_(bytes), cursor_(bytes, 0, bytes.size()), error_(error) {}

    std::optional<MidiFile> parse() {
        MidiFile file;
        std::uint32_t trackCount = 0;
        if (!readHeader(file, trackCount))
            return std::nullopt;
        // Counts the tracks read, not the chunks: a chunk of another type does not bring the loop
        // closer to its end, and whatever follows the last declared track is not looked at.
        while (file.tracks.size() < trackCount) {
            if (cursor_.atEnd()) {
                failAt(cursor_.position(), "the file ends after " + std::to_string(file.tracks.size()) +
                                               " of " + std::to_string(trackCount) + " tracks");
                return std::nullopt;
            }
            if (!readChunk(file))
                return std::nullopt;
        }
        return file;
    }

private:
    bool failAt(std::size_t offset, const std::string& message) {
        error_.message = message;
        error_.offset = offset;
        return false;
    }

    bool readHeader(MidiFile& file, std::uint32_t& trackCount) {
        if (bytes_.empty())
            return failAt(0, "the file is empty");
        if (!cursor_.tag("MThd"))
            return failAt(0, "not a Standard MIDI File (no MThd header)");
        std::uint32_t length = 0;
        std::uint32_t format = 0;
        std::uint32_t division = 0;
        if (!cursor_.bigEndian(length, 4, "the header"))
            return failAt(cursor_.position(), cursor_.error());
        // Six bytes hold the three fields read below. A longer header is accepted, and its extra
        // bytes are skipped at the end. The fixed offsets in these errors are where the fields
        // lie: length at 4, format at 8, track count at 10, division at 12.
        if (length < 6 || length > cursor_.remaining())
            return failAt(4, "header length " + std::to_string(length) + " does not fit the file");
        // Taken before the fields are read, while the position is still at the start of the
        // header's data: 8 + 6 = 14 for the usual length.
        const std::size_t headerEnd = cursor_.position() + length;
        if (!cursor_.bigEndian(format, 2, "the header") || !cursor_.bigEndian(trackCount, 2, "the header") ||
            !cursor_.bigEndian(division, 2, "the header"))
            return failAt(cursor_.position(), cursor_.error());
        if (format == 2)
            return failAt(8, "format 2 (independent patterns) is not supported");
        if (format > 2)
            return failAt(8, "unknown file format " + std::to_string(format));
        if (format == 0 && trackCount != 1)
            return failAt(10, "a format 0 file must have one track, this one declares " +
                                  std::to_string(trackCount));
        if (trackCount == 0)
            return failAt(10, "the file declares no tracks");
        // The top bit marks a division in frames per second; without it the value is the number of
        // ticks per quarter note.
        if (division & 0x8000u)
            return failAt(
                12, "SMPTE time division (frames per second) is not supported, only ticks per quarter note");
        if (division == 0)
            return failAt(12, "time division of 0 ticks per quarter note");
        file.format = static_cast<int>(format);
        file.ticksPerQuarter = static_cast<int>(division);
        cursor_.skip(headerEnd - cursor_.position());
        return true;
    }

    bool readChunk(MidiFile& file) {
        const std::size_t chunkStart = cursor_.position();
        if (cursor_.remaining() < 8)
            return failAt(chunkStart, "the file ends inside a chunk header");
        const bool isTrack = cursor_.tag("MTrk");
        if (!isTrack)
            cursor_.skip(4);
        std::uint32_t length = 0;
        // The result needs no check: at least eight bytes were left, and the chunk type took four
        // of them.
        cursor_.bigEndian(length, 4, "a chunk header");
        if (length > cursor_.remaining())
            return failAt(chunkStart + 4, "chunk length " + std::to_string(length) +
                                              " runs past the end of the file (" +
                                              std::to_string(cursor_.remaining()) + " bytes left)");
        const std::size_t chunkEnd = cursor_.position() + length;
        if (isTrack) {
            // Ends at the chunk's end, so an event with a wrong length fails there instead of
            // reading into the next chunk. This cursor moves on its own; `cursor_` stays at the
            // start of the chunk's data until the skip below.
            ByteCursor trackCursor(bytes_, cursor_.position(), chunkEnd);
            TrackParser parser(trackCursor);
            MidiTrack track;
            // The track's cursor runs over the whole file's bytes, so its position is already an
            // offset into the file.
            if (!parser.parse(track))
                return failAt(trackCursor.position(),
                              "track " + std::to_string(file.tracks.size() + 1) + ": " + trackCursor.error());
            file.tracks.push_back(std::move(track));
        }
        // Chunks of other types are skipped, as the file format asks readers to do.
        cursor_.skip(chunkEnd - cursor_.position());
        return true;
    }

    const std::vector<std::uint8_t>& bytes_;
    ByteCursor cursor_;
    MidiReadError& error_;
};

} // namespace

std::optional<MidiFile> readMidiFile(const std::vector<std::uint8_t>& bytes, MidiReadError& error) {
    return FileParser(bytes, error).parse();
}

} // namespace plim
