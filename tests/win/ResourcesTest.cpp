// The resources built into ombrelux.exe: the manifest that Windows reads
// before the program runs, the version and the icon.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "DialogWindow.h"
#include "Resources.h"

namespace ombrelux::test {
namespace {

// The editor as Wine names it: the build's path on the drive Z:, which is /.
std::wstring EditorFile() {
    std::wstring path = L"Z:" + Wide(OMBRELUX_EDITOR_FILE);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Editor = LoadLibraryExW(EditorFile().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(Editor, nullptr) << Narrow(EditorFile());
    }
    void TearDown() override {
        if (Editor != nullptr) FreeLibrary(Editor);
    }
    std::string Resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(Editor, name, type);
        if (found == nullptr) return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(Editor, found)));
        return {data, SizeofResource(Editor, found)};
    }
    HMODULE Editor = nullptr;
};

TEST_F(ResourcesTest, TheManifestAsksForCommonControls6PerMonitorDpiLongPathsAndNoElevation) {
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    for (const char* wanted :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "<dpiAwareness",
          ">PerMonitorV2, PerMonitor</dpiAwareness>", ">true/pm</dpiAware>", ">true</longPathAware>",
          "level=\"asInvoker\""})
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << "\n" << manifest;
}

TEST_F(ResourcesTest, TheVersionIsTheProjectsVersion) {
    const std::wstring file = EditorFile();
    DWORD handle = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(file.c_str(), &handle));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    wchar_t* text = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(Narrow(text), OMBRELUX_VERSION);
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const std::string dotted = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                               std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(dotted, OMBRELUX_VERSION);
}

TEST_F(ResourcesTest, TheIconHasTheSmallAndTheLargeSize) {
    for (const int size : {16, 32, 48, 256}) {
        auto* icon = static_cast<HICON>(LoadImageW(Editor, MAKEINTRESOURCEW(IDI_OMBRELUX), IMAGE_ICON, size, size, 0));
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

}  // namespace
}  // namespace ombrelux::test
