// The engine's phrases against the reference file of what the engine gave
// for them: every perform result the same, every output bit the same.
#include "Phrases.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(ReferencePhrases, RenderAsTheReferenceHasThem)
{
    std::vector<reference::Stored> expected;
    ASSERT_TRUE(reference::read(QUELBAR_REFERENCE_FILE, expected)) << QUELBAR_REFERENCE_FILE;

    const std::vector<reference::Rendered> rendered = reference::renderAll();
    ASSERT_EQ(rendered.size(), expected.size());

    for (size_t i = 0; i < rendered.size(); ++i)
    {
        const reference::Rendered& r = rendered[i];
        const reference::Stored& e = expected[i];
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.name, e.name);
        ASSERT_EQ(r.left.size(), e.frames);
        EXPECT_EQ(reference::hashCodes(r), e.codesHash);

        // Every stored frame within 1e-9; the first one that is not, shown.
        const reference::Stored now = reference::summarise(r);
        ASSERT_EQ(now.left.size(), e.left.size());
        ASSERT_EQ(now.right.size(), e.right.size());
        for (size_t k = 0; k < e.left.size(); ++k)
        {
            ASSERT_NEAR(now.left[k], e.left[k], 1e-9) << "left, frame " << k * reference::stride;
            ASSERT_NEAR(now.right[k], e.right[k], 1e-9) << "right, frame " << k * reference::stride;
        }

        EXPECT_EQ(now.outputHash, e.outputHash) << "not bit for bit";
    }
}
} // namespace
