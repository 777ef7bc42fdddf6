#include "editor/SerifFont.h"

#include <BinaryData.h>

namespace
{
// The two faces, made once from the embedded files and released when JUCE
// shuts down (the fonts made from them keep what they use alive).
class EmbeddedSerifFaces : private juce::DeletedAtShutdown
{
public:
    EmbeddedSerifFaces()
    {
        regular = juce::Typeface::createSystemTypefaceFor(BinaryData::DejaVuSerif_ttf,
                                                          static_cast<size_t>(BinaryData::DejaVuSerif_ttfSize));
        boldFile = juce::Typeface::createSystemTypefaceFor(BinaryData::DejaVuSerifBold_ttf,
                                                           static_cast<size_t>(BinaryData::DejaVuSerifBold_ttfSize));
#if JUCE_WINDOWS
        // Windows keeps a face loaded from memory private to the process and
        // finds it by family and weight; the face JUCE makes from the bold
        // file carries no style, so its glyphs would come from the regular
        // weight. With both files loaded, the family asked for in bold is
        // the embedded bold face.
        bold = juce::Typeface::createSystemTypefaceFor(juce::Font(regular->getName(), "Bold", 10.0f));
#else
        bold = boldFile;
#endif
    }

    ~EmbeddedSerifFaces() override
    {
        clearSingletonInstance();
    }

    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr boldFile;
    juce::Typeface::Ptr bold;

    JUCE_DECLARE_SINGLETON(EmbeddedSerifFaces, false)
    JUCE_DECLARE_NON_COPYABLE(EmbeddedSerifFaces)
};

JUCE_IMPLEMENT_SINGLETON(EmbeddedSerifFaces)
} // namespace

juce::Font serifFont(float height, bool bold)
{
    auto* faces = EmbeddedSerifFaces::getInstance();
    return juce::Font(bold ? faces->bold : faces->regular).withHeight(height);
}
