#pragma once
// The puzzle dependency chart: every step the explorer found as a box, an arrow from each
// step to the steps it makes possible, the steps of one hint in one frame, soft-locks in
// red. Laid out by Graphviz's dot.

#include <functional>
#include <string>

#include "qa/explore/explore.h"

namespace wr {

struct ChartNames {
    std::function<std::string(const ExploreStep&)> step;  // a box's text
    std::function<std::string(int hint)> hint;            // a frame's title
};

// The chart in Graphviz's language.
std::string chartDot(const ExploreReport& report, const ChartNames& names);

// Runs dot on DOT and writes the SVG to PATH; false with WHY (dot missing or failing).
bool drawChart(const std::string& dot, const std::string& svgPath, std::string& why);

}  // namespace wr
