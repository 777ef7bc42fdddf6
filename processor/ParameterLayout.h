// The 101 host parameters in their fixed order. The order is a contract: the
// parameter tree adds them to the processor in it, the processor keeps its
// list of IDs in it, and the editor attaches its controls in it.
#pragma once

#include <array>

// The item list of a choice parameter.
enum class ItemList
{
    none, // a float parameter
    glideSync,
    lfoSync,
    loop,
    voices,
    freeLegato,
    freeSync,
    offOn
};

// One host parameter. Numbers are single precision, stored as written; the
// default of a float is a plain value in its own units, that of a choice the
// index of its default item.
struct HostParameter
{
    const char* id;
    const char* name;
    ItemList items;
    float start;
    float end;
    float interval;
    float skew;
    float defaultValue;
    const char* label;
};

constexpr int hostParameterCount = 101;

extern const std::array<HostParameter, hostParameterCount> hostParameters;
