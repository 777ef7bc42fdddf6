// A host keeps the plug-in's state with its project. Restoring into a new
// instance is tests/host's (ASavedStateReopensWithTheSameSound); here the
// user goes on changing the sound after a save and then goes back to it:
// the saved state brings back every parameter of the same instance.
#include "../host/HostedPlugin.h"
#include "processor/ParameterLayout.h"

#include <vector>

namespace
{
// A parameter's value as the plug-in shows it: its plain value, on the grid of
// its interval, or its item.
juce::String shown(const juce::AudioProcessorParameter& parameter, float value)
{
    return parameter.getText(value, 1024);
}
} // namespace

TEST_F(HostedPlugin, ASavedStateUndoesLaterChanges)
{
    constexpr int layoutSize = hostParameterCount;
    const auto instance = createInstance(44100.0, 512);
    ASSERT_NE(instance, nullptr);
    const juce::Array<juce::AudioProcessorParameter*>& parameters = instance->getParameters();
    ASSERT_GE(parameters.size(), layoutSize);

    // Every parameter away from its default (floats to another value,
    // choices to another item), then saved.
    std::vector<juce::String> saved;
    for (int i = 0; i < layoutSize; ++i)
    {
        juce::AudioProcessorParameter& parameter = *parameters[i];
        parameter.setValueNotifyingHost(parameter.getDefaultValue() < 0.5f ? 0.75f : 0.25f);
        saved.push_back(shown(parameter, parameter.getValue()));
        EXPECT_NE(saved.back(), shown(parameter, parameter.getDefaultValue())) << parameter.getName(1024);
    }
    juce::MemoryBlock state;
    instance->getStateInformation(state);
    ASSERT_GT(state.getSize(), 0u);

    for (int i = 0; i < layoutSize; ++i)
        parameters[i]->setValueNotifyingHost(parameters[i]->getDefaultValue());
    instance->setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    for (int i = 0; i < layoutSize; ++i)
        EXPECT_EQ(shown(*parameters[i], parameters[i]->getValue()), saved[static_cast<size_t>(i)])
            << parameters[i]->getName(1024);
}
