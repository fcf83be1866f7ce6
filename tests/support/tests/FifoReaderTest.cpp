#include "testsupport/FifoReader.h"

#include "testsupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace testsupport {
namespace {

class FifoReading : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); }

    TemporaryFolder folder;
    const std::string fifo = folder.file("fifo");
};

TEST_F(FifoReading, ReadsWhatIsWrittenUntilTheWriterCloses) {
    FifoReader reader(fifo);
    {
        std::ofstream writer(fifo, std::ios::binary);
        writer << "first\r\n";
        writer << "second";
    }
    EXPECT_EQ(reader.text(), "first\r\nsecond");
}

TEST_F(FifoReading, WaitsForAWriterThatComesLater) {
    FifoReader reader(fifo);
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::ofstream(fifo, std::ios::binary) << "late";
    });
    const std::string text = reader.text();
    late.join();
    EXPECT_EQ(text, "late");
}

TEST_F(FifoReading, ReadsMoreThanThePipeHolds) {
    FifoReader reader(fifo);
    std::string written;
    for (int i = 0; written.size() < 300000; ++i)
        written += std::to_string(i) + "\n";
    std::ofstream(fifo, std::ios::binary) << written;
    EXPECT_EQ(reader.text(), written);
}

TEST_F(FifoReading, FailsNamingTheFifoWhenNoWriterComesBeforeTheDeadline) {
    FifoReader reader(fifo, std::chrono::milliseconds(100));
    try {
        reader.text();
        ADD_FAILURE() << "no failure without a writer";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(fifo), std::string::npos) << error.what();
    }
}

TEST(FifoReader, ReportsAFileItCannotRead) {
    TemporaryFolder folder;
    FifoReader reader(folder.file("missing"));
    EXPECT_THROW(reader.text(), std::runtime_error);
}

} // namespace
} // namespace testsupport
