/*
 * Makes an ANSI shell-link object, sets its target, working folder and show command, and saves it
 * to a UTF-16 path through its IPersistFile interface.
 */
#include "platform/shell_link.h"

#include "platform/unique_owner.h"

#include <shlobj.h>

namespace platform {

bool SaveShellLink(const char* target, const char* workingDirectory, int showCommand, const wchar_t* linkPath)
{
    IShellLinkA* rawLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&rawLink))))
        return false;
    ComPtr<IShellLinkA> link(rawLink);
    IPersistFile* rawFile = nullptr;
    if (FAILED(link.Get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile)))) return false;
    ComPtr<IPersistFile> file(rawFile);
    link.Get()->SetPath(target);
    link.Get()->SetWorkingDirectory(workingDirectory);
    link.Get()->SetShowCmd(showCommand);
    // Only Save's result decides the return, and TRUE makes linkPath the object's current file.
    return SUCCEEDED(file.Get()->Save(linkPath, TRUE));
}

} // namespace platform
