// What the preset strip tells a musician when a preset file was not saved or
// not loaded, and what it asks before it replaces one: why (or the
// question) in plain words, then the folder and the file's name on lines of
// their own, each shortened in the middle to a width that keeps the message
// box a sensible size whatever the path.
#pragma once

#include "presets/PresetManager.h"

#include <juce_graphics/juce_graphics.h>

// The reason and what to do about it, in a sentence or two.
juce::String presetProblemReason(PresetManager::Problem problem, const juce::String& productName);

// The whole message: the reason, an empty line, "Folder: ..." and "File: ...",
// every line at most lineWidth pixels wide in font (the reason's words
// wrapped, the folder and the file's name shortened in the middle), which
// is as wide as JUCE's message box then lays its text out.
juce::String presetProblemMessage(PresetManager::Problem problem, const juce::String& productName,
                                  const juce::File& file, const juce::Font& font, float lineWidth);

// The question asked before an existing file is replaced, laid out as the
// messages above: the question, an empty line, the folder and the file's name.
juce::String presetReplaceQuestion(const juce::File& file, const juce::Font& font, float lineWidth);

// The text as it is when it fits width pixels of font; otherwise its start
// and its end around an ellipsis (one character, U+2026), as much of both as
// fits (the end a character longer when they cannot be even), cut between
// characters.
juce::String shortenedInTheMiddle(const juce::String& text, const juce::Font& font, float width);
