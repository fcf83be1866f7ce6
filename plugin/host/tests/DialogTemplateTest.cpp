/*
 * Compares the host's hand-kept dialog template with the resources compiled from the plug-in's
 * script, and checks the version numbers there. The fixture loads the compiled file and indexes it
 * by type and id; a test then hands the offset of one resource to readDialog or readVersionBlock,
 * which decode it through ResourceReader. The reader has a single position that each call moves
 * on, so fields must be read in file order, even those that are thrown away. The last test needs
 * no compiled file and looks only at the host's lookup functions.
 */
#include "DialogTemplate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::host {
namespace {

// Window and control styles that the compiled dialog carries.
constexpr std::uint32_t wsPopup = 0x80000000;
constexpr std::uint32_t wsChild = 0x40000000;
constexpr std::uint32_t wsVisible = 0x10000000;
// Contains the bit of wsBorder, so a window with a caption also tests as bordered.
constexpr std::uint32_t wsCaption = 0x00C00000;
constexpr std::uint32_t wsBorder = 0x00800000;
constexpr std::uint32_t wsSysMenu = 0x00080000;
constexpr std::uint32_t wsTabStop = 0x00010000;
constexpr std::uint32_t dsModalFrame = 0x80;
constexpr std::uint32_t dsSetFont = 0x40;
// Has the same value as dsModalFrame: the low half of a style is read differently for dialogs and
// for each control class.
constexpr std::uint32_t esAutoHScroll = 0x80;
constexpr std::uint32_t esNumber = 0x2000;
// The low four bits of a button's style hold a number, not separate flags, so they are masked and
// compared as a whole.
constexpr std::uint32_t buttonKind = 0x0F;
constexpr std::uint32_t defaultPushButton = 1;
constexpr std::uint32_t autoCheckBox = 3;
constexpr std::uint16_t buttonClass = 0x80;
constexpr std::uint16_t editClass = 0x81;
constexpr std::uint16_t staticClass = 0x82;
constexpr std::uint16_t dialogType = 5;
constexpr std::uint16_t versionType = 16;

// Reads the little-endian words and UTF-16 texts of a compiled resource from the front.
class ResourceReader {
public:
    // Keeps a pointer and not a copy, so the bytes must outlive the reader. A pointer also lets a
    // reader be assigned anew, which is how the functions below jump to another offset.
    ResourceReader(const std::string& bytes, std::size_t at) : bytes_(&bytes), at_(at) {}

    // A single byte left over counts as the end, since everything is read in words.
    bool atEnd() const { return at_ + 2 > bytes_->size(); }
    std::size_t at() const { return at_; }
    std::uint16_t word() {
        if (atEnd()) {
            throw std::out_of_range("past the end of the compiled resource");
        }
        // Without the cast a byte of 0x80 or more could turn negative and spoil the upper bits.
        // The bytes 34 12 give 0x1234.
        const auto low = static_cast<unsigned char>((*bytes_)[at_]);
        const auto high = static_cast<unsigned char>((*bytes_)[at_ + 1]);
        at_ += 2;
        return static_cast<std::uint16_t>(low | high << 8);
    }
    std::uint32_t doubleWord() {
        // Read in a statement of its own, because the operands of | may be evaluated in either
        // order.
        const std::uint32_t low = word();
        return low | std::uint32_t{word()} << 16;
    }
    // A NUL-terminated UTF-16 text of ASCII characters.
    std::string text() {
        std::string result;
        for (std::uint16_t character = word(); character != 0; character = word()) {
            result += static_cast<char>(character);
        }
        return result;
    }
    // A name or ordinal: 0xFFFF and a number, or a text; the ordinal, or -1 for a text.
    int ordinal() {
        if (word() == 0xFFFF) {
            return word();
        }
        // The word was already the first character of a text, so it is read again. An empty name
        // is a single zero word and is consumed here too.
        at_ -= 2;
        text();
        return -1;
    }
    // Counts from the start of the file: 74 moves to 76, and 76 stays.
    void alignTo(std::size_t boundary) { at_ = (at_ + boundary - 1) / boundary * boundary; }
    // Does not check the end; the next word() throws if the position went too far.
    void skip(std::size_t count) { at_ += count; }

private:
    const std::string* bytes_;
    std::size_t at_;
};

// The resources of a compiled resource file (.res): (type, id) -> offset of the data.
std::map<std::pair<int, int>, std::size_t> resourcesOf(const std::string& bytes) {
    std::map<std::pair<int, int>, std::size_t> found;
    ResourceReader reader(bytes, 0);
    while (!reader.atEnd()) {
        const std::size_t start = reader.at();
        // The data size leaves out the header, while the header size includes these two size
        // fields. The data therefore begins at start plus headerSize.
        const std::uint32_t dataSize = reader.doubleWord();
        const std::uint32_t headerSize = reader.doubleWord();
        const int type = reader.ordinal();
        const int id = reader.ordinal();
        // Resources named by a text have -1 in the key and overwrite each other; the tests look up
        // numbers only.
        found[{type, id}] = start + headerSize;
        reader = ResourceReader(bytes, start + headerSize + dataSize);
        // The padding after the data is not part of its size.
        reader.alignTo(4);
    }
    return found;
}

// Edit and static controls are known by class alone; anything else is taken as a button and told
// apart by its style.
ControlKind kindOf(std::uint16_t windowClass, std::uint32_t style) {
    if (windowClass == editClass) {
        return ControlKind::edit;
    }
    if (windowClass == staticClass) {
        return ControlKind::label;
    }
    switch (style & buttonKind) {
    case defaultPushButton:
        return ControlKind::defaultButton;
    case autoCheckBox:
        return ControlKind::checkBox;
    default:
        return ControlKind::button;
    }
}

struct CompiledControl {
    DialogControl control;
    std::uint32_t style;
};

// A dialog template as Windows reads it from the plug-in file, with the style of each control.
struct CompiledDialog {
    std::uint32_t style = 0;
    DialogTemplate dialog = {};
    std::string font;
    int pointSize = 0;
    std::vector<CompiledControl> controls;
};

// Expects the older template layout, with the style first and 16-bit fields after it, at offset
// at.
CompiledDialog readDialog(const std::string& bytes, std::size_t at, int resourceId) {
    ResourceReader reader(bytes, at);
    CompiledDialog compiled;
    compiled.style = reader.doubleWord();
    reader.doubleWord(); // extended style
    const int count = reader.word();
    reader.skip(4); // x, y
    compiled.dialog.resourceId = resourceId;
    compiled.dialog.width = reader.word();
    compiled.dialog.height = reader.word();
    reader.ordinal(); // menu
    reader.ordinal(); // window class
    compiled.dialog.caption = reader.text();
    // The font fields exist only with this style bit. Reading them without it would eat into the
    // first control.
    if ((compiled.style & dsSetFont) != 0) {
        compiled.pointSize = reader.word();
        compiled.font = reader.text();
    }
    for (int index = 0; index < count; ++index) {
        // Each control starts on a 4-byte boundary, and the texts before it can end between two.
        reader.alignTo(4);
        const std::uint32_t style = reader.doubleWord();
        reader.doubleWord(); // extended style
        DialogControl control = {};
        control.x = static_cast<std::int16_t>(reader.word());
        control.y = static_cast<std::int16_t>(reader.word());
        control.width = static_cast<std::int16_t>(reader.word());
        control.height = static_cast<std::int16_t>(reader.word());
        // The signed cast turns a stored 0xFFFF into -1, the id that labels have in the host's
        // template.
        control.id = static_cast<std::int16_t>(reader.word());
        const int windowClass = reader.ordinal();
        control.kind = kindOf(static_cast<std::uint16_t>(windowClass), style);
        control.text = reader.text();
        reader.skip(reader.word()); // creation data
        // The class is tested as well, because the same bit has another meaning in a button's
        // style.
        control.digitsOnly = windowClass == editClass && (style & esNumber) != 0;
        compiled.controls.push_back({control, style});
    }
    return compiled;
}

// The string values of a compiled version resource, by key, and its fixed file and product versions.
struct CompiledVersion {
    // The upper half comes first, with two 16-bit numbers in each half.
    std::uint32_t fileVersion[2] = {};
    std::uint32_t productVersion[2] = {};
    std::map<std::string, std::string> strings;
};

// Walks one block of a version resource (and the blocks inside it) into version.
void readVersionBlock(const std::string& bytes, std::size_t at, CompiledVersion& version) {
    ResourceReader reader(bytes, at);
    // The length covers the block's header, value and children, but not the padding behind it.
    const std::size_t end = at + reader.word();
    const std::uint16_t valueLength = reader.word();
    const std::uint16_t isText = reader.word();
    const std::string key = reader.text();
    reader.alignTo(4);
    // The root block has a binary value. The 8 bytes skipped and the four numbers make 24, so
    // valueLength - 24 more bytes lead to its end.
    if (key == "VS_VERSION_INFO") {
        reader.skip(8); // signature, structure version
        version.fileVersion[0] = reader.doubleWord();
        version.fileVersion[1] = reader.doubleWord();
        version.productVersion[0] = reader.doubleWord();
        version.productVersion[1] = reader.doubleWord();
        reader = ResourceReader(bytes, reader.at() + valueLength - 24);
    } else if (isText == 1 && valueLength > 0) {
        version.strings[key] = reader.text();
        return;
    } else {
        reader.skip(valueLength);
    }
    for (reader.alignTo(4); reader.at() < end; reader.alignTo(4)) {
        const std::size_t child = reader.at();
        readVersionBlock(bytes, child, version);
        // Moves on by the child's own length, since the recursive call works on a reader of its
        // own and leaves this one in place.
        reader = ResourceReader(bytes, child + ResourceReader(bytes, child).word());
    }
}

std::string compiledResources() {
    // A file that cannot be opened gives an empty string, which SetUp reports.
    std::ifstream file(KELVANE_COMPILED_RESOURCES, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Holds every field in which the two templates must agree, so comparing the texts compares the
// controls.
std::string describe(const DialogControl& control) {
    std::ostringstream text;
    text << static_cast<int>(control.kind) << " " << control.id << " \"" << control.text << "\" " << control.x
         << "," << control.y << "," << control.width << "," << control.height
         << (control.digitsOnly ? " digits" : "");
    return text.str();
}

class CompiledResources : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing resource compiler skips the tests, but a named file that cannot be read fails
        // them.
        if (std::string(KELVANE_COMPILED_RESOURCES).empty()) {
            GTEST_SKIP()
                << "no resource compiler (mingw-w64 windres) to compile the plug-in's resource script";
        }
        bytes = compiledResources();
        ASSERT_FALSE(bytes.empty()) << "cannot read " << KELVANE_COMPILED_RESOURCES;
        resources = resourcesOf(bytes);
    }

    std::string bytes;
    std::map<std::pair<int, int>, std::size_t> resources;
};

// The host's copy of dialog 101 must be the dialog that Windows finds in the plug-in file.
TEST_F(CompiledResources, OptionsDialogIsTheHostsDialogTemplate) {
    // Stops here if the dialog is missing, as at() would otherwise throw.
    ASSERT_EQ(resources.count({dialogType, optionsDialog::resourceId}), 1u) << "no dialog 101";
    const CompiledDialog compiled =
        readDialog(bytes, resources.at({dialogType, optionsDialog::resourceId}), optionsDialog::resourceId);
    const DialogTemplate& dialog = *findDialogTemplate(optionsDialog::resourceId);
    EXPECT_EQ(compiled.style, wsPopup | wsCaption | wsSysMenu | dsModalFrame | dsSetFont);
    EXPECT_EQ(compiled.dialog.caption, dialog.caption);
    EXPECT_EQ(compiled.dialog.width, dialog.width);
    EXPECT_EQ(compiled.dialog.height, dialog.height);
    EXPECT_EQ(compiled.font, "MS Sans Serif");
    EXPECT_EQ(compiled.pointSize, 8);

    std::vector<std::string> windows;
    for (const CompiledControl& compiledControl : compiled.controls) {
        const DialogControl& control = compiledControl.control;
        windows.push_back(describe(control));
        const std::uint32_t style = compiledControl.style;
        // Only the masked bits are checked, so a control may carry further styles; the dialog's
        // own style above must match exactly.
        EXPECT_EQ(style & (wsChild | wsVisible), wsChild | wsVisible) << describe(control);
        EXPECT_EQ((style & wsTabStop) != 0, control.kind != ControlKind::label) << describe(control);
        if (control.kind == ControlKind::edit) {
            EXPECT_EQ(style & (wsBorder | esAutoHScroll), wsBorder | esAutoHScroll) << describe(control);
        }
    }
    std::vector<std::string> host;
    for (const DialogControl& control : dialog.controls) {
        host.push_back(describe(control));
    }
    // Compares the order of the controls too, not just their presence.
    EXPECT_EQ(windows, host);
}

TEST_F(CompiledResources, VersionResourceNamesFileAndProductVersions) {
    ASSERT_EQ(resources.count({versionType, 1}), 1u) << "no version resource";
    CompiledVersion version;
    readVersionBlock(bytes, resources.at({versionType, 1}), version);
    // Each number holds two parts, the first in its upper half: 0x00000009 is 0.9, and 0x00010000
    // with 0x00080000 is 1.0.8.0.
    EXPECT_EQ(version.fileVersion[0], 0x00000009u);
    EXPECT_EQ(version.fileVersion[1], 0u);
    EXPECT_EQ(version.productVersion[0], 0x00010000u);
    EXPECT_EQ(version.productVersion[1], 0x00080000u);
    EXPECT_EQ(version.strings["FileVersion"], "0.9");
    EXPECT_EQ(version.strings["ProductVersion"], "1.0.8");
    EXPECT_EQ(version.strings["OriginalFilename"], "kelvane.fxt");
}

// Asks for the ids on both sides of 101 as well, so a lookup that ignores the id or takes the
// nearest one fails.
TEST(DialogTemplate, OnlyTheOptionsDialogExists) {
    EXPECT_NE(findDialogTemplate(101), nullptr);
    EXPECT_EQ(findDialogTemplate(100), nullptr);
    EXPECT_EQ(findDialogTemplate(102), nullptr);
    const DialogTemplate& dialog = *findDialogTemplate(101);
    EXPECT_EQ(findControl(dialog, 1009)->text, "");
    EXPECT_TRUE(findControl(dialog, 1009)->digitsOnly);
    EXPECT_EQ(findControl(dialog, -1), nullptr) << "labels have no id to find them by";
    EXPECT_EQ(findControl(dialog, 1004), nullptr);
}

} // namespace
} // namespace kelvane::host
