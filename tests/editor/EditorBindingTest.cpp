// Which control each host parameter moves, seen from outside: a parameter
// changed by the host must move exactly one control, the one that shows that
// parameter, and that control moves the parameter back. A control made out of
// turn would shift every later binding.
#include "EditorFixture.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace
{
enum class Kind { knob, box, toggle };

struct Expected
{
    const char* id;
    Kind kind;
    // A knob's caption, a toggle's text, or a box's second item.
    const char* text;
};

constexpr const char* amount = "A\nM\nO\nU\nN\nT";
constexpr const char* gain = "G\nA\nI\nN";

// The front panel: the captions, texts and lists a player sees with each
// parameter (a box by its list: "2" the glide syncs, "Legato", "Sync" the
// envelope loops, "2 voices").
// clang-format off
const Expected frontPanel[] = {
    {"AADetune", Kind::knob, "Detune"}, {"AAGlide", Kind::knob, ""}, {"AAGlideSync", Kind::box, "2"},
    {"AALegato", Kind::box, "Legato"},
    {"DetuneB", Kind::knob, "Detune"}, {"GlideB", Kind::knob, ""}, {"GlideSyncB", Kind::box, "2"},
    {"LegatoB", Kind::box, "Legato"},
    {"DetuneC", Kind::knob, "Detune"}, {"GlideC", Kind::knob, ""}, {"GlideSyncC", Kind::box, "2"},
    {"LegatoC", Kind::box, "Legato"},
    {"AAOscApitch", Kind::knob, "Pitch"}, {"AAOscAfine", Kind::knob, "Fine"}, {"AAOscAwidth", Kind::knob, "Width"},
    {"AAOscApulse", Kind::knob, "Pulse"}, {"AAOscAamount", Kind::knob, "LFO Amount"},
    {"AAOscAspeed", Kind::knob, " "}, {"AAOscAspeedSync", Kind::knob, " "}, {"AAOscASync", Kind::toggle, "LFO Speed"},
    {"AAOscAlfoShape", Kind::knob, "LFO Shape"}, {"AAOscAvol", Kind::knob, "Volume"}, {"OscApan", Kind::knob, "Pan"},
    {"OscBpitch", Kind::knob, "Pitch"}, {"OscBfine", Kind::knob, "Fine"}, {"OscBwidth", Kind::knob, "Width"},
    {"OscBpulse", Kind::knob, "Pulse"}, {"OscBamount", Kind::knob, "LFO Amount"},
    {"OscBspeed", Kind::knob, " "}, {"OscBspeedSync", Kind::knob, " "}, {"OscBSync", Kind::toggle, "LFO Speed"},
    {"OscBlfoShape", Kind::knob, "LFO Shape"}, {"OscBvol", Kind::knob, "Volume"}, {"OscBpan", Kind::knob, "Pan"},
    {"OscCpitch", Kind::knob, "Pitch"}, {"OscCfine", Kind::knob, "Fine"}, {"OscCwidth", Kind::knob, "Width"},
    {"OscCpulse", Kind::knob, "Pulse"}, {"OscCamount", Kind::knob, "LFO Amount"},
    {"OscCspeed", Kind::knob, " "}, {"OscCspeedSync", Kind::knob, " "}, {"OscCSync", Kind::toggle, "LFO Speed"},
    {"OscClfoShape", Kind::knob, "LFO Shape"}, {"OscCvol", Kind::knob, "Volume"}, {"OscCpan", Kind::knob, "Pan"},
    {"AACutoff", Kind::knob, "Cutoff"}, {"AARes", Kind::knob, "Res"}, {"AASlope", Kind::knob, "Character"},
    {"AAKey", Kind::knob, "Key"}, {"AAHighpass", Kind::knob, "HP"}, {"AACombo", Kind::toggle, "C\nO\nM\nB\nO"},
    {"AAFilterAttack", Kind::knob, "Attack"}, {"AAFilterDecay", Kind::knob, "Decay"},
    {"AAFilterSustain", Kind::knob, "Sustain"}, {"AAFilterRelease", Kind::knob, "Release"},
    {"AAFilterLoop", Kind::box, "Sync"}, {"AAFilterAmount", Kind::knob, amount},
    {"AAAmpAttack", Kind::knob, ""}, {"AAAmpDecay", Kind::knob, ""}, {"AAAmpSustain", Kind::knob, ""},
    {"AAAmpRelease", Kind::knob, ""}, {"AAAmpLoop", Kind::box, "Sync"}, {"AAGain", Kind::knob, gain},
    {"Drive", Kind::toggle, ""},
    {"OscAvolAttack", Kind::knob, "Attack"}, {"OscAvolDecay", Kind::knob, "Decay"},
    {"OscAvolSustain", Kind::knob, "Sustain"}, {"OscAvolRelease", Kind::knob, "Release"},
    {"OscAvolLoop", Kind::box, "Sync"}, {"OscAvolAmount", Kind::knob, gain},
    {"OscApitchAttack", Kind::knob, "Attack"}, {"OscApitchDecay", Kind::knob, "Decay"},
    {"OscApitchSustain", Kind::knob, "Sustain"}, {"OscApitchRelease", Kind::knob, "Release"},
    {"OscApitchLoop", Kind::box, "Sync"}, {"OscApitchAmount", Kind::knob, gain},
    {"OscBvolAttack", Kind::knob, "Attack"}, {"OscBvolDecay", Kind::knob, "Decay"},
    {"OscBvolSustain", Kind::knob, "Sustain"}, {"OscBvolRelease", Kind::knob, "Release"},
    {"OscBvolLoop", Kind::box, "Sync"}, {"OscBvolAmount", Kind::knob, gain},
    {"OscBpitchAttack", Kind::knob, "Attack"}, {"OscBpitchDecay", Kind::knob, "Decay"},
    {"OscBpitchSustain", Kind::knob, "Sustain"}, {"OscBpitchRelease", Kind::knob, "Release"},
    {"OscBpitchLoop", Kind::box, "Sync"}, {"OscBpitchAmount", Kind::knob, gain},
    {"OscCvolAttack", Kind::knob, "Attack"}, {"OscCvolDecay", Kind::knob, "Decay"},
    {"OscCvolSustain", Kind::knob, "Sustain"}, {"OscCvolRelease", Kind::knob, "Release"},
    {"OscCvolLoop", Kind::box, "Sync"}, {"OscCvolAmount", Kind::knob, gain},
    {"OscCpitchAttack", Kind::knob, "Attack"}, {"OscCpitchDecay", Kind::knob, "Decay"},
    {"OscCpitchSustain", Kind::knob, "Sustain"}, {"OscCpitchRelease", Kind::knob, "Release"},
    {"OscCpitchLoop", Kind::box, "Sync"}, {"OscCpitchAmount", Kind::knob, gain},
    {"AAPolo", Kind::box, "2 voices"},
};
// clang-format on

// Hears every knob, box and toggle of the editor.
struct ControlWatcher : juce::Slider::Listener, juce::ComboBox::Listener, juce::Button::Listener
{
    explicit ControlWatcher(juce::Component& editor) : editor(editor)
    {
        listen([this](auto& control) { control.addListener(this); });
    }

    ~ControlWatcher() override
    {
        listen([this](auto& control) { control.removeListener(this); });
    }

    // Calls change with every knob, box and toggle of the editor.
    template <typename Change>
    void listen(Change change)
    {
        for (juce::Component* child : editor.getChildren())
        {
            if (auto* slider = dynamic_cast<juce::Slider*>(child))
                change(*slider);
            else if (auto* box = dynamic_cast<juce::ComboBox*>(child))
                change(*box);
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(child))
                change(*toggle);
        }
    }

    void sliderValueChanged(juce::Slider* slider) override { moved.push_back(slider); }
    void comboBoxChanged(juce::ComboBox* box) override { moved.push_back(box); }
    void buttonClicked(juce::Button* button) override { moved.push_back(button); }

    juce::Component& editor;
    std::vector<juce::Component*> moved;
};

// What a control shows of itself: its kind and its text as in the table (a
// knob's caption is the label made right after it).
std::pair<Kind, juce::String> faceOf(juce::Component& control)
{
    if (auto* box = dynamic_cast<juce::ComboBox*>(&control))
        return {Kind::box, box->getItemText(1)};
    if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&control))
        return {Kind::toggle, toggle->getButtonText()};
    const juce::Component& editor = *control.getParentComponent();
    const auto* caption = dynamic_cast<juce::Label*>(editor.getChildComponent(editor.getIndexOfChildComponent(&control) + 1));
    return {Kind::knob, caption != nullptr ? caption->getText() : "(no caption)"};
}

// A value the parameter does not hold now.
float distinctValue(const juce::RangedAudioParameter& parameter)
{
    return parameter.getValue() < 0.5f ? 0.8f : 0.2f;
}

// The host parameters' values, by ID.
std::map<juce::String, float> allValues(TovkAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (const Expected& row : frontPanel)
        values[row.id] = hostValue(processor, row.id);
    return values;
}

// The parameters whose values differ between two moments.
std::vector<juce::String> changedBetween(const std::map<juce::String, float>& before,
                                         const std::map<juce::String, float>& after)
{
    std::vector<juce::String> changed;
    for (const auto& [id, value] : before)
        if (after.at(id) != value)
            changed.push_back(id);
    return changed;
}

using Bindings = std::map<juce::String, juce::Component*>;

// Moves every parameter from the host side and checks that exactly its own
// control followed; returns which control that was.
Bindings checkHostToControls(TovkAudioProcessor& processor, GUI& editor)
{
    Bindings bindings;
    std::set<juce::Component*> used;
    ControlWatcher watcher(editor);
    for (const Expected& row : frontPanel)
    {
        SCOPED_TRACE(row.id);
        juce::RangedAudioParameter& parameter = *processor.valueTreeState.getParameter(row.id);
        watcher.moved.clear();
        parameter.setValueNotifyingHost(distinctValue(parameter));
        dispatchPendingMessages();

        if (watcher.moved.size() != 1)
        {
            ADD_FAILURE() << watcher.moved.size() << " controls moved";
            continue;
        }
        juce::Component& control = *watcher.moved.front();
        const auto [kind, text] = faceOf(control);
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(text, juce::String(row.text));
        EXPECT_TRUE(used.insert(&control).second) << "a second parameter moved the same control";
        bindings[row.id] = &control;

        // The control shows the value the parameter now has.
        const float plain = parameter.convertFrom0to1(parameter.getValue());
        if (auto* slider = dynamic_cast<juce::Slider*>(&control))
        {
            EXPECT_NEAR(slider->getValue(), plain, 1e-3);
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*>(&control))
        {
            EXPECT_EQ(toggle->getToggleState(), plain >= 0.5f);
        }
        else if (auto* box = dynamic_cast<juce::ComboBox*>(&control))
        {
            EXPECT_EQ(box->getNumItems(), parameter.getNumSteps());
        }
    }
    return bindings;
}
} // namespace

TEST_F(EditorTest, EveryHostParameterMovesExactlyItsOwnControl)
{
    ASSERT_EQ(std::size(frontPanel), static_cast<size_t>(hostParameterCount)); // a row for every parameter
    GUI& gui = open();
    const Bindings bindings = checkHostToControls(*processor, gui);
    ASSERT_EQ(bindings.size(), static_cast<size_t>(hostParameterCount));

    // And back: a player's move reaches that parameter and no other.
    struct Move
    {
        const char* id;
        std::function<void(juce::Component&)> act;
        float expected;
    };
    const auto slideTo = [](double value) {
        return [value](juce::Component& c) { dynamic_cast<juce::Slider&>(c).setValue(value); };
    };
    const auto pick = [](int itemId) {
        return [itemId](juce::Component& c) { dynamic_cast<juce::ComboBox&>(c).setSelectedId(itemId); };
    };
    const auto click = [](juce::Component& c) { dynamic_cast<juce::Button&>(c).triggerClick(); };
    // (The host moves above left both toggles on.)
    const Move moves[] = {
        {"AASlope", slideTo(18.0), 18.0f},        {"OscBpitch", slideTo(-7.0), -7.0f},
        {"OscCvolSustain", slideTo(0.25), 0.25f}, {"AAPolo", pick(16), 15.0f},
        {"AAAmpLoop", pick(7), 6.0f},             {"LegatoC", pick(1), 0.0f},
        {"AACombo", click, 0.0f},                 {"Drive", click, 0.0f},
    };
    for (const Move& move : moves)
    {
        SCOPED_TRACE(move.id);
        const auto before = allValues(*processor);
        move.act(*bindings.at(move.id));
        dispatchPendingMessages();
        const auto after = allValues(*processor);
        EXPECT_EQ(changedBetween(before, after), std::vector<juce::String>{move.id});
        EXPECT_FLOAT_EQ(after.at(move.id), move.expected);
    }
}

// Every editor of an instance binds the same way, and opens at the size the
// last one had.
TEST_F(EditorTest, ReopeningBindsTheSameControlsAtTheLastSize)
{
    open().setSize(1200, 677);
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        GUI& gui = open();
        EXPECT_EQ(gui.getWidth(), 1200);
        EXPECT_EQ(gui.getHeight(), 677);
        checkHostToControls(*processor, gui);
    }
}
