// What Windows reads from cellora.exe without running it: the icon that
// Explorer and the task bar show, the version in the file's properties, the
// manifest the loader applies, and the subsystem that decides whether a
// console window opens with it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Opens the executable once per suite and keeps the handle in the shared static module_, which
// every test here reads until TearDownTestSuite frees it and sets it back to null.
class ProgramFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // These two flags map the file for resource lookups only, so none of its code runs and its
        // imports are not resolved.
        module_ = LoadLibraryExW(exe().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr) << "cannot open " << CELLORA_EXE << ": " << GetLastError();
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        module_ = nullptr;
    }
    static std::wstring exe() {
        const std::string narrow = CELLORA_EXE;
        // Each byte becomes one wide character, so the path is taken as ASCII.
        return std::wstring(narrow.begin(), narrow.end());
    }
    // Returns an empty view when the resource is missing, which callers treat as absent. Otherwise
    // the view points into the mapped image and is valid only while module_ stays loaded.
    static std::string_view resource(const wchar_t* name, const wchar_t* type) {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module_, found);
        return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module_, found)};
    }
    static HMODULE module_;
};
HMODULE ProgramFile::module_ = nullptr;

// GRPICONDIR and its entries, as stored in the resource.
#pragma pack(push, 2)
struct IconGroupEntry {
    // Packing to 2 keeps each entry at 14 bytes (4 bytes, 2 WORDs, a DWORD, a WORD), as stored.
    // Natural alignment of the DWORD would make it 16 and shift every entry after the first.
    BYTE width, height, colours, reserved;
    WORD planes, bit_count;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramFile, IconHoldsEverySizeTheShellShowsAndEachLoads) {
    const std::string_view group = resource(L"IDI_ICON1", MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u) << "no icon group IDI_ICON1";
    WORD count = 0;
    // The 6-byte header holds three WORDs with the entry count at offset 4. memcpy avoids an
    // unaligned read.
    std::memcpy(&count, group.data() + 4, sizeof count);
    // The group must hold exactly its entries and nothing more: 8 entries give 6 + 8 × 14 = 118
    // bytes.
    ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
    std::set<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        IconGroupEntry entry{};
        std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        EXPECT_EQ(entry.bit_count, 32) << "entry " << i;
        EXPECT_EQ(entry.width, entry.height) << "entry " << i;
        // A width byte tops out at 255, so 0 stands for 256. Duplicate sizes collapse in the set
        // and then fail the comparison below.
        sizes.insert(entry.width == 0 ? 256 : entry.width);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));

    for (const int size : sizes) {
        SCOPED_TRACE(size);
        const auto icon = static_cast<HICON>(
            LoadImageW(module_, L"IDI_ICON1", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(icon, nullptr) << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        ASSERT_TRUE(GetObjectW(info.hbmColor, sizeof colour, &colour));
        EXPECT_EQ(colour.bmWidth, size);
        EXPECT_EQ(colour.bmHeight, size);
        // GetIconInfo hands back two new bitmaps that the caller owns and must delete.
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

// Reads only the 080404b0 translation, so a string stored under any other block comes back empty.
// The length counts the terminating null, which length - 1 drops, and a missing value or a length
// of 0 gives an empty string.
std::wstring version_string(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

std::wstring wide(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

TEST_F(ProgramFile, VersionAndPublisherAreTheProjects) {
    DWORD ignored = 0;
    // Version info is read from the file on disk, apart from module_.
    const DWORD size = GetFileVersionInfoSizeW(exe().c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no VERSIONINFO: " << GetLastError();
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe().c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The signature confirms that the root query returned the fixed-info record.
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Version 1.2.3 gives MS = 0x00010002 and LS = 0x00030000, so the fourth field must be zero.
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD{CELLORA_VERSION_MAJOR} << 16 | CELLORA_VERSION_MINOR);
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD{CELLORA_VERSION_PATCH} << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    EXPECT_EQ(version_string(block, L"ProductVersion"), wide(CELLORA_VERSION));
    EXPECT_EQ(version_string(block, L"FileVersion"), wide(CELLORA_VERSION));
    EXPECT_EQ(version_string(block, L"CompanyName"), wide(CELLORA_PUBLISHER));
    EXPECT_EQ(version_string(block, L"ProductName"), L"Cellora");
    EXPECT_EQ(version_string(block, L"FileDescription"), L"Cellora");
}

TEST_F(ProgramFile, ManifestRunsAsInvokerOnWindows10WithModernControlsAndNoDpiDeclaration) {
    // The loader reads the manifest with id 1 of an executable.
    const std::string_view manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_FALSE(manifest.empty()) << "no RT_MANIFEST 1";
    const std::string text(manifest);
    EXPECT_NE(text.find(R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"),
              std::string::npos)
        << text;
    // The program declares its DPI awareness at run time; a manifest entry
    // would take precedence over that call and change its outcome.
    EXPECT_EQ(text.find("dpiAware"), std::string::npos) << text;
    EXPECT_EQ(text.find("gdiScaling"), std::string::npos) << text;
    // Exactly one: a second manifest (a toolchain's default one) would make
    // the loader refuse the program.
    EXPECT_EQ(FindResourceW(module_, MAKEINTRESOURCEW(2), MAKEINTRESOURCEW(24)), nullptr);
}

// A plain TEST, because it parses the file's raw bytes and does not need the loaded module.
TEST(ProgramFileHeader, WindowBuildOpensNoConsoleWindow) {
    std::ifstream in(CELLORA_EXE, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
    IMAGE_DOS_HEADER dos{};
    std::memcpy(&dos, bytes.data(), sizeof dos);
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    IMAGE_NT_HEADERS64 nt{};
    // e_lfanew comes from the file, so the headers are checked to fit inside the bytes before they
    // are copied.
    ASSERT_LE(static_cast<std::size_t>(dos.e_lfanew) + sizeof nt, bytes.size());
    std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
    ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
    // The build flag picks the expected subsystem: GUI opens no console window, CUI does.
    EXPECT_EQ(nt.OptionalHeader.Subsystem,
              CELLORA_WINDOW_BUILD ? IMAGE_SUBSYSTEM_WINDOWS_GUI : IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

} // namespace
