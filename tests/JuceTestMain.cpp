// Main of the test programs that run JUCE. The process gets a fresh home
// folder of its own, so that the preset folders and everything else the
// plug-in keeps under the user's documents go to a temporary place, and JUCE's
// message thread is this thread while the tests run.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    std::string home = (std::filesystem::temp_directory_path() / "quelbar-home-XXXXXX").string();
    if (mkdtemp(home.data()) == nullptr)
    {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("HOME", home.c_str(), 1);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juceRunning;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
