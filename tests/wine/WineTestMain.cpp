// Main of the host harness that runs the Windows module under wine. It runs
// only under wine (in the private prefix that RunUnderWine.cmake gives it),
// never on a real Windows machine, whose documents folders it would touch.
// JUCE's message thread is this thread while the tests run. The last line
// sums the run up as "N passed, M failed" (counting tests).
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <windows.h>

#include <cstdio>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr)
    {
        std::fprintf(stderr, "This harness runs only under wine (see tests/wine/RunUnderWine.cmake).\n");
        return 1;
    }

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceRunning;
        result = RUN_ALL_TESTS();
    }

    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    std::printf("%d passed, %d failed\n", run.successful_test_count(), run.failed_test_count());
    return result;
}
