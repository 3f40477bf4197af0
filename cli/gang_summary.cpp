/*
 * Collects one row of five text cells for each labelled unit and, when the run finishes, prints
 * them as one aligned table. Unit() just stores rows, since a column's width depends on its widest
 * cell; Finish() adds the headings, measures, pads and prints. An optional value that a unit lacks
 * is already "-" when its row is stored.
 */
#include "gang_summary.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "cli_texts.h"
#include "console_interface.h"

namespace pellam {
namespace {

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

Result<void> GangTable::Unit(const RoundSettings&, const UnitRecord& record) {
    if (!record.unit.label.empty()) {
        rows_.push_back({record.unit.name, ResultText(CliTexts(), record.report),
                         CellText(record.unit.serial), CellText(record.report.pagesWritten),
                         MillisecondsCell(WireMilliseconds(record.report))});
    }
    return {};
}

void GangTable::Finish(int, const std::string&) {
    if (rows_.empty()) {
        return;
    }
    // The headings go in as row 0, so they count towards the widths like the other cells; their
    // order must match the cells stored in Unit().
    rows_.insert(rows_.begin(),
                 {Say(TextId::ColumnUnit), Say(TextId::ColumnResult), Say(TextId::ColumnSerial),
                  Say(TextId::ColumnPagesWritten), Say(TextId::ColumnWireTime)});
    std::array<std::size_t, kColumns> widths{};
    for (const auto& row : rows_) {
        for (std::size_t column = 0; column < kColumns; ++column) {
            widths[column] = std::max(widths[column], TerminalWidth(row[column]));
        }
    }
    std::string table;
    for (const auto& row : rows_) {
        std::string line;
        for (std::size_t column = 0; column < kColumns; ++column) {
            line += row[column];
            if (column + 1 < kColumns) {
                // With a width of 6, a cell of 4 gets 6 - 4 + 2 = 4 spaces; the last column gets
                // none, so no padding trails a line.
                line += std::string(widths[column] - TerminalWidth(row[column]) + 2, ' ');
            }
        }
        table += (table.empty() ? "" : "\n") + line;
    }
    consolePrinter().line(stdout, "\n" + table);
}

}  // namespace pellam
