/*
 * Reads the text that describes a simulated bench, a [timing] section and a [unit MODEL N] section
 * per programmer, into a BenchDescription. BenchParser goes line by line: a heading picks the
 * section, and the key lines after it fill either the bench's timing or the unit being built. A
 * unit joins the bench only when the next heading or the end of the text closes its section, since
 * some checks need all its keys. The first failure ends the run, and ParseBenchDescription then
 * returns a message with a line number instead of a half-read bench.
 */
#include "bench_file.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>

#include "chip_types.h"
#include "image_file.h"
#include "link/driver.h"

namespace pellam::sim {
namespace {

constexpr std::int64_t kMaxMicroseconds = 1'000'000;
// Times 1000 for the microseconds of the chip timing, this is 60,000,000, far inside 64 bits.
constexpr std::int64_t kMaxMilliseconds = 60'000;
constexpr std::int64_t kMaxCount = std::int64_t{1} << 40;

// The result is a view into the caller's text and must not outlive it. A carriage return counts as
// space, so lines ending in CR LF read the same as others. The cast is needed because isspace is
// undefined for the negative values a plain char can hold.
std::string_view Trim(std::string_view text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Decimal, or hexadecimal after "0x".
bool ParseNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum,
                 std::int64_t& number) {
    text = Trim(text);
    int base = 10;
    // A bare "0x" is too short for this, so it is read as decimal, stops at the x and is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::int64_t value = 0;
    // from_chars neither skips blanks nor knows the 0x prefix, hence the steps before it. It also
    // stops quietly at the first character that does not fit, so the end is compared too: "12ms"
    // is refused, not read as 12.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || status != std::errc() || end != text.data() + text.size() ||
        value < minimum || value > maximum) {
        return false;
    }
    // Written only on success; a refused text leaves the caller's value as it was.
    number = value;
    return true;
}

// The return value tells whether the word was understood; the setting itself goes into `flag`,
// which keeps its value otherwise.
bool ParseFlag(std::string_view text, bool& flag) {
    const std::string word = Lower(Trim(text));
    if (word == "1" || word == "true" || word == "yes" || word == "on") {
        flag = true;
        return true;
    }
    if (word == "0" || word == "false" || word == "no" || word == "off") {
        flag = false;
        return true;
    }
    return false;
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find_first_not_of(" \t", position);
        if (start == std::string_view::npos) {
            break;
        }
        // After the last word find_first_of gives npos, which min turns into the end of the text.
        const std::size_t end = std::min(text.find_first_of(" \t", start), text.size());
        words.push_back(text.substr(start, end - start));
        position = end;
    }
    return words;
}

// An image that does not exist yet still has one name: its folder's, links followed.
std::filesystem::path CanonicalImagePath(const std::filesystem::path& path) {
    // weakly_canonical resolves the part of the path that exists and keeps the rest. If it fails,
    // the fallback only tidies the spelling and follows no links.
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? std::filesystem::absolute(path, error).lexically_normal() : canonical;
}

// "BRASK-10 or BRASK-20": every model, or those that report a name, as messages list them.
std::string ModelNames(bool namedOnly = false) {
    std::vector<std::string> names;
    for (const UnitModel model : UnitModels()) {
        if (!namedOnly || ModelOf(model).HasName()) {
            names.emplace_back(ModelOf(model).name());
        }
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Two names give "A or B", three give "A, B or C".
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return list;
}

std::string UnitTitle(const UnitDescription& unit) {
    return std::string(ModelOf(unit.model).name()) + " " + std::to_string(unit.number);
}

// Keeps references to the bench, the folder and the error text, so all three must outlive it; it
// serves for a single Run. A method that returns false has already set error_, so its callers just
// pass the false on. The exception is NameBytes, which leaves the message to Name.
class BenchParser {
public:
    BenchParser(BenchDescription& bench, const std::filesystem::path& folder, std::string& error)
        : bench_(bench), folder_(folder), error_(error) {}

    bool Run(std::istream& text) {
        std::string line;
        while (std::getline(text, line)) {
            ++lineNumber_;
            if (!Line(Trim(line))) {
                return false;
            }
        }
        // The last unit has no heading after it to close it, so the end of the text must do so, or
        // the unit would be lost.
        return FinishUnit();
    }

private:
    enum class Section { None, Timing, Unit };

    bool Fail(const std::string& message) {
        error_ = "line " + std::to_string(lineNumber_) + ": " + message;
        return false;
    }

    bool Line(std::string_view line) {
        // Comments take a whole line; a '#' after a value is part of that value.
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            return true;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                return Fail("a section heading must end with ']'");
            }
            // The section before is closed first, because Heading overwrites unit_. If that unit
            // fails its checks, the new heading is not looked at.
            return FinishUnit() && Heading(Trim(line.substr(1, line.size() - 2)));
        }
        // Splits at the first '=', so the value may hold others.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            return Fail("expected 'key = value', a [section] or a # comment");
        }
        const std::string key = Lower(Trim(line.substr(0, equals)));
        const std::string_view value = Trim(line.substr(equals + 1));
        switch (section_) {
            case Section::Timing:
                return TimingKey(key, value);
            case Section::Unit:
                return UnitKey(key, value);
            case Section::None:
                break;
        }
        return Fail("'" + key + "' comes before any [timing] or [unit ...] section");
    }

    bool Heading(std::string_view heading) {
        const std::vector<std::string_view> words = Words(heading);
        if (words.size() == 1 && Lower(words[0]) == "timing") {
            section_ = Section::Timing;
            return true;
        }
        if (words.size() != 3 || Lower(words[0]) != "unit") {
            return Fail("unknown section [" + std::string(heading) +
                        "]; expected [timing] or [unit " +
                        std::string(ModelOf(UnitModels().front()).name()) + " 0] .. [unit " +
                        std::string(ModelOf(UnitModels().back()).name()) + " " +
                        std::to_string(kMaxDeviceNumber) + "]");
        }
        UnitDescription unit;
        const std::optional<UnitModel> model = UnitModelNamed(words[1]);
        if (!model) {
            return Fail("unknown programmer model '" + std::string(words[1]) + "'; expected " +
                        ModelNames());
        }
        unit.model = *model;
        std::int64_t number = 0;
        if (!ParseNumber(words[2], 0, kMaxDeviceNumber, number)) {
            return Fail("the device number must be 0 to 9, not '" + std::string(words[2]) + "'");
        }
        unit.number = static_cast<int>(number);
        // try_emplace leaves an existing entry alone, so `seen` gives the line of the first
        // description. Model and number form the key together: two models may use the same number.
        const auto [seen, isNew] = unitLines_.try_emplace({unit.model, unit.number}, lineNumber_);
        if (!isNew) {
            return Fail(UnitTitle(unit) + " is already described on line " +
                        std::to_string(seen->second));
        }
        // Replaces the whole unit, so no chip, image or fault carries over from the section
        // before.
        unit_ = std::move(unit);
        section_ = Section::Unit;
        return true;
    }

    bool TimingKey(const std::string& key, std::string_view value) {
        BenchTiming& timing = bench_.timing;
        if (key == "transfer_latency_us") {
            return Number(key, value, 0, kMaxMicroseconds, timing.transferLatencyUs);
        }
        if (key == "byte_time_us") {
            return Number(key, value, 0, kMaxMicroseconds, timing.byteTimeUs);
        }
        if (key == "pace") {
            const std::string pace = Lower(Trim(value));
            if (pace != "real" && pace != "virtual") {
                return Fail("pace must be real or virtual");
            }
            timing.realPace = pace == "real";
            return true;
        }
        // These three keys are given in milliseconds but stored in microseconds, so 5 becomes
        // 5000. They are the last keys tested, so a null pointer means the key is unknown.
        std::int64_t* cycle = key == "write_cycle_ms"    ? &timing.chip.writeCycleUs
                              : key == "sector_erase_ms" ? &timing.chip.sectorEraseUs
                              : key == "chip_erase_ms"   ? &timing.chip.chipEraseUs
                                                         : nullptr;
        if (cycle == nullptr) {
            return Fail("unknown timing key '" + key + "'");
        }
        std::int64_t milliseconds = 0;
        if (!Number(key, value, 0, kMaxMilliseconds, milliseconds)) {
            return false;
        }
        *cycle = milliseconds * 1000;
        return true;
    }

    bool UnitKey(const std::string& key, std::string_view value) {
        UnitFaults& faults = unit_.faults;
        if (key == "chip") {
            return Chip(value);
        }
        if (key == "image") {
            if (value.empty()) {
                return Fail("image needs a file name");
            }
            unit_.image = value;
            // A relative name is taken from `folder`, while an absolute one replaces it.
            // FinishUnit compares this canonical form, so "a.bin" and "./a.bin" count as one file.
            unit_.imagePath = CanonicalImagePath(folder_ / PathFromUtf8(unit_.image));
            // Kept because FinishUnit reports image errors when the parser is already past this
            // line.
            unit_.imageLine = lineNumber_;
            return true;
        }
        if (key == "name") {
            // The model is tested first, so a unit without a name gets the message about its
            // model, whatever the value is.
            return NamedUnitsOnly(key) && Name(value);
        }
        if (key == "id") {
            std::int64_t identifier = 0;
            if (!Number(key, value, 0, 0xFFFF, identifier)) {
                return false;
            }
            unit_.identifier = static_cast<std::uint16_t>(identifier);
            return true;
        }
        if (key == "fail_open") {
            return Flag(key, value, faults.failOpen);
        }
        if (key == "fail_ioctl") {
            return RequestCodes(value);
        }
        if (key == "short_reads") {
            return OptionalNumber(key, value, 1, kMaxReadLength, faults.shortReads);
        }
        if (key == "short_writes") {
            return OptionalNumber(key, value, 0, kMaxReadLength, faults.shortWrites);
        }
        if (key == "stop_after_bytes") {
            return OptionalNumber(key, value, 0, kMaxCount, faults.stopAfterBytes);
        }
        if (key == "never_ready") {
            return Flag(key, value, faults.neverReady);
        }
        if (key == "unplug_after") {
            return OptionalNumber(key, value, 0, kMaxCount, faults.unplugAfter);
        }
        if (key == "name_fails") {
            return NamedUnitsOnly(key) && Flag(key, value, faults.nameFails);
        }
        return Fail("unknown unit key '" + key + "'");
    }

    bool Chip(std::string_view value) {
        // Both forms empty the socket, also after an earlier chip line in the section: the last
        // one counts.
        if (value.empty() || Lower(value) == "none") {
            unit_.chip.clear();
            return true;
        }
        if (FindSimChipType(value) == nullptr) {
            return Fail("unknown chip '" + std::string(value) + "'");
        }
        unit_.chip = value;
        return true;
    }

    bool RequestCodes(std::string_view value) {
        std::vector<std::uint32_t> codes;
        std::istringstream list{std::string(value)};
        std::string item;
        // An empty value yields no item and is caught after the loop; an empty item between
        // commas, as in "1,,2", is refused by ParseNumber.
        while (std::getline(list, item, ',')) {
            std::int64_t code = 0;
            if (!ParseNumber(item, 0, 0xFFFFFFFF, code)) {
                return Fail(
                    "fail_ioctl takes request codes separated by commas, such as "
                    "0x222054, not '" +
                    std::string(Trim(item)) + "'");
            }
            codes.push_back(static_cast<std::uint32_t>(code));
        }
        if (codes.empty()) {
            return Fail("fail_ioctl needs at least one request code");
        }
        // Reached only when the whole list was read; it replaces the codes of an earlier
        // fail_ioctl line.
        unit_.faults.failingRequests = std::move(codes);
        return true;
    }

    // ASCII text, or the bytes themselves in hex between '<' and '>' (a unit reports code page
    // 932, so "<D7 B2 DD 2D 41>" is ﾗｲﾝ-A). A text name cannot begin with '<'.
    bool Name(std::string_view value) {
        std::string name;
        if (value.starts_with('<')) {
            // The test for '>' comes first, so a lone '<' fails before the subtraction could go
            // below zero.
            if (!value.ends_with('>') || !NameBytes(value.substr(1, value.size() - 2), name)) {
                return Fail(
                    "a unit name in bytes is up to 8 two-digit hex bytes between '<' and "
                    "'>', e.g. <D7 B2 DD 2D 41>, not '" +
                    std::string(value) + "'");
            }
        } else {
            // Bytes of 0x80 and above fail whether char is signed (below ' ') or unsigned (above
            // '~').
            const bool ascii =
                std::ranges::all_of(value, [](char c) { return c >= ' ' && c <= '~'; });
            if (!ascii) {
                return Fail(
                    "a unit name as text is ASCII; give other names as bytes, e.g. "
                    "<D7 B2 DD 2D 41>");
            }
            name = value;
        }
        // Holds for both spellings: NameBytes does not count, so a ninth hex byte is refused here.
        if (name.size() > static_cast<std::size_t>(kUnitNameLength)) {
            return Fail("a unit name has at most 8 characters: '" + std::string(value) + "'");
        }
        unit_.name = std::move(name);
        return true;
    }

    static bool NameBytes(std::string_view text, std::string& name) {
        for (std::string_view word : Words(text)) {
            std::uint8_t byte = 0;
            const auto [end, status] =
                std::from_chars(word.data(), word.data() + word.size(), byte, 16);
            // The size test refuses "7" and "07F", the status "G1", and the end test "4G", where
            // reading stops after the 4.
            if (word.size() != 2 || status != std::errc() || end != word.data() + word.size()) {
                return false;
            }
            name.push_back(static_cast<char>(byte));
        }
        return true;
    }

    bool NamedUnitsOnly(const std::string& key) {
        const SimulatedModel& model = ModelOf(unit_.model);
        if (model.HasName()) {
            return true;
        }
        return Fail("'" + key + "' applies to " + ModelNames(true) + " units only; a " +
                    std::string(model.name()) + " reports no name");
    }

    bool Number(const std::string& key, std::string_view value, std::int64_t minimum,
                std::int64_t maximum, std::int64_t& number) {
        if (ParseNumber(value, minimum, maximum, number)) {
            return true;
        }
        return Fail(key + " must be a number from " + std::to_string(minimum) + " to " +
                    std::to_string(maximum) + ", not '" + std::string(value) + "'");
    }

    // The optional stays empty until its key appears, so a given 0 can be told from a key left
    // out.
    template <typename T>
    bool OptionalNumber(const std::string& key, std::string_view value, std::int64_t minimum,
                        std::int64_t maximum, std::optional<T>& number) {
        std::int64_t parsed = 0;
        if (!Number(key, value, minimum, maximum, parsed)) {
            return false;
        }
        number = static_cast<T>(parsed);
        return true;
    }

    bool Flag(const std::string& key, std::string_view value, bool& flag) {
        if (ParseFlag(value, flag)) {
            return true;
        }
        return Fail(key + " must be 1 or 0, not '" + std::string(value) + "'");
    }

    // Checks that need the whole section, then keeps the unit.
    bool FinishUnit() {
        // Nothing is open before the first heading or after [timing].
        if (section_ != Section::Unit) {
            return true;
        }
        section_ = Section::None;
        const SimChipType* type = unit_.chip.empty() ? nullptr : FindSimChipType(unit_.chip);
        // Checked here and not in UnitKey because the chip line may come after the id line. The
        // message uses the line of the unit's heading, which Heading stored, since lineNumber_ has
        // moved on by now.
        if (unit_.identifier && (type == nullptr || !type->hasErase)) {
            error_ = "line " + std::to_string(unitLines_[{unit_.model, unit_.number}]) + ": " +
                     UnitTitle(unit_) + ": id applies only to a 25C512 or 25C1024 in the socket";
            return false;
        }
        if (!unit_.image.empty() && type == nullptr) {
            error_ = "line " + std::to_string(unit_.imageLine) + ": " + UnitTitle(unit_) +
                     ": an image needs a chip in the socket";
            return false;
        }
        if (!unit_.image.empty()) {
            // Two chips saved into one file would overwrite each other's contents, however
            // the file is spelt.
            const auto [seen, isNew] = imageLines_.try_emplace(unit_.imagePath, unit_.imageLine);
            if (!isNew) {
                error_ = "line " + std::to_string(unit_.imageLine) + ": " + UnitTitle(unit_) +
                         ": image " + unit_.image + " is already named on line " +
                         std::to_string(seen->second);
                return false;
            }
        }
        // This leaves unit_ moved from; no key line can reach it until Heading has assigned a new
        // one, as section_ is already None.
        bench_.units.push_back(std::move(unit_));
        return true;
    }

    BenchDescription& bench_;
    const std::filesystem::path& folder_;
    std::string& error_;
    int lineNumber_ = 0;
    Section section_ = Section::None;
    UnitDescription unit_;
    std::map<std::pair<UnitModel, int>, int> unitLines_;
    // The line that first named each image, by canonical path. It is kept for the whole text, so a
    // clash is found between any two units.
    std::map<std::filesystem::path, int> imageLines_;
};

}  // namespace

Result<BenchDescription> ParseBenchDescription(std::istream& text,
                                               const std::filesystem::path& folder) {
    BenchDescription parsed;
    std::string error;
    if (!BenchParser(parsed, folder, error).Run(text)) {
        return Fail(error);
    }
    return parsed;
}

}  // namespace pellam::sim
