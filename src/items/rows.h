#pragma once
// Finding the row of a puzzle table: by its number (placements, taps, replays) or by the
// item key it belongs to (pickups). A number or key without a row finds nothing.

#include <string_view>
#include <vector>

namespace wr {

template <class Row>
const Row* rowNumbered(const std::vector<Row>& rows, int number) {
    for (const Row& row : rows)
        if (row.number == number) return &row;
    return nullptr;
}

template <class Row>
const Row* rowFor(const std::vector<Row>& rows, std::string_view key) {
    for (const Row& row : rows)
        if (key == row.key) return &row;
    return nullptr;
}

}  // namespace wr
