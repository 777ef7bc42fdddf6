// Fuzz target: a preset file from outside, loaded by the preset manager from
// the User folder of a temporary home, as the preset strip or a program
// change loads it. When it loads, the current name must be the file's and
// the instance must save it as a preset that loads back with the same host
// values; when it does not, nothing may have changed.
//
// One instance serves the whole run (a new one clears its delay memory).
#include "FuzzHome.h"

#include "presets/DurableFile.h"
#include "processor/StateBlock.h"

#include <cstdint>

namespace
{
TovkAudioProcessor* instance = nullptr;
juce::File sent;  // the file from outside
juce::File again; // the instance's own save of it

// Saves as the instance makes them, without waiting for the disk at every
// input: what is checked here is what the file holds, not that it is on
// the device.
struct CachedFileCalls : durable_file::FileCalls
{
    std::error_code flush(durable_file::Handle) override { return {}; }
    std::error_code flushFolder(const std::filesystem::path&) override { return {}; }
} cachedFileCalls;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startJuceInTemporaryHome();
    instance = new TovkAudioProcessor();
    instance->presetManager.setFileCalls(cachedFileCalls);
    const juce::File user = instance->presetManager.getUserFolder();
    sent = user.getChildFile("Sent.tovk");
    again = user.getChildFile("Again.tovk");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(state_block::maxBlockBytes) + 1)
        return -1;
    PresetManager& presets = instance->presetManager;
    if (!sent.replaceWithData(data, size))
        fuzz::fail("cannot write the preset file");

    presets.setPresetName("Before");
    const fuzz::HostValues before = fuzz::hostValues(*instance);
    if (!presets.loadPreset(sent))
    {
        if (presets.getCurrentPresetName() != "Before" || fuzz::hostValues(*instance) != before)
            fuzz::fail("a refused preset changed the instance");
        return 0;
    }

    if (presets.getCurrentPresetName() != "Sent")
        fuzz::fail("the loaded preset's name is not the file's");
    const fuzz::HostValues loaded = fuzz::hostValues(*instance);
    if (!presets.savePreset(again) || !presets.loadPreset(again))
        fuzz::fail("the instance cannot save and load back what it loaded");
    if (fuzz::hostValues(*instance) != loaded)
        fuzz::fail("the saved preset loads other host values");
    return 0;
}
