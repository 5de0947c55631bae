#include "platform/process_list.h"

#include "platform/unique_owner.h"

#include <tlhelp32.h>

namespace platform {

bool ForEachProcess(const std::function<bool(const ProcessEntry&)>& visit)
{
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return false;
    // The ANSI entry: 296 bytes in the 32-bit build, 304 in the 64-bit one.
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry))
        if (!visit({entry.th32ProcessID, entry.szExeFile})) break;
    return true;
}

} // namespace platform
