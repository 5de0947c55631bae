// What the built setup programs carry, read back through the resource and version functions.
// Both trees are checked: the x86_64 one the tests run and the i686 release (loaded as data).
#include "engine/crc64.h"
#include "engine/payload.h"
#include "engine/payload_integrity.h"
#include "platform/image.h"
#include "platform/memory_stream.h"
#include "tests/support/setup_run.h"
#include "tests/support/test_folder.h"

#include <windows.h>
#include <imagehlp.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class SetupResources : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        path_ = BuildDir() + GetParam();
        payload_ = path_.substr(0, path_.find_last_of('\\')) + "\\payload\\";
        module_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << path_;
    }
    void TearDown() override
    {
        if (module_) FreeLibrary(module_);
    }
    std::string Resource(const char* type, WORD id, WORD language, bool* found = nullptr)
    {
        HRSRC info = FindResourceExA(module_, type, MAKEINTRESOURCEA(id), language);
        if (found) *found = info != nullptr;
        if (!info) return {};
        const char* data = static_cast<const char*>(LockResource(LoadResource(module_, info)));
        return std::string(data, SizeofResource(module_, info));
    }
    std::string VersionString(const char* name)
    {
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path_.c_str(), &ignored);
        std::string block(size, '\0');
        if (!size || !GetFileVersionInfoA(path_.c_str(), 0, size, block.data())) return {};
        wchar_t* value = nullptr;
        UINT length = 0;
        std::wstring query = L"\\StringFileInfo\\080404b0\\" + std::wstring(name, name + strlen(name));
        if (!VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) return {};
        char text[256] = {};
        WideCharToMultiByte(936, 0, value, -1, text, sizeof text, nullptr, nullptr);
        return text;
    }
    std::string path_;
    std::string payload_; // the payload the tree was built from
    HMODULE module_ = nullptr;
};

const WORD kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED); // 2052

// The sample client's programs are of the setup's own kind, except RIRodud64.exe, which is 64-bit in
// both payloads, as the client's is: under WOW64 the 32-bit setup starts a 64-bit program.
// 64-bit build only: this suite reads both trees' files itself.
TEST_P(SetupResources, PayloadProgramsAreOfTheSetupsKindButRIRodud64)
{
    DWORD setupKind = 99;
    ASSERT_TRUE(GetBinaryTypeA(path_.c_str(), &setupKind)) << path_;
    bool release = std::string(GetParam()).find("win32") != std::string::npos;
    EXPECT_EQ(setupKind, release ? static_cast<DWORD>(SCS_32BIT_BINARY) : static_cast<DWORD>(SCS_64BIT_BINARY));
    for (const char* program : {"movani.exe", "Tallyport.exe", "cleanout.exe", "NetRestore.exe", "RIRodud.exe"}) {
        DWORD kind = 99;
        EXPECT_TRUE(GetBinaryTypeA((payload_ + program).c_str(), &kind)) << program;
        EXPECT_EQ(kind, setupKind) << program;
    }
    DWORD kind = 99;
    EXPECT_TRUE(GetBinaryTypeA((payload_ + "RIRodud64.exe").c_str(), &kind));
    EXPECT_EQ(kind, static_cast<DWORD>(SCS_64BIT_BINARY)) << "RIRodud64.exe";
}

// 64-bit build only: this suite reads both trees' files itself.
TEST_P(SetupResources, PayloadAndCollectorAreTheClientFilesByteForByte)
{
    ASSERT_EQ(kChineseSimplified, 2052);
    for (int i = 0; i < kPayloadFileCount; ++i) {
        bool found = false;
        std::string data = Resource("IMV", static_cast<WORD>(5000 + i), kChineseSimplified, &found);
        ASSERT_TRUE(found) << "IMV " << 5000 + i;
        std::string file = payload_ + PayloadCatalogue.slots[i];
        EXPECT_TRUE(data == ReadWholeFile(file)) << PayloadCatalogue.slots[i];
    }
    bool found = false;
    Resource("IMV", 5107, kChineseSimplified, &found);
    EXPECT_FALSE(found) << "the catalogue ends at 5106";
    std::string collector = Resource("EXE", 3001, kChineseSimplified, &found);
    ASSERT_TRUE(found);
    EXPECT_TRUE(collector == ReadWholeFile(payload_ + "Tallyport.exe"));
    EXPECT_EQ(collector.substr(0, 2), "MZ");
}

// 64-bit build only: this suite reads both trees' files itself.
TEST_P(SetupResources, VersionTitleIconAndManifest)
{
    EXPECT_EQ(VersionString("FileVersion"), "2,44,129,0");
    EXPECT_EQ(VersionString("ProductVersion"), "2.44.129");
    EXPECT_EQ(VersionString("ProductName"), "莫瓦4826");
    EXPECT_EQ(VersionString("FileDescription"), "莫瓦4826 Setup");

    char title[64] = {};
    LoadStringA(module_, 128, title, sizeof title);
    EXPECT_STREQ(title, "MVInstall");

    std::string group = Resource(reinterpret_cast<const char*>(RT_GROUP_ICON), 128, kChineseSimplified);
    ASSERT_GE(group.size(), 6u);
    int images = static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8;
    EXPECT_GE(images, 4) << "a multi-size icon";

    std::string manifest = Resource(reinterpret_cast<const char*>(RT_MANIFEST), 1, kChineseSimplified);
    EXPECT_NE(manifest.find("level=\"requireAdministrator\" uiAccess=\"false\""), std::string::npos);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(manifest.find("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"), std::string::npos); // Windows 7
    EXPECT_NE(manifest.find("{e2011457-1546-43c5-a5fe-008deee3d3f0}"), std::string::npos); // Windows Vista
    bool release = std::string(GetParam()).find("win32") != std::string::npos;
    EXPECT_NE(manifest.find(release ? "processorArchitecture=\"x86\"" : "processorArchitecture=\"amd64\""),
              std::string::npos);
}

template <class T>
T ReadAt(const std::string& bytes, std::size_t at)
{
    T value{};
    if (at + sizeof value <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The section that holds the resources is read-only, as Windows' own linker makes it: the
// payload is then mapped as shared pages of the file, never copy-on-write memory charged to the
// commit limit. The header's checksum was made again after the change.
TEST_P(SetupResources, ResourceSectionIsReadOnlyAndTheChecksumHolds)
{
    std::string image = ReadWholeFile(path_);
    ASSERT_EQ(image.substr(0, 2), "MZ");
    auto nt = ReadAt<std::uint32_t>(image, 0x3C);
    ASSERT_EQ(image.substr(nt, 4), std::string("PE\0\0", 4));
    auto file = ReadAt<IMAGE_FILE_HEADER>(image, nt + 4);
    std::size_t optional = nt + 4 + sizeof file;
    bool wide = ReadAt<WORD>(image, optional) == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
    std::size_t directories = optional + (wide ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory)
                                               : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory));
    auto resources = ReadAt<IMAGE_DATA_DIRECTORY>(image, directories + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY));
    ASSERT_NE(resources.VirtualAddress, 0u);
    int holding = 0;
    for (WORD i = 0; i < file.NumberOfSections; ++i) {
        auto section = ReadAt<IMAGE_SECTION_HEADER>(image, optional + file.SizeOfOptionalHeader + i * sizeof(IMAGE_SECTION_HEADER));
        if (resources.VirtualAddress < section.VirtualAddress ||
            resources.VirtualAddress - section.VirtualAddress >= section.Misc.VirtualSize)
            continue;
        ++holding;
        EXPECT_EQ(section.Characteristics & IMAGE_SCN_MEM_WRITE, 0u) << "resources in a writable section";
        EXPECT_NE(section.Characteristics & IMAGE_SCN_MEM_READ, 0u);
        EXPECT_GE(section.Misc.VirtualSize, resources.Size) << "the payload lies in it";
    }
    EXPECT_EQ(holding, 1);

    DWORD stored = 0, computed = 0;
    ASSERT_EQ(MapFileAndCheckSumA(path_.c_str(), &stored, &computed), static_cast<DWORD>(CHECKSUM_SUCCESS));
    EXPECT_EQ(stored, computed);
    EXPECT_NE(stored, 0u);
}

struct SkinPicture {
    WORD id;
    int width, height;
    bool alpha;
    int frames; // side by side: frame 0 normal, frame 1 under the mouse
};

const SkinPicture kSkinPictures[] = {
    {201, 550, 400, false, 1}, {202, 220, 35, true, 1},  {205, 60, 20, true, 2},   {206, 408, 66, true, 2},
    {207, 60, 20, true, 2},    {208, 26, 13, false, 2},  {209, 160, 24, true, 2},  {210, 311, 32, true, 1},
    {211, 152, 32, true, 2},   {212, 288, 48, true, 2},  {213, 500, 15, true, 1},  {214, 100, 25, true, 2},
    {215, 300, 150, true, 1},  {216, 144, 26, true, 2},  {217, 144, 26, true, 2},  {218, 5, 13, false, 1},
    {219, 1, 13, false, 1},    {220, 5, 13, false, 1},   {221, 20, 13, false, 1},  {222, 20, 13, false, 1},
    {223, 20, 13, false, 1},   {225, 306, 93, true, 1},  {226, 470, 170, true, 1}, {227, 240, 120, true, 1},
    {228, 144, 26, true, 2},   {229, 144, 26, true, 2},  {230, 144, 26, true, 2},
};

unsigned BigEndian32(const std::string& bytes, std::size_t at)
{
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// What one pixel looks like composed over white: pure white is what the colour key removes.
bool ShowsOverWhite(const CImage& image, int x, int y)
{
    const std::uint8_t* p = image.GetBits() + y * image.GetPitch() + 4 * x;
    if (!image.HasAlpha()) return !(p[0] == 255 && p[1] == 255 && p[2] == 255);
    for (int c = 0; c < 3; ++c)
        if (p[c] * p[3] / 255 + 255 - p[3] != 255) return true;
    return false;
}

// 64-bit build only: this suite reads both trees' files itself.
TEST_P(SetupResources, SkinPicturesHaveTheirSizesFramesAndAlpha)
{
    for (const SkinPicture& picture : kSkinPictures) {
        SCOPED_TRACE(picture.id);
        bool found = false;
        std::string png = Resource("PNG", picture.id, kChineseSimplified, &found);
        ASSERT_TRUE(found);
        ASSERT_GE(png.size(), 33u);
        ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        ASSERT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(BigEndian32(png, 16), static_cast<unsigned>(picture.width));
        EXPECT_EQ(BigEndian32(png, 20), static_cast<unsigned>(picture.height));
        EXPECT_EQ(png[24], 8) << "8 bits per channel";
        EXPECT_EQ(png[25], picture.alpha ? 6 : 2) << "colour type";
        EXPECT_EQ(png[28], 0) << "not interlaced";

        CImage image;
        ComPtr<IStream> stream = platform::CreateStreamOnCopy(png.data(), static_cast<std::uint32_t>(png.size()));
        ASSERT_TRUE(image.Load(stream.Get()));
        EXPECT_EQ(image.GetWidth(), picture.width);
        EXPECT_EQ(image.GetHeight(), picture.height);
        EXPECT_EQ(image.HasAlpha(), picture.alpha);
        if (picture.frames != 2) continue;
        // The two looks differ, and cover the same pixels: a button shows its new look straight
        // over the old one, so a pixel keyed out in one look only would keep the other's colour.
        int frameWidth = picture.width / 2, differing = 0, uncovered = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < frameWidth; ++x) {
                const std::uint8_t* normal = image.GetBits() + y * image.GetPitch() + 4 * x;
                differing += std::memcmp(normal, normal + 4 * frameWidth, 4) != 0;
                uncovered += ShowsOverWhite(image, x, y) != ShowsOverWhite(image, frameWidth + x, y);
            }
        EXPECT_GT(differing, 0) << "frame 1 is another look";
        EXPECT_EQ(uncovered, 0);
    }
    for (WORD missing : {200, 203, 204, 224, 231}) {
        bool found = true;
        Resource("PNG", missing, kChineseSimplified, &found);
        EXPECT_FALSE(found) << missing;
    }
}

// The dialog templates are empty extended templates; the windows size and fill themselves.
// 64-bit build only: this suite reads both trees' files itself.
TEST_P(SetupResources, DialogTemplatesAreEmptyPopups)
{
    struct Template {
        WORD id;
        DWORD exStyle;
    } templates[] = {{100, 0}, {129, 0}, {130, 0}, {131, 0}, {132, 0}, {224, WS_EX_TOPMOST}};
    for (const Template& t : templates) {
        SCOPED_TRACE(t.id);
        bool found = false;
        std::string data = Resource(reinterpret_cast<const char*>(RT_DIALOG), t.id, kChineseSimplified, &found);
        ASSERT_TRUE(found);
        ASSERT_GE(data.size(), 26u + 6u + 4u);
        auto word = [&](std::size_t at) { return static_cast<WORD>(static_cast<unsigned char>(data[at]) |
                                                                   static_cast<unsigned char>(data[at + 1]) << 8); };
        auto dword = [&](std::size_t at) { return static_cast<DWORD>(word(at) | word(at + 2) << 16); };
        EXPECT_EQ(word(0), 1) << "version";
        EXPECT_EQ(word(2), 0xFFFF) << "an extended template";
        EXPECT_EQ(dword(8), t.exStyle);
        EXPECT_EQ(dword(12), static_cast<DWORD>(WS_POPUP | DS_SETFONT | DS_FIXEDSYS));
        EXPECT_EQ(word(16), 0) << "no items";
        EXPECT_EQ(word(22), 187);
        EXPECT_EQ(word(24), 102);
        EXPECT_EQ(word(26), 0) << "no menu";
        EXPECT_EQ(word(28), 0) << "the system dialog class";
        EXPECT_EQ(word(30), 0) << "no caption";
        EXPECT_EQ(word(32), 8) << "8 points";
        std::wstring face;
        for (std::size_t at = 38; at + 1 < data.size() && word(at); at += 2) face += static_cast<wchar_t>(word(at));
        EXPECT_TRUE(face == L"MS Shell Dlg");
    }
}

// The module under test, for the digest table's look-ups (a plain function, as the setup's own).
// Size and CRC-64 of resource (type, id) of a module loaded as data.
DigestResource DigestInModule(HMODULE module)
{
    return [module](const char* type, std::uint16_t id, ResourceDigest* out) {
        HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(id), type);
        if (!info) return false;
        const void* data = LockResource(LoadResource(module, info));
        out->size = SizeofResource(module, info);
        out->crc = data ? Crc64Update(0, data, out->size) : 0;
        return data != nullptr;
    };
}

// What the damaged-copy check reads: one entry per carried resource, in the program's order,
// each matching. The release build cannot run here, so this is where its table is checked.
TEST_P(SetupResources, DigestTableCoversAndMatchesWhatItCarries)
{
    bool found = false;
    std::string table = Resource(kDigestTableType, kDigestTableId, kChineseSimplified, &found);
    ASSERT_TRUE(found);
    ASSERT_EQ(table.size(), (kPayloadFileCount + 1) * kDigestEntrySize) << "the payload and the collector";
    static_assert(kDigestEntrySize == 16);
    EXPECT_TRUE(DigestTableMatches(table.data(), table.size(), DigestInModule(module_)));
    for (int i = 0; i <= kPayloadFileCount; ++i) {
        auto word = [&](std::size_t at) {
            return static_cast<unsigned>(static_cast<unsigned char>(table[at]) | static_cast<unsigned char>(table[at + 1]) << 8);
        };
        std::size_t entry = i * kDigestEntrySize;
        EXPECT_EQ(word(entry), i < kPayloadFileCount ? 0u : 1u) << "type code of entry " << i;
        EXPECT_EQ(word(entry + 2), i < kPayloadFileCount ? 5000u + i : 3001u) << "id of entry " << i;
    }
    // The first entry's CRC-64 is the one of the payload folder's file, as the build read it.
    std::string first = ReadWholeFile(payload_ + PayloadCatalogue.slots[0]);
    ASSERT_FALSE(first.empty());
    std::uint64_t crc = Crc64Update(0, first.data(), first.size());
    std::string expected;
    for (int i = 0; i < 8; ++i) expected += static_cast<char>(crc >> (8 * i) & 0xFF);
    EXPECT_EQ(table.substr(8, 8), expected);
}

INSTANTIATE_TEST_SUITE_P(BothTrees, SetupResources, ::testing::Values("\\setup.exe", "\\..\\win32\\setup.exe"));

} // namespace
