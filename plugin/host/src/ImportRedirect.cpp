/*
 * Rewrites the import address table of a module that is already loaded, so that its calls into two
 * system DLLs land in the host's functions. The walk goes from the module's headers to its import
 * descriptors, then through the functions of each DLL concerned, looking each one up by name. It
 * stops at the first import it cannot redirect; entries patched before that stay patched.
 */
#include "ImportRedirect.h"

#include "Win32StandIns.h"

#include <cstring>

namespace kelvane::host {

namespace {

struct StandIn {
    const char* name;
    void* function;
};

template <typename Function> void* asProc(Function function) {
    return reinterpret_cast<void*>(function);
}

const StandIn standIns[] = {
    {"MessageBoxA", asProc(&win32::MessageBoxA)},
    {"GetWindowTextA", asProc(&win32::GetWindowTextA)},
    {"GetDlgItemTextA", asProc(&win32::GetDlgItemTextA)},
    {"SetDlgItemTextA", asProc(&win32::SetDlgItemTextA)},
    {"CheckDlgButton", asProc(&win32::CheckDlgButton)},
    {"GetSaveFileNameA", asProc(&win32::GetSaveFileNameA)},
};

// The match is case-sensitive and looks at the function name alone, whichever of the two DLLs it
// comes from.
void* standInFor(const char* name) {
    for (const StandIn& standIn : standIns) {
        if (std::strcmp(standIn.name, name) == 0) {
            return standIn.function;
        }
    }
    return nullptr;
}

bool isRedirectedDll(const char* name) {
    return _stricmp(name, "user32.dll") == 0 || _stricmp(name, "comdlg32.dll") == 0;
}

// Writes one import address table entry, which the loader leaves read-only.
bool patch(void** entry, void* function) {
    DWORD protection = 0;
    if (!VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &protection)) {
        return false;
    }
    *entry = function;
    // VirtualProtect fails without a place for the old protection, so the variable is passed
    // again.
    VirtualProtect(entry, sizeof *entry, protection, &protection);
    return true;
}

// Redirects the imports of one import descriptor.
bool redirectDll(unsigned char* base, const IMAGE_IMPORT_DESCRIPTOR& dll, std::string& error) {
    const char* dllName = reinterpret_cast<const char*>(base + dll.Name);
    // Two parallel arrays: the loader has overwritten entries with addresses, while names still
    // leads to the function names. Both must advance together.
    const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + dll.OriginalFirstThunk);
    auto* entries = reinterpret_cast<void**>(base + dll.FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++entries) {
        // An import by ordinal carries no name to look up.
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
            error = std::string("imports a function of ") + dllName + " by ordinal";
            return false;
        }
        const char* name =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
        void* const standIn = standInFor(name);
        if (standIn == nullptr) {
            error =
                std::string("imports ") + name + " from " + dllName + ", which the host has no stand-in for";
            return false;
        }
        if (!patch(entries, standIn)) {
            error = std::string("cannot redirect its import of ") + name;
            return false;
        }
    }
    return true;
}

} // namespace

bool redirectWin32Imports(HMODULE module, std::string& error) {
    // A module handle is the address the module is mapped at, and the offsets in its headers count
    // from there.
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) {
        return true;
    }
    // A descriptor with a zero Name ends the array.
    for (const auto* dll = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         dll->Name != 0; ++dll) {
        if (isRedirectedDll(reinterpret_cast<const char*>(base + dll->Name)) &&
            !redirectDll(base, *dll, error)) {
            return false;
        }
    }
    return true;
}

} // namespace kelvane::host
