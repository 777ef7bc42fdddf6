// Writes the reference file of the engine's phrases, from the engine as it is
// built. Run it only when a change of sound is meant:
//   build/tests/write_reference_phrases tests/reference/phrases.bin
#include "Phrases.h"

#include <cinttypes>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }

    std::vector<reference::Stored> stored;
    for (const reference::Rendered& r : reference::renderAll())
    {
        stored.push_back(reference::summarise(r));
        std::printf("%-50s %8zu frames  %016" PRIx64 "\n", r.name.c_str(), r.left.size(), stored.back().outputHash);
    }

    if (!reference::write(argv[1], stored))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("wrote %s\n", argv[1]);
    return 0;
}
