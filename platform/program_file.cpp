#include "platform/program_file.h"

#include "platform/unique_owner.h"

#include <windows.h>

#include <mutex>
#include <utility>

namespace platform {

namespace {

struct ProgramFile {
    explicit ProgramFile(UniqueHandle opened) : handle(std::move(opened)) {}
    UniqueHandle handle;
    std::mutex lock;             // one file position for every thread that reads
    std::uint64_t position = 0;  // where the file's position is, so that a read going on needs no seek
    bool positionKnown = false;
};

// Wide: the folder the setup runs from may hold characters outside the ANSI code page. No write
// or delete sharing: a rename of the program's file, a delete or a write in place by anyone else
// is refused until the setup ends (the loader's image of it is already protected from writes).
UniqueHandle OpenOwnFile()
{
    wchar_t path[1024];
    DWORD length = GetModuleFileNameW(nullptr, path, ARRAYSIZE(path));
    if (length == 0 || length >= ARRAYSIZE(path)) return UniqueHandle();
    return UniqueHandle(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

ProgramFile& TheProgramFile()
{
    static ProgramFile file(OpenOwnFile());
    return file;
}

bool Seek(HANDLE file, std::uint64_t offset)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) != FALSE;
}

} // namespace

bool OpenProgramFile()
{
    return static_cast<bool>(TheProgramFile().handle);
}

bool ReadProgramFile(std::uint64_t offset, void* buffer, std::uint32_t size)
{
    ProgramFile& file = TheProgramFile();
    if (!file.handle) return false;
    std::lock_guard<std::mutex> hold(file.lock);
    // Sequential reads from one position: under Wine a read at an explicit offset costs a round
    // trip to the server on top of the read itself.
    if (!file.positionKnown || file.position != offset) {
        file.positionKnown = false;
        if (!Seek(file.handle.Get(), offset)) return false;
    }
    DWORD read = 0;
    BOOL ok = ReadFile(file.handle.Get(), buffer, size, &read, nullptr);
    file.position = offset + read;
    file.positionKnown = ok != FALSE;
    return ok && read == size;
}

} // namespace platform
