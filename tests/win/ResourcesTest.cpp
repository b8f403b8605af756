// The resources built into ombrelux.exe and ombrelux-cli.exe: the manifest
// that Windows reads before the program runs, the version and the icon.

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "DialogWindow.h"
#include "Resources.h"

namespace ombrelux::test {
namespace {

struct TProgram {
    const char* Name;
    const char* File;
    std::vector<std::string> Manifest;  // what its manifest holds
};

void PrintTo(const TProgram& program, std::ostream* out) { *out << program.Name; }

// The program as Wine names it: the build's path on the drive Z:, which is /.
std::wstring WindowsName(const char* file) {
    std::wstring path = L"Z:" + Wide(file);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

class ResourcesTest : public ::testing::TestWithParam<TProgram> {
protected:
    void SetUp() override {
        Program = LoadLibraryExW(File().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(Program, nullptr) << Narrow(File());
    }
    void TearDown() override {
        if (Program != nullptr) FreeLibrary(Program);
    }
    std::wstring File() const { return WindowsName(GetParam().File); }
    std::string Resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(Program, name, type);
        if (found == nullptr) return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(Program, found)));
        return {data, SizeofResource(Program, found)};
    }
    HMODULE Program = nullptr;
};

TEST_P(ResourcesTest, TheManifestAsksForWhatTheProgramNeeds) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    for (const std::string& wanted : GetParam().Manifest)
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << "\n" << manifest;
}

TEST_P(ResourcesTest, TheVersionIsTheProjectsVersionUnderTheProgramsName) {
    const std::wstring name = File();
    DWORD handle = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(name.c_str(), &handle));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(name.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    wchar_t* text = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(Narrow(text), OMBRELUX_VERSION);
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\OriginalFilename",
                               reinterpret_cast<void**>(&text), &length));
    const std::string file = GetParam().File;
    EXPECT_EQ(Narrow(text), file.substr(file.rfind('/') + 1));
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string dotted = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(dotted, OMBRELUX_VERSION);
}

TEST_P(ResourcesTest, TheIconHasTheSmallAndTheLargeSize) {
    for (const int size : {16, 32, 48, 256}) {
        auto* icon = static_cast<HICON>(LoadImageW(Program, MAKEINTRESOURCEW(IDI_OMBRELUX), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bitmap{};
        GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
        EXPECT_EQ(bitmap.bmWidth, size);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

// Both ask for no elevation and take paths longer than 260 characters. The
// editor draws with common controls 6 for each monitor's DPI; the tool's
// narrow command line and ANSI calls are UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Programs, ResourcesTest,
    testing::Values(TProgram{"Editor",
                             OMBRELUX_EDITOR_FILE,
                             {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "<dpiAwareness",
                              ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>",
                              ">true</longPathAware>", "level=\"asInvoker\""}},
                    TProgram{"Cli",
                             OMBRELUX_CLI_FILE,
                             {">true</longPathAware>", ">UTF-8</activeCodePage>", "level=\"asInvoker\""}}),
    [](const testing::TestParamInfo<TProgram>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ombrelux::test
