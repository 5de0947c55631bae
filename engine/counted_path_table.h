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

// Builds a table from texts. A table of string literals is made at compile time (define it constinit):
// a text too long for its slot does not compile. One of texts defined elsewhere (the edition's) is
// made when the program starts; their lengths are checked where they are defined.
template <std::size_t N>
constexpr CountedPathTable<N> MakeCountedPathTable(const char* const (&texts)[N])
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
