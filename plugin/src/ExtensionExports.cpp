// The six functions that the Finale host calls, and the export command behind the menu entry.

#include "ExportDriver.h"
#include "ExportOptions.h"
#include "OptionsDialog.h"
#include "ProposedFileName.h"
#include "kelvane/FinaleHostApi.h"
#include "resource.h"

#include <cstring>

namespace kelvane {

namespace {

constexpr char menuText[] = "Export to GUIDO...";
constexpr char commandText[] = "Export to GUIDO";
constexpr char saveDialogTitle[] = "Export to GUIDO Music Notation";
// One filter entry, "*.gmn" shown and matched; the literal's own NUL ends the list.
constexpr char gmnFilter[] = "*.gmn\0*.gmn\0";
constexpr char defaultExtension[] = "gmn";

constexpr DWORD saveDialogFlags =
    OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOREADONLYRETURN | OFN_LONGNAMES;

constexpr int outputPathCapacity = 256;

// Copies at most one field's worth of text and fills the rest of the field with zero bytes.
void putCommandText(unsigned char* record, int offset, const char* text) {
    char* field = reinterpret_cast<char*>(record + offset);
    std::memset(field, 0, FINALE_COMMAND_TEXT_SIZE);
    std::memcpy(field, text, strnlen(text, FINALE_COMMAND_TEXT_SIZE));
}

void fillCommandDescription(unsigned char* record) {
    putCommandText(record, FINALE_COMMAND_MENU_TEXT, menuText);
    putCommandText(record, FINALE_COMMAND_TEXT2, commandText);
    putCommandText(record, FINALE_COMMAND_TEXT3, commandText);
    std::memset(record + FINALE_COMMAND_FIELD1, 0, 2);
    std::memset(record + FINALE_COMMAND_FIELD2, 0, 2);
}

// Asks for the output path, offering the name proposed from the owner window's title; false when
// the user cancelled.
bool askOutputPath(HWND owner, char* path) {
    char title[windowTitleCapacity] = "";
    GetWindowTextA(owner, title, windowTitleCapacity);
    proposeFileName(title, path);

    OPENFILENAMEA parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.lStructSize = FINALE_OPENFILENAME_SIZE;
    parameters.hwndOwner = owner;
    parameters.lpstrFilter = gmnFilter;
    parameters.lpstrFile = path;
    parameters.nMaxFile = outputPathCapacity;
    parameters.lpstrTitle = saveDialogTitle;
    parameters.Flags = saveDialogFlags;
    parameters.lpstrDefExt = defaultExtension;
    return GetSaveFileNameA(&parameters) != 0;
}

void runExportCommand(HWND owner, const void* region) {
    // The lyric texts start from their defaults in every export; only the option bits are remembered.
    exportOptions.resetLyricTexts();
    HostRunDialog(IDD_EXPORT_OPTIONS, optionsDialogCallback, owner, 1, 0, FINALE_INTERFACE_VERSION);
    if ((exportOptions.word & optAccepted) == 0) {
        return;
    }
    char path[outputPathCapacity];
    if (!askOutputPath(owner, path)) {
        return;
    }
    exportDocument(owner, region, path);
}

} // namespace

} // namespace kelvane

extern "C" {

FINALE_SYMBOL std::int16_t FINALE_CALL FinaleExtensionEnumerate(void*, std::int16_t commandIndex,
                                                                void* commandDescription) {
    if (commandIndex != 0) {
        return 0;
    }
    kelvane::fillCommandDescription(static_cast<unsigned char*>(commandDescription));
    return 1;
}

FINALE_SYMBOL std::int16_t FINALE_CALL FinaleExtensionGetMenuStatus(void*) {
    return 1;
}

FINALE_SYMBOL std::int16_t FINALE_CALL FinaleExtensionInit(void*, std::int32_t* value) {
    *value = 0;
    return 1;
}

FINALE_SYMBOL std::int16_t FINALE_CALL FinaleExtensionInvoke(HWND owner, void*, const void* regionA,
                                                             const void* regionB) {
    kelvane::runExportCommand(owner, regionA != nullptr ? regionA : regionB);
    return 0;
}

FINALE_SYMBOL void FINALE_CALL FinaleExtensionTerminate(void*) {}

FINALE_SYMBOL std::uint32_t FINALE_CALL FinaleExtensionVersion(void*) {
    return FINALE_INTERFACE_VERSION;
}

} // extern "C"
