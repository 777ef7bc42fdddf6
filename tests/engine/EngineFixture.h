/*
 * Gives each engine test a fresh engine at 44100 Hz, destroyed after the test, and looks
 * parameters up by name so that tests can read and set them.
 */
#pragma once

#include "SynthEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// One engine per test, created at 44100 Hz.
struct EngineTest : ::testing::Test
{
    SynthEngine* engine = nullptr;

    void SetUp() override
    {
        engine = SynthEngine::create(44100.0);
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override { SynthEngine::destroy(engine); }

    int32_t indexOf(const std::string& name) const
    {
        for (int32_t i = 0; i < SynthEngine::numParams(); ++i)
            if (name == SynthEngine::getParameterName(engine, i))
                return i;
        ADD_FAILURE() << "no parameter " << name;
        return -1;
    }

    double get(int32_t index) const
    {
        // The sentinel shows up in a failing check if getParameter leaves value unwritten.
        double value = -12345.0;
        SynthEngine::getParameter(engine, index, &value);
        return value;
    }
    double get(const std::string& name) const { return get(indexOf(name)); }
    void set(const std::string& name, double value) { SynthEngine::setParameter(engine, indexOf(name), value); }
};
