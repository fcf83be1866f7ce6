/*
 * Runs the reader against a real FIFO and against a path that does not exist.
 */
#include "testsupport/FifoReader.h"

#include "testsupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include <sys/stat.h>

namespace testsupport {
namespace {

TEST(FifoReader, ReadsWhatIsWrittenUntilTheWriterCloses) {
    TemporaryFolder folder;
    const std::string fifo = folder.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader must start first, because opening a FIFO for writing waits until the other end is
    // opened for reading.
    FifoReader reader(fifo);
    {
        // Leaving the block closes the writer, which gives the reader its end of file.
        std::ofstream writer(fifo, std::ios::binary);
        writer << "first\r\n";
        writer << "second";
    }
    EXPECT_EQ(reader.text(), "first\r\nsecond");
}

TEST(FifoReader, ReportsAFileItCannotRead) {
    TemporaryFolder folder;
    FifoReader reader(folder.file("missing"));
    EXPECT_THROW(reader.text(), std::runtime_error);
}

} // namespace
} // namespace testsupport
