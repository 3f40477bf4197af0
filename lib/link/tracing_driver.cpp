/*
 * Passes each driver call to the inner driver, writes one line about it once it has returned, and
 * hands the inner result back unchanged. Names are given by path, tied to the handle at open and
 * dropped at close, because the calls in between know only the handle. One mutex guards both maps
 * and the stream; the inner calls run outside it, so a long transfer on one unit does not hold up
 * the others.
 */
#include "link/tracing_driver.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace pellam {
namespace {

constexpr std::size_t kTracedBytes = 16;

std::string Hex(unsigned value, int digits) {
    char text[16];
    // The star takes the width from `digits`: 0xA with 4 digits gives 000A, and a value too wide
    // for it is printed whole.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string ByteList(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < kTracedBytes; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += Hex(bytes[i], 2);
    }
    if (bytes.size() > kTracedBytes) {
        text += " ...";
    }
    return text;
}

std::string Outcome(bool ok) {
    return ok ? "ok" : "fail";
}

std::string Count(int count) {
    return count < 0 ? "fail" : std::to_string(count);
}

}  // namespace

void TracingDriver::NameUnits(std::map<std::string, std::string> namesByPath) {
    std::lock_guard lock(mutex_);
    namesByPath_ = std::move(namesByPath);
}

// The caller must hold mutex_, which also keeps `name` valid when it points into a map. Flushing
// each line keeps the trace up to date if the program ends abruptly.
void TracingDriver::Put(const std::string* name, const std::string& text) {
    if (name != nullptr) {
        out_ << *name << ": ";
    }
    out_ << text << '\n';
    out_.flush();
}

void TracingDriver::Line(DeviceHandle handle, const std::string& text) {
    std::lock_guard lock(mutex_);
    const auto named = namesByHandle_.find(handle);
    Put(named == namesByHandle_.end() ? nullptr : &named->second, text);
}

DeviceHandle TracingDriver::Open(const std::string& path) {
    DeviceHandle handle = inner_.Open(path);
    std::lock_guard lock(mutex_);
    const auto named = namesByPath_.find(path);
    if (named != namesByPath_.end() && handle != kInvalidHandle) {
        namesByHandle_[handle] = named->second;
    }
    // The name is looked up by path here, so a failed open, which has no handle to look up, still
    // carries its unit's name.
    Put(named == namesByPath_.end() ? nullptr : &named->second,
        "open " + path + " " + Outcome(handle != kInvalidHandle));
    return handle;
}

void TracingDriver::Close(DeviceHandle handle) {
    // The name is taken before the handle is let go, so a handle the driver hands out again at
    // once on another thread is never taken for this one.
    std::optional<std::string> name;
    {
        std::lock_guard lock(mutex_);
        if (const auto named = namesByHandle_.find(handle); named != namesByHandle_.end()) {
            name = std::move(named->second);
            namesByHandle_.erase(named);
        }
    }
    inner_.Close(handle);
    std::lock_guard lock(mutex_);
    // Line would find no name any more, so the one moved out above is used.
    Put(name ? &*name : nullptr, "close");
}

bool TracingDriver::Control(DeviceHandle handle, std::uint32_t code,
                            std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    bool ok = inner_.Control(handle, code, in, out);
    std::string text = "ioctl " + Hex(code, 6);
    if (!in.empty()) {
        // The low byte comes first: CA FE is shown as FECA.
        unsigned word = in[0] | (in.size() > 1 ? in[1] << 8 : 0);
        text += " in=" + Hex(word, 4);
    } else if (out.size() == 2) {
        text += " out=" + Hex(out[0] | (out[1] << 8), 4);
    } else {
        text += " out=";
        for (std::uint8_t byte : out) {
            text += Hex(byte, 2);
        }
    }
    Line(handle, text + " " + Outcome(ok));
    return ok;
}

int TracingDriver::Write(DeviceHandle handle, std::span<const std::uint8_t> bytes) {
    int written = inner_.Write(handle, bytes);
    // Lists the bytes offered, even when fewer were written.
    Line(handle, "write " + std::to_string(bytes.size()) + " -> " + Count(written) + " : " +
                     ByteList(bytes));
    return written;
}

int TracingDriver::Read(DeviceHandle handle, std::span<std::uint8_t> bytes) {
    int received = inner_.Read(handle, bytes);
    std::string text = "read " + std::to_string(bytes.size()) + " -> " + Count(received);
    if (received > 0) {
        // Only the bytes that arrived are shown; the rest of the buffer did not come from the
        // unit.
        text += " : " + ByteList(bytes.first(static_cast<std::size_t>(received)));
    }
    Line(handle, text);
    return received;
}

}  // namespace pellam
