#include "gang_summary.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "cli_texts.h"

namespace pellam {
namespace {

constexpr std::size_t kColumns = 5;
using Row = std::array<std::string, kColumns>;

template <typename T>
std::string CellText(const std::optional<T>& value) {
    return value ? std::to_string(*value) : "-";
}

std::string MillisecondsCell(const std::optional<double>& milliseconds) {
    if (!milliseconds) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *milliseconds);
    return text;
}

}  // namespace

std::string GangSummaryTable(const std::vector<UnitSummary>& units) {
    std::vector<Row> rows{{Say(TextId::ColumnUnit), Say(TextId::ColumnResult),
                           Say(TextId::ColumnSerial), Say(TextId::ColumnPagesWritten),
                           Say(TextId::ColumnWireTime)}};
    for (const UnitSummary& unit : units) {
        rows.push_back({unit.unit, unit.result, CellText(unit.serial), CellText(unit.pagesWritten),
                        MillisecondsCell(unit.wireMilliseconds)});
    }
    std::array<std::size_t, kColumns> widths{};
    for (const Row& row : rows) {
        for (std::size_t column = 0; column < kColumns; ++column) {
            widths[column] = std::max(widths[column], TerminalWidth(row[column]));
        }
    }
    std::string table;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t column = 0; column < kColumns; ++column) {
            line += row[column];
            if (column + 1 < kColumns) {
                line += std::string(widths[column] - TerminalWidth(row[column]) + 2, ' ');
            }
        }
        table += (table.empty() ? "" : "\n") + line;
    }
    return table;
}

}  // namespace pellam
