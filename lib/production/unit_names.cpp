/*
 * Names attached programmers for display and finds them again from what a user typed. Names are
 * compared and shown in their escaped form, so what is printed can be typed back. ChooseUnits
 * resolves one entry to device indexes, ProgrammerEntries splits a list into such entries, and
 * SelectorFor goes the other way, from an index to a text that ChooseUnits resolves to that same
 * unit.
 */
#include "production/unit_names.h"

#include <algorithm>
#include <cstdio>

#include "link/programmer_model.h"

namespace pellam {
namespace {

constexpr std::string_view kNamePrefix = "name:";

// False for an empty text, which keeps std::stoi in ChooseUnits from being called on one, where it
// would throw.
bool AllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> EscapedNames(const DeviceList& programmers) {
    std::vector<std::string> names;
    for (int i = 0; i < programmers.count(); ++i) {
        names.push_back(EscapedName(programmers.NameAt(i)));
    }
    return names;
}

}  // namespace

std::string EscapedName(std::string_view name) {
    std::string escaped;
    for (const char c : name) {
        // Made unsigned first: where char is signed, the bytes of a UTF-8 name above 0x7F would be
        // negative and be escaped as control characters. A tab becomes \x09.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// Empty when the device has no known model.
std::string ModelName(const DeviceList& programmers, int index) {
    const ProgrammerModel* model = programmers.ModelAt(index);
    return model ? std::string(model->name()) : std::string();
}

std::vector<std::string> UnitLabels(const DeviceList& programmers) {
    const std::vector<std::string> names = EscapedNames(programmers);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only shared names get their index added: U0, U0 and U1 become U0#0, U0#1 and U1.
        const bool shared = std::count(names.begin(), names.end(), names[i]) > 1;
        labels.push_back(shared ? names[i] + "#" + std::to_string(i) : names[i]);
    }
    return labels;
}

Result<std::vector<int>, CodedError> ChooseUnits(const std::string& programmer,
                                                 const DeviceList& programmers,
                                                 const MessageTexts& texts) {
    const int count = programmers.count();
    if (programmer == "all") {
        std::vector<int> units;
        for (int i = 0; i < count; ++i) {
            units.push_back(i);
        }
        return units;
    }
    // The length is checked before std::stoi, so a long run of digits cannot throw; it also means
    // "007" is not attached rather than index 7.
    if (AllDigits(programmer)) {
        // An index, never a name: a unit named "2" must not stand in for the unit at index 2.
        if (programmer.size() <= 2 && std::stoi(programmer) < count) {
            return std::vector{std::stoi(programmer)};
        }
        return Failure{
            CodedError{kExitNoProgrammer, texts.Text(TextId::ProgrammerNotAttached, {programmer})}};
    }
    // The prefix reaches units whose name would be taken otherwise, such as "name:2" or
    // "name:all".
    const std::string name =
        programmer.starts_with(kNamePrefix) ? programmer.substr(kNamePrefix.size()) : programmer;
    const std::vector<std::string> names = EscapedNames(programmers);
    const std::vector<std::string> labels = UnitLabels(programmers);
    std::vector<int> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A label singles out one of several units with the same name, while the bare shared name
        // matches them all and fails below.
        if (labels[i] == name || names[i] == name) {
            found.push_back(static_cast<int>(i));
        }
    }
    if (found.size() == 1) {
        return found;
    }
    if (found.empty()) {
        return Failure{
            CodedError{kExitNoProgrammer, texts.Text(TextId::ProgrammerNotAttached, {name})}};
    }
    return Failure{CodedError{kExitUsage, texts.Text(TextId::ProgrammersShareName,
                                                     {std::to_string(found.size()), name})}};
}

std::vector<std::string> ProgrammerEntries(const std::string& list) {
    std::vector<std::string> entries;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        // Without a further comma `end` is the list's size, and `begin` then moves past it and
        // ends the loop. "U0, U1" gives the pieces 0 to 2 and 3 to 6, the second losing its
        // leading space.
        const std::size_t end = std::min(list.find(',', begin), list.size());
        std::string entry = list.substr(begin, end - begin);
        entry.erase(0, entry.find_first_not_of(' '));
        entry.erase(entry.find_last_not_of(' ') + 1);
        if (!entry.empty()) {
            entries.push_back(entry);
        }
        begin = end + 1;
    }
    return entries;
}

std::string SelectorFor(int index, const DeviceList& programmers) {
    const std::string name = EscapedNames(programmers)[static_cast<std::size_t>(index)];
    // The name is tried out and kept only when it leads back to this unit alone. A shared name, or
    // a unit named "2" at index 0, falls back to the index. The message texts do not matter, since
    // a failure is dropped here.
    if (const auto units = ChooseUnits(name, programmers, MessageTexts(false));
        units && *units == std::vector{index}) {
        return name;
    }
    return std::to_string(index);
}

}  // namespace pellam
