// A stand-in for node.exe running gmn2svg.mjs, for the Windows report under wine, where no Windows
// node runs: it takes the command line the report gives the renderer (SCRIPT --thumbnail WIDTH --list
// LIST), keeps it and its working folder in ..\renderer-call.txt (UTF-8), and "draws" each file of the
// list by copying the pictures that the Linux renderer drew of a file of the same name from the folder
// RENDERER_STAND_IN_PICTURES, naming each on standard output as gmn2svg does; its messages are those of
// the Linux renderer's log there, of the same batch.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(), size);
    return result;
}

void put(DWORD stream, const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(stream), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void say(const std::string& line) {
    put(STD_OUTPUT_HANDLE, line + "\n");
}

bool copied(const std::wstring& from, const std::wstring& to) {
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t folder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, folder);
    std::ofstream call(L"..\\renderer-call.txt", std::ios::binary);
    call << utf8(GetCommandLineW()) << "\n" << utf8(folder) << "\n";
    const wchar_t* pictures = _wgetenv(L"RENDERER_STAND_IN_PICTURES");
    if (argc != 6 || !pictures)
        return 2;
    std::ifstream log((std::wstring(pictures) + L"\\gmn2svg.log").c_str(), std::ios::binary);
    put(STD_ERROR_HANDLE, std::string(std::istreambuf_iterator<char>(log), {}));
    std::ifstream list(argv[5], std::ios::binary);
    for (std::string line; std::getline(list, line);) {
        const std::string stem = line.substr(0, line.size() - 4); // without ".gmn"
        const std::size_t slash = stem.find_last_of('/');
        const std::wstring source = std::wstring(pictures) + L"\\" + wide(stem.substr(slash + 1));
        std::wstring target = wide(stem);
        for (wchar_t& c : target)
            if (c == L'/')
                c = L'\\';
        for (int page = 1; copied(source + L"-" + std::to_wstring(page) + L".svg",
                                  target + L"-" + std::to_wstring(page) + L".svg");
             ++page)
            say(stem + "-" + std::to_string(page) + ".svg");
        if (copied(source + L"-thumbnail.png", target + L"-thumbnail.png"))
            say(stem + "-thumbnail.png");
    }
    return 0;
}
