// The Windows module as Windows itself sees it: the entry points a Windows
// host calls, the class IDs its factory announces (in Windows' byte order),
// the version resource that Explorer and installers read, and where the
// instrument keeps its presets on Windows.
#include "../host/HostedPlugin.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <windows.h>

#include <string>
#include <vector>

TEST_F(HostedPlugin, WindowsEntryPointsAnswerTrueAndTheFactoryHasBothClassIds)
{
    using namespace Steinberg;
    using EntryFunction = bool (*)();
    using FactoryFunction = IPluginFactory* (*)();

    juce::DynamicLibrary module;
    ASSERT_TRUE(module.open(QUELBAR_VST3_MODULE));
    const auto initDll = reinterpret_cast<EntryFunction>(module.getFunction("InitDll"));
    const auto exitDll = reinterpret_cast<EntryFunction>(module.getFunction("ExitDll"));
    const auto getPluginFactory = reinterpret_cast<FactoryFunction>(module.getFunction("GetPluginFactory"));
    ASSERT_NE(initDll, nullptr);
    ASSERT_NE(exitDll, nullptr);
    ASSERT_NE(getPluginFactory, nullptr);
    EXPECT_TRUE(initDll());

    IPluginFactory* factory = getPluginFactory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info {};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Vostrelka");
    ASSERT_EQ(factory->countClasses(), 2);

    // Bytes 0-3 little-endian, 4-5 and 6-7 each little-endian, 8-15 as read.
    const char* expectedIds[] = { "01EFCDAB8291EBFA546F766B51656C62", "01EFCDAB3412CDAB546F766B51656C62" };
    for (int i = 0; i < 2; ++i)
    {
        PClassInfo c {};
        ASSERT_EQ(factory->getClassInfo(i, &c), kResultOk);
        EXPECT_EQ(juce::String::toHexString(c.cid, sizeof(c.cid), 0).toUpperCase(), expectedIds[i]) << c.category;
        EXPECT_STREQ(c.name, "Quelbar");
    }
    factory->release();

    EXPECT_TRUE(exitDll());
}

namespace
{
juce::String versionString(const std::vector<char>& resource, const wchar_t* name)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(resource.data(), path.c_str(), &value, &length) || length == 0)
        return "<missing>";
    return juce::String(static_cast<const wchar_t*>(value));
}
} // namespace

TEST_F(HostedPlugin, WindowsModuleCarriesItsVersionResource)
{
    const std::wstring module = juce::File(QUELBAR_VST3_MODULE).getFullPathName().toWideCharPointer();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> resource(size);
    ASSERT_TRUE(GetFileVersionInfoW(module.c_str(), 0, size, resource.data()));

    // The numeric file version 0.9.9.0.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (0u << 16) | 9u);
    EXPECT_EQ(fixed->dwFileVersionLS, (9u << 16) | 0u);

    // One translation: US English, code page 1252.
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(resource.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);

    EXPECT_EQ(versionString(resource, L"CompanyName"), "Vostrelka");
    EXPECT_EQ(versionString(resource, L"FileDescription"), "Quelbar");
    EXPECT_EQ(versionString(resource, L"FileVersion"), "0.9.9");
    EXPECT_EQ(versionString(resource, L"ProductName"), "Quelbar");
    EXPECT_EQ(versionString(resource, L"ProductVersion"), "0.9.9");
    EXPECT_TRUE(versionString(resource, L"LegalCopyright").contains("Vostrelka"));
}

// On Windows the preset tree lies in the machine's shared documents folder;
// a new instance makes its Factory and User folders there and nothing in the
// user's own documents. (The harness runs only in its private wine prefix.)
TEST_F(HostedPlugin, KeepsItsPresetTreeInTheSharedDocumentsFolder)
{
    const juce::File shared = juce::File::getSpecialLocation(juce::File::commonDocumentsDirectory).getChildFile("Vostrelka");
    const juce::File own = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile("Vostrelka");
    ASSERT_NE(shared, own);
    ASSERT_TRUE(shared.deleteRecursively());
    ASSERT_TRUE(own.deleteRecursively());

    const auto instance = createInstance(44100.0, 512);
    ASSERT_NE(instance, nullptr);

    const juce::File presets = shared.getChildFile("Quelbar").getChildFile("Presets");
    EXPECT_TRUE(presets.getChildFile("Factory").isDirectory()) << presets.getFullPathName();
    EXPECT_TRUE(presets.getChildFile("User").isDirectory()) << presets.getFullPathName();
    EXPECT_FALSE(own.exists()) << own.getFullPathName();
}
