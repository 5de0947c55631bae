/*
 * Reads a folder's DACL through the Win32 security API and decides whether any of four well-known
 * ordinary-user SIDs is granted a right that allows writing. Descriptor holds the result of one
 * read, and IsOrdinaryUser matches an ACE's SID against the list. FolderDacl renders the DACL as
 * SDDL for the explanation that OrdinaryUsersMayWrite hands back.
 */
#include "tests/support/folder_security.h"

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace {

// Generic bits are included because an ACE, such as one only inherited by children, can hold
// GENERIC_WRITE or GENERIC_ALL without their being mapped to file rights.
constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_DELETE_CHILD |
                               FILE_WRITE_ATTRIBUTES | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE |
                               GENERIC_ALL;
const char* const kOrdinaryUsers[] = {"S-1-5-32-545", "S-1-5-11", "S-1-1-0", "S-1-5-4"};

// dacl points into descriptor's buffer, so it is valid only while this object lives; copying is
// deleted so the buffer is freed once.
struct Descriptor {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    DWORD error = 0;
    explicit Descriptor(const std::string& path)
    {
        error = GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                      nullptr, &descriptor);
    }
    ~Descriptor() { LocalFree(descriptor); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
};

bool IsOrdinaryUser(PSID sid, const char** name)
{
    for (const char* text : kOrdinaryUsers) {
        PSID ordinary = nullptr;
        // A SID string that fails to convert is skipped rather than matched; each call converts
        // the list anew and frees every converted SID.
        if (!ConvertStringSidToSidA(text, &ordinary)) continue;
        bool same = EqualSid(sid, ordinary) != FALSE;
        LocalFree(ordinary);
        if (same) {
            *name = text;
            return true;
        }
    }
    return false;
}

} // namespace

std::string FolderDacl(const std::string& path)
{
    Descriptor read(path);
    if (read.error != ERROR_SUCCESS) return {};
    char* text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(read.descriptor, SDDL_REVISION_1,
                                                              DACL_SECURITY_INFORMATION, &text, nullptr))
        return {};
    std::string dacl = text;
    LocalFree(text);
    return dacl;
}

bool OrdinaryUsersMayWrite(const std::string& path, std::string* why)
{
    Descriptor read(path);
    if (read.error != ERROR_SUCCESS) {
        *why = "the DACL cannot be read: error " + std::to_string(read.error);
        // An unreadable DACL counts as writable, so a failed read never makes the check pass.
        return true;
    }
    if (!read.dacl) {
        *why = "no DACL: everybody has full control";
        return true;
    }
    // Only plain access-allowed ACEs are looked at, in DACL order. The first that grants any write
    // bit to an ordinary-user SID decides the result, whatever deny ACEs the DACL holds.
    for (DWORD i = 0; i < read.dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(read.dacl, i, &ace)) continue;
        auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        const char* name = nullptr;
        if ((allowed->Mask & kWriteRights) && IsOrdinaryUser(&allowed->SidStart, &name)) {
            // 16 bytes fit "0x", eight hex digits and the NUL. For example, Users granted 0x1301bf
            // gives "S-1-5-32-545 is allowed 0x1301bf in D:...".
            char mask[16];
            wsprintfA(mask, "0x%lx", allowed->Mask);
            *why = std::string(name) + " is allowed " + mask + " in " + FolderDacl(path);
            return true;
        }
    }
    return false;
}
