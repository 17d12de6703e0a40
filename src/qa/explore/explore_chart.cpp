/*
 * Turns an exploration report into Graphviz text and has the dot program draw it. chartDot works
 * only in memory and names each box by its step's index in the report, the same index the report's
 * arrows use. drawChart puts such text in a temporary file, runs dot on it in a child process and
 * blocks until that ends.
 */
#include "qa/explore/explore_chart.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace wr {

namespace {

// Backslashes are doubled, so a Graphviz escape such as \l in a name prints as typed; only a real
// newline breaks the line.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string chartDot(const ExploreReport& report, const ChartNames& names) {
    std::string out = "digraph puzzle {\n";
    out += "  graph [rankdir=TB, fontname=\"BIZ UDGothic\", fontsize=12, nodesep=0.25, ranksep=0.35];\n";
    out +=
        "  node [shape=box, style=\"rounded,filled\", fillcolor=\"#f6f0e4\", color=\"#5b3f73\", "
        "fontname=\"BIZ UDGothic\", fontsize=11];\n";
    out += "  edge [color=\"#5b3f73\", arrowsize=0.6];\n";
    // Restarts and waits are not steps of the puzzle; leave out what only they reach.
    std::set<int> shown;
    for (size_t i = 0; i < report.steps.size(); ++i)
        if (report.steps[i].kind != "restart") shown.insert(static_cast<int>(i));
    // The map is sorted, so steps with hint 0 come first and are written outside a frame.
    std::map<int, std::vector<int>> byHint;
    for (int i : shown) byHint[report.steps[size_t(i)].hint].push_back(i);
    auto node = [&](int i) {
        const ExploreStep& s = report.steps[size_t(i)];
        std::string attrs = "label=" + quote(names.step ? names.step(s) : s.id);
        if (s.softLock) attrs += ", color=\"#c0392b\", fillcolor=\"#f9d6d2\", fontcolor=\"#8e1b10\", penwidth=2";
        if (s.kind == "ending") attrs += ", shape=doubleoctagon, fillcolor=\"#f2c14e\"";
        return "    s" + std::to_string(i) + " [" + attrs + "];\n";
    };
    for (auto& [hint, steps] : byHint) {
        if (hint > 0) {
            // Graphviz draws a frame only around subgraphs whose name starts with "cluster", so
            // keep that prefix.
            out += "  subgraph cluster_hint" + std::to_string(hint) + " {\n";
            out += "    label=" + quote(names.hint ? names.hint(hint) : "hint " + std::to_string(hint)) +
                   "; style=\"rounded,dashed\"; color=\"#8f7aa3\"; fontsize=10;\n";
        }
        for (int i : steps) out += node(i);
        if (hint > 0) out += "  }\n";
    }
    // Both ends must be shown: dot would otherwise create a bare box for the undeclared one.
    for (auto [a, b] : report.enables)
        if (shown.count(a) && shown.count(b)) out += "  s" + std::to_string(a) + " -> s" + std::to_string(b) + ";\n";
    out += "}\n";
    return out;
}

bool drawChart(const std::string& dot, const std::string& svgPath, std::string& why) {
    namespace fs = std::filesystem;
    const fs::path source = fs::path(svgPath).string() + ".dot";
    {
        // The inner scope closes the stream, so the text is flushed before dot reads it.
        std::ofstream out(source, std::ios::binary);
        if (!(out << dot)) {
            why = "cannot write " + source.string();
            return false;
        }
    }
    const pid_t child = fork();
    if (child < 0) {
        why = "cannot start dot";
        return false;
    }
    if (child == 0) {
        // A .png path gets a picture to look at; anything else the SVG.
        const bool png = fs::path(svgPath).extension() == ".png";
        execlp("dot", "dot", png ? "-Tpng" : "-Tsvg", "-o", svgPath.c_str(), source.c_str(),
               static_cast<char*>(nullptr));
        // Reached only if execlp fails; _exit keeps the child from flushing stdio buffers copied
        // from the parent, and 127 tells the parent that dot did not start.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::error_code ec;
    // The error code overload does not throw, so a failed removal leaves the result unchanged.
    fs::remove(source, ec);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = WIFEXITED(status) && WEXITSTATUS(status) == 127
                  ? "Graphviz's dot is not installed (scripts/install-deps installs it)"
                  : "dot could not lay out the chart";
        return false;
    }
    return true;
}

}  // namespace wr
