// What the built setup programs carry, read back through the resource and version functions.
// Both trees are checked: the x86_64 one the tests run and the i686 release (loaded as data).
#include "engine/payload.h"
#include "tests/support/setup_run.h"
#include "tests/support/test_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(BothTrees, SetupResources, ::testing::Values("\\setup.exe", "\\..\\win32\\setup.exe"));

} // namespace
