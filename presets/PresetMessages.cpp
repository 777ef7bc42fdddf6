/*
 * Builds the texts of the preset strip's message boxes: a reason for each PresetManager::Problem,
 * and one layout shared by failure messages and the replace question. aboutFile puts the wrapped
 * reason first, then an empty line, then "Folder:" and "File:" lines that shortenedInTheMiddle
 * fits to lineWidth. All widths are measured in pixels of the font passed in, so the same text can
 * wrap or shorten differently in another font.
 */
#include "presets/PresetMessages.h"

namespace
{
// A single character, so a shortened text spends the ellipsis's width only once.
const juce::String ellipsis = juce::String::charToString(0x2026);

// The words of a text on lines of at most width pixels of font (a longer
// word on a line of its own).
juce::String wrapped(const juce::String& text, const juce::Font& font, float width)
{
    juce::StringArray lines;
    for (const juce::String& word : juce::StringArray::fromTokens(text, " ", ""))
    {
        // Greedy filling: a word joins the last line only when the joined text still fits.
        // Otherwise it starts a new line, even when the word alone is wider than width, so no line
        // is ever cut inside a word.
        if (!lines.isEmpty() && font.getStringWidthFloat(lines[lines.size() - 1] + " " + word) <= width)
            lines.set(lines.size() - 1, lines[lines.size() - 1] + " " + word);
        else
            lines.add(word);
    }
    return lines.joinIntoString("\n");
}

// The text's words wrapped, an empty line, then the folder and the file's
// name shortened in the middle.
juce::String aboutFile(const juce::String& text, const juce::File& file, const juce::Font& font, float lineWidth)
{
    // Folder and file name go on separate lines, so a long folder path cannot push the file's name
    // out of view when both are shortened.
    const juce::String folderLine = "Folder: " + file.getParentDirectory().getFullPathName();
    const juce::String fileLine = "File: " + file.getFileName();
    return wrapped(text, font, lineWidth) + "\n\n" + shortenedInTheMiddle(folderLine, font, lineWidth) + "\n"
           + shortenedInTheMiddle(fileLine, font, lineWidth);
}
} // namespace

juce::String presetProblemReason(PresetManager::Problem problem, const juce::String& productName)
{
    using Problem = PresetManager::Problem;
    switch (problem)
    {
    // With no reason, the message starts with the empty line and then shows the folder and the
    // file.
    case Problem::none:
        return {};
    case Problem::hiddenName:
        return "The preset lists leave out presets named \"Init\", so you would not find this one again. "
               "Choose another name.";
    case Problem::nameTooLong:
        return "The name is too long for the file system. Choose a shorter name.";
    case Problem::nameRefused:
        return "A file cannot have this name on every system: it holds one of < > : \" / \\ | ? * or a control "
               "character, ends in a dot or a space, or is a device name such as CON. Choose another name.";
    case Problem::notInACategory:
        return "A preset is saved directly in a category folder such as User, where the preset lists find it: "
               "not in a folder inside one, nor outside the preset folder. A name with \"/\" or \"\\\" in it "
               "makes such a folder. Choose another name.";
    case Problem::folderMissing:
        return "The folder does not exist and could not be made.";
    case Problem::folderNotWritable:
        return "The folder cannot be written to: it is read-only, or you may not save there.";
    case Problem::fileReadOnly:
        return "The preset there is read-only, or you may not change it: it is kept as it is. "
               "Choose another name.";
    case Problem::diskFull:
        return "The disk is full.";
    case Problem::folderInTheWay:
        return "A folder of that name is already there.";
    case Problem::notWritten:
        return "The preset could not be written.";
    case Problem::missing:
        return "The file is not there any more.";
    case Problem::unreadable:
        return "The file cannot be read: it is not a file, or you may not open it.";
    case Problem::notAPreset:
        // productName is inserted so the reason names the plugin whose preset format the file
        // lacks.
        return "This file is not a preset of " + productName + ".";
    case Problem::damaged:
        return "This preset file is damaged: " + productName + " cannot read it.";
    }
    // Reached only by a value that no case names; it gives an empty reason, just as none does.
    return {};
}


juce::String presetProblemMessage(PresetManager::Problem problem, const juce::String& productName,
                                  const juce::File& file, const juce::Font& font, float lineWidth)
{
    return aboutFile(presetProblemReason(problem, productName), file, font, lineWidth);
}

juce::String presetReplaceQuestion(const juce::File& file, const juce::Font& font, float lineWidth)
{
    return aboutFile("There's already a file of that name. Are you sure you want to overwrite it?", file, font,
                     lineWidth);
}

juce::String shortenedInTheMiddle(const juce::String& text, const juce::Font& font, float width)
{
    // A text that fits is returned unchanged, with no ellipsis added.
    if (font.getStringWidthFloat(text) <= width)
        return text;

    // The most characters kept, found by halving: start and end each get
    // half of them (the end one more).
    const auto shortened = [&text](int kept) {
        // For kept = 7, start is 3 and the end keeps 4, so an odd count gives the end the extra
        // character.
        const int start = kept / 2;
        return text.substring(0, start) + ellipsis + text.substring(text.length() - (kept - start));
    };
    // Binary search: fits is treated as fitting and tooMany as not fitting (the whole text failed
    // above). For length 10, kept is tried at 5, then 7 or 2, and so on until the two are
    // adjacent.
    int fits = 0;
    int tooMany = text.length();
    while (tooMany - fits > 1)
    {
        const int kept = (fits + tooMany) / 2;
        if (font.getStringWidthFloat(shortened(kept)) <= width)
            fits = kept;
        else
            tooMany = kept;
    }
    // When not even one character fits beside the ellipsis, fits stays 0 and only the ellipsis is
    // returned, even if it is wider than width.
    return shortened(fits);
}
