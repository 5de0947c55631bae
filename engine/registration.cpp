/*
 * Builds the registry values that register an installed client and writes them below
 * HKEY_LOCAL_MACHINE. RegisterClient first converts every value name to UTF-16, then has the
 * InstallTransaction keep all of them, and only then writes each value through
 * WriteRegistryString. Each write converts its ANSI texts to UTF-16 and appends the value and any
 * error to the install log. A value whose text would not fit its buffer is left out of the list
 * instead of being cut.
 */
#include "engine/registration.h"

#include "engine/edition.h"
#include "engine/install_log.h"
#include "engine/install_transaction.h"
#include "engine/payload.h"
#include "engine/path_text.h"
#include "platform/registry.h"
#include "platform/text_conversion.h"

#include <cstring>
#include <cwchar>

namespace {

const char kRegistryRoot[] = "HKLM";

} // namespace

HKEY ChooseRegistryRoot(const char* rootName)
{
    static const struct {
        const char* name;
        HKEY root;
    } kRoots[] = {
        {"HKCR", HKEY_CLASSES_ROOT}, {"HKCU", HKEY_CURRENT_USER}, {"HKLM", HKEY_LOCAL_MACHINE},
        {"HKU", HKEY_USERS},         {"HKCC", HKEY_CURRENT_CONFIG},
    };
    for (const auto& entry : kRoots)
        if (std::strcmp(rootName, entry.name) == 0) return entry.root;
    return HKEY_LOCAL_MACHINE;
}

// Terminator excluded: L"abc" gives 6 bytes.
std::uint32_t RegistryStringSize(const wchar_t* text) { return static_cast<std::uint32_t>(2 * std::wcslen(text)); }

bool WriteRegistryString(const char* rootName, const char* keyPath, const char* valueName, const char* data)
{
    UniqueRegistryKey key; // declared before the log, so the log is closed first
    InstallLog log = InstallLog::Append();
    std::int32_t status = 0;
    // Only logged: the store below still runs, and its status alone decides the result.
    if (!platform::CreateKey(ChooseRegistryRoot(rootName), keyPath, &key, &status))
        log.SignedNumber("create key error ", status);

    // Zeroed so that after a failed conversion the log below shows empty text rather than
    // leftovers.
    wchar_t wideData[kRegistryTextUnits] = {};
    wchar_t wideName[kRegistryTextUnits] = {};
    if (platform::AnsiToWide(data, wideData, kRegistryTextUnits) &&
        platform::AnsiToWide(valueName, wideName, kRegistryTextUnits))
        status = platform::SetStringValue(key.Get(), wideName, wideData, RegistryStringSize(wideData));
    else
        status = platform::LastErrorCode();
    if (status != 0) log.SignedNumber("set key error ", status);

    log.Line("value data: ", data);
    log.UnsignedNumber("len :", std::strlen(data));
    // The log is ANSI text: raw UTF-16 would put NUL bytes into it and show in no viewer. The
    // converted text is turned back into the same code page, so a reader sees what was stored.
    char rendered[2 * kRegistryTextUnits];
    // Two bytes per UTF-16 unit, as a code-page character may take two bytes.
    platform::WideToAnsi(wideData, rendered, sizeof rendered);
    log.Line("value data wbuffer: ", rendered);
    log.UnsignedNumber("len :", std::wcslen(wideData));
    return status == 0;
}

bool BuildInstalledCommand(char (&out)[kPathBufferSize], const char* folder, const char* command)
{
    // The program name ends at the first space; for "cleanout.exe -s" arguments points at " -s",
    // whose leading space then separates it from the closing quote. With no space, arguments is
    // the empty tail and nothing follows the quote.
    const char* arguments = std::strchr(command, ' ');
    if (!arguments) arguments = command + std::strlen(command);
    char program[kPathBufferSize] = {};
    std::size_t programLength = static_cast<std::size_t>(arguments - command);
    // The program name plus its terminator must fit the buffer.
    if (programLength >= sizeof program) return false;
    std::memcpy(program, command, programLength);

    char quotedPath[kPathBufferSize];
    char built[kPathBufferSize];
    if (!JoinPath(quotedPath, "\"", folder, "\\") || !JoinPath(built, quotedPath, program, "\"")) return false;
    return JoinPath(out, built, arguments);
}

std::vector<RegistrationValue> RegistrationValues(const char* folder)
{
    std::vector<RegistrationValue> values;
    auto add = [&](bool built, const char* keyPath, const char* name, const char* data) {
        if (built) values.push_back({keyPath, name, data});
    };
    char uninstallKey[kPathBufferSize];
    // Without the uninstall key no value is listed, and RegisterClient then writes nothing.
    if (!JoinPath(uninstallKey, kUninstallKeyPrefix, EditionConstants::displayName)) return values;
    char uninstallCommand[kPathBufferSize];
    bool uninstallBuilt = BuildInstalledCommand(uninstallCommand, folder, EditionConstants::uninstallerName);
    char quietCommand[kPathBufferSize];
    bool quietBuilt = BuildInstalledCommand(quietCommand, folder, EditionConstants::quietUninstallCommand);
    char clientPath[kPathBufferSize];
    bool clientBuilt = JoinPath(clientPath, folder, "\\", kClientProgram);

    // The order of these calls is the order in which the values are kept and written.
    add(true, uninstallKey, "DisplayName", EditionConstants::displayName);
    add(true, uninstallKey, "InstallLocation", folder);
    add(uninstallBuilt, uninstallKey, "UninstallString", uninstallCommand);
    add(quietBuilt, uninstallKey, "QuietUninstallString", quietCommand);
    add(clientBuilt, uninstallKey, "DisplayIcon", clientPath);
    add(true, uninstallKey, "Publisher", EditionConstants::publisherName);
    add(true, uninstallKey, "URLInfoAbout", EditionConstants::publisherUrl);
    add(true, uninstallKey, "URLUpdateInfo", EditionConstants::publisherUrl);
    add(true, uninstallKey, "HelpLink", EditionConstants::publisherUrl);
    // The vendor value is written only when the client's full path could be built.
    add(clientBuilt, EditionConstants::vendorClientKey, "path", clientPath);

    if (!installState.autoRun) return values;
    char runCommand[kPathBufferSize];
    // The Run command is the quoted client path with no arguments.
    bool runBuilt = BuildInstalledCommand(runCommand, folder, kClientProgram);
    add(runBuilt, kRunKey, kRunValueName, runCommand);
    return values;
}

bool RegisterClient(const char* folder, InstallTransaction& tx)
{
    std::vector<RegistrationValue> values = RegistrationValues(folder);
    std::vector<RegistryValueName> names;
    for (const auto& value : values) {
        wchar_t name[kRegistryTextUnits];
        // A name that cannot be converted stops registration before anything is kept or written.
        if (!platform::AnsiToWide(value.name.c_str(), name, kRegistryTextUnits)) return false;
        names.push_back({value.key, name});
    }
    // All values are kept before the first write, so a rollback can restore every one of them.
    if (!tx.KeepValues(names)) return false;
    bool stored = true;
    for (const auto& value : values)
        stored = WriteRegistryString(kRegistryRoot, value.key.c_str(), value.name.c_str(), value.data.c_str()) && stored;
    return stored;
}
