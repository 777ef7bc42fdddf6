// The instrument's own editor as a host opens it through the built module:
// created, shown in a window, resized by the host through the editor's
// constraints, closed and opened again. A window needs a display: on Linux
// these tests run under a virtual X server (xvfb-run, see CMakeLists.txt).
#include "HostedPlugin.h"
#include "../MessagePump.h"

#include <memory>

#if JUCE_LINUX
void ignoreXErrors(); // IgnoreXErrors.cpp

class HostEditorWindow : public HostedPlugin
{
protected:
    static void SetUpTestSuite()
    {
        ignoreXErrors(); // as a JUCE host application does
        HostedPlugin::SetUpTestSuite();
    }
};
#else
using HostEditorWindow = HostedPlugin;
#endif

TEST_F(HostEditorWindow, TheInstrumentOpensItsOwnEditor)
{
    const auto instance = createInstance(44100.0, 512);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    // A new instance's editor opens at half the design size.
    EXPECT_EQ(editor->getWidth(), 940);
    EXPECT_EQ(editor->getHeight(), 530);
    editor.reset();
    dispatchPendingMessages();
}

#if JUCE_LINUX
TEST_F(HostEditorWindow, ResizesWithinItsConstraintsAndReopensAtItsSize)
{
    const auto instance = createInstance(44100.0, 512);
    ASSERT_NE(instance, nullptr);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        {
            juce::DocumentWindow window("Quelbar", juce::Colours::black, 0);
            window.setContentNonOwned(editor.get(), true);
            window.setVisible(true);
            dispatchMessagesFor(300);
            EXPECT_EQ(editor->getWidth(), round == 0 ? 940 : 1000);
            EXPECT_EQ(editor->getHeight(), round == 0 ? 530 : 564);

            // A square asked for: the editor's constraints make it landscape.
            editor->setSize(1000, 1000);
            dispatchMessagesFor(300);
            EXPECT_EQ(editor->getWidth(), 1000);
            EXPECT_EQ(editor->getHeight(), 564);

            window.clearContentComponent();
        }
        editor.reset();
        dispatchMessagesFor(100);
    }
}
#endif
