#include "testsupport/LineDiff.h"

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

// Lines with their line feeds kept, so that differing line ends are differing lines.
std::vector<std::string> linesWithEnds(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find('\n', start);
        const std::string::size_type next = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, next - start));
        start = next;
    }
    return lines;
}

std::string visible(const std::string& line) {
    std::string shown;
    for (const char c : line) {
        if (c == '\r')
            shown += "\\r";
        else if (c != '\n')
            shown += c;
    }
    if (line.empty() || line.back() != '\n')
        shown += " [no line end]";
    return shown;
}

enum class Change { same, removed, added };

// One line of the edit from expected to actual, with the indexes it stands at in both texts.
struct Step {
    Change change;
    std::size_t expectedIndex;
    std::size_t actualIndex;
};

// Beyond this many cells the longest-common-subsequence table is not made: the differing middle is then
// shown as removed and added whole.
constexpr std::size_t maxTableCells = 16u << 20;

// The steps from expected to actual: the common start and end as they are, the middle through the
// longest common subsequence of its lines.
std::vector<Step> editSteps(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const std::size_t n = a.size() - head - tail;
    const std::size_t m = b.size() - head - tail;

    std::vector<Step> steps;
    for (std::size_t k = 0; k < head; ++k)
        steps.push_back({Change::same, k, k});
    std::size_t i = 0;
    std::size_t j = 0;
    if ((n + 1) * (m + 1) <= maxTableCells) {
        std::vector<std::vector<std::size_t>> common(n + 1, std::vector<std::size_t>(m + 1, 0));
        for (std::size_t x = n; x-- > 0;) {
            for (std::size_t y = m; y-- > 0;)
                common[x][y] = a[head + x] == b[head + y] ? common[x + 1][y + 1] + 1
                                                          : std::max(common[x + 1][y], common[x][y + 1]);
        }
        while (i < n && j < m) {
            if (a[head + i] == b[head + j]) {
                steps.push_back({Change::same, head + i++, head + j++});
            } else if (common[i + 1][j] >= common[i][j + 1]) {
                steps.push_back({Change::removed, head + i++, head + j});
            } else {
                steps.push_back({Change::added, head + i, head + j++});
            }
        }
    }
    for (; i < n; ++i)
        steps.push_back({Change::removed, head + i, head + j});
    for (; j < m; ++j)
        steps.push_back({Change::added, head + n, head + j});
    for (std::size_t k = 0; k < tail; ++k)
        steps.push_back({Change::same, head + n + k, head + m + k});
    return steps;
}

constexpr std::size_t contextLines = 2;

} // namespace

std::string lineDiff(const std::string& expected, const std::string& actual) {
    if (expected == actual)
        return {};
    const std::vector<std::string> a = linesWithEnds(expected);
    const std::vector<std::string> b = linesWithEnds(actual);
    const std::vector<Step> steps = editSteps(a, b);

    // A step is shown when a change lies within the context distance of it.
    std::vector<bool> shown(steps.size(), false);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].change == Change::same)
            continue;
        const std::size_t from = k < contextLines ? 0 : k - contextLines;
        const std::size_t to = std::min(steps.size(), k + contextLines + 1);
        std::fill(shown.begin() + static_cast<std::ptrdiff_t>(from),
                  shown.begin() + static_cast<std::ptrdiff_t>(to), true);
    }
    std::string report = "--- expected\n+++ actual\n";
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (!shown[k])
            continue;
        const Step& step = steps[k];
        if (k == 0 || !shown[k - 1])
            report += "@@ expected line " + std::to_string(step.expectedIndex + 1) + ", actual line " +
                      std::to_string(step.actualIndex + 1) + " @@\n";
        switch (step.change) {
        case Change::same:
            report += "  " + visible(a[step.expectedIndex]) + "\n";
            break;
        case Change::removed:
            report += "- " + visible(a[step.expectedIndex]) + "\n";
            break;
        case Change::added:
            report += "+ " + visible(b[step.actualIndex]) + "\n";
            break;
        }
    }
    return report;
}

} // namespace testsupport
