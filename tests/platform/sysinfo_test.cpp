/*
 * Compares the Windows-style system and path helpers with what the host reports by other means:
 * uname for the kernel release, std::filesystem for the working directory and the running program.
 * Expected texts are built from those answers at run time, so no kernel version or folder is fixed
 * in the tests.
 */
#include "win/Paths.h"
#include "win/SystemInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/utsname.h>

TEST(SystemInfo, VersionQueryReportsTheModernFamilyWithTheKernelVersion)
{
    utsname name {};
    ASSERT_EQ(::uname(&name), 0);
    const std::string release = name.release;
    const std::string major = release.substr(0, release.find('.'));

    OSVERSIONINFOW info {};
    // The size field decides whether the call fills the structure: 276 is accepted, while 148
    // below yields FALSE and leaves dwPlatformId at its initial zero.
    info.dwOSVersionInfoSize = 276;
    ASSERT_EQ(GetVersionExW(&info), TRUE);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(std::to_string(info.dwMajorVersion), major);
    // Searching backwards from position 0 can match only at the start, making this a prefix test:
    // "6.8" must open "6.8.0".
    EXPECT_EQ(release.rfind(std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion), 0), 0u)
        << release;
    EXPECT_EQ(info.szCSDVersion[0], u'\0');
    EXPECT_EQ(SystemVersionText(), "Linux [" + major + "]");

    OSVERSIONINFOW wrongSize {};
    wrongSize.dwOSVersionInfoSize = 148;
    EXPECT_EQ(GetVersionExW(&wrongSize), FALSE);
    EXPECT_EQ(wrongSize.dwPlatformId, 0u);
    EXPECT_EQ(GetVersionExW(nullptr), FALSE);

    EXPECT_GT(TotalPhysicalMemory(), 0u);
    EXPECT_GE(ProcessorCount(), 1u);
}

TEST(Paths, WindowsStyleNamesMapToTheFileSystem)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(CurrentDirectory(), cwd);
    // A leading backslash means the current directory, a leading slash is already absolute.
    struct Case {
        std::string name, expected;
    } const cases[] = {
        {"Help\\MainWindow.rtf", "Help/MainWindow.rtf"},
        {"\\ScreenShot", cwd + "/ScreenShot"},
        {"\\Data\\run1.cal", cwd + "/Data/run1.cal"},
        {"/tmp/x.INI", "/tmp/x.INI"},
        {"a/b", "a/b"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToFileSystemPath(c.name), c.expected) << c.name;

    const std::string program = ProgramFilePath();
    EXPECT_TRUE(std::filesystem::is_regular_file(program)) << program;
    EXPECT_EQ(std::filesystem::path(program).filename().string().find("test"), 0u) << program;
    EXPECT_EQ(ProgramDirectory(), std::filesystem::path(program).parent_path().string());
}
