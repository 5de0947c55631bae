// The layout of the setup's built-in file tables: a signed 32-bit count, then that many
// 260-byte slots, each a NUL-terminated ANSI text padded with zeros.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kPathSlotSize = 260;

template <std::size_t N>
struct CountedPathTable {
    std::int32_t count;
    char slots[N][kPathSlotSize];
};

// Builds a table at compile time from string literals; a text too long for its slot does not compile.
template <std::size_t N>
consteval CountedPathTable<N> MakeCountedPathTable(const char* const (&texts)[N])
{
    CountedPathTable<N> table{};
    table.count = static_cast<std::int32_t>(N);
    for (std::size_t i = 0; i < N; ++i) {
        std::size_t length = 0;
        while (texts[i][length] != '\0') ++length;
        if (length >= kPathSlotSize) throw "table entry does not fit its slot";
        for (std::size_t j = 0; j < length; ++j) table.slots[i][j] = texts[i][j];
    }
    return table;
}
