/*
 * Turns a probe's answer into the text that crosses the pipe, and back. encode writes each field
 * as a record whose length comes first, so values may hold blanks and line breaks, and closes with
 * an end record. decode cuts records off the front of the text and checks the bounds of each
 * before using its value. It returns an answer only when the end record is the last thing in the
 * text, so partial output yields none.
 */
#include "processing/collection/ProbeAnswer.h"

#include <charconv>

namespace com {

namespace {

// The key "name" with the value "Foo" appends "name 3\nFoo\n"; the length counts bytes.
void put(std::string& out, std::string_view key, std::string_view value)
{
    out.append(key).append(" ").append(std::to_string(value.size())).append("\n").append(value).append("\n");
}

void put(std::string& out, std::string_view key, long long value)
{
    put(out, key, std::to_string(value));
}

// The whole text must be the number: "12x", an empty text and a value beyond the range of int all
// fail.
bool toInt(std::string_view text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

const char* outcomeText(ProbeAnswer::Outcome outcome)
{
    switch (outcome) {
    case ProbeAnswer::Outcome::kProbed:
        return "probed";
    case ProbeAnswer::Outcome::kShell:
        return "shell";
    case ProbeAnswer::Outcome::kFailed:
        break;
    }
    return "failed";
}

}  // namespace

std::string ProbeAnswer::encode() const
{
    std::string out;
    put(out, "outcome", outcomeText(outcome));
    put(out, "name", info.name);
    put(out, "vendor", info.vendor);
    put(out, "uidX", info.uidX);
    put(out, "type", info.plugin_type);
    put(out, "synth", info.is_synth);
    put(out, "access", info.access);
    for (const auto& [id, name] : classes) {
        put(out, "classId", id);
        put(out, "className", name);
    }
    put(out, "reason", reason);
    put(out, "end", "");
    return out;
}

std::optional<ProbeAnswer> ProbeAnswer::decode(std::string_view text)
{
    if (text.size() > kMaxBytes)
        return std::nullopt;
    ProbeAnswer answer;
    bool outcomeSeen = false;
    std::optional<std::string> pendingId;
    while (!text.empty()) {
        const auto blank = text.find(' ');
        const auto lineEnd = text.find('\n');
        if (blank == std::string_view::npos || lineEnd == std::string_view::npos || blank > lineEnd)
            return std::nullopt;
        const std::string_view key = text.substr(0, blank);
        int length = 0;
        // Negative lengths are refused before the casts to size_t below, which would make them
        // huge.
        if (!toInt(text.substr(blank + 1, lineEnd - blank - 1), length) || length < 0)
            return std::nullopt;
        const std::size_t start = lineEnd + 1;
        // For "name 3\nFoo\n" start is 7, so 11 bytes are needed and the byte at index 10 must be
        // the line break. The size is tested first, which keeps the index within the text.
        if (text.size() < start + static_cast<std::size_t>(length) + 1 || text[start + length] != '\n')
            return std::nullopt;
        const std::string_view value = text.substr(start, static_cast<std::size_t>(length));
        text.remove_prefix(start + static_cast<std::size_t>(length) + 1);
        // Bytes after the end, a missing outcome or a class id still waiting for its name make the
        // whole answer invalid.
        if (key == "end")
            return text.empty() && outcomeSeen && !pendingId ? std::optional<ProbeAnswer>(std::move(answer)) : std::nullopt;
        if (key == "outcome") {
            outcomeSeen = true;
            if (value == "probed")
                answer.outcome = Outcome::kProbed;
            else if (value == "shell")
                answer.outcome = Outcome::kShell;
            else if (value == "failed")
                answer.outcome = Outcome::kFailed;
            else
                return std::nullopt;
        } else if (key == "name") {
            answer.info.name = value;
        } else if (key == "vendor") {
            answer.info.vendor = value;
        } else if (key == "uidX") {
            answer.info.uidX = value;
        } else if (key == "reason") {
            answer.reason = value;
        } else if (key == "type" || key == "synth" || key == "access") {
            int number = 0;
            if (!toInt(value, number))
                return std::nullopt;
            (key == "type" ? answer.info.plugin_type : key == "synth" ? answer.info.is_synth : answer.info.access) = number;
        } else if (key == "classId") {
            if (pendingId || answer.classes.size() >= kMaxClasses)
                return std::nullopt;
            pendingId = std::string(value);
        } else if (key == "className") {
            if (!pendingId)
                return std::nullopt;
            answer.classes.emplace_back(std::move(*pendingId), std::string(value));
            // Moving the string out leaves the optional engaged, so without the reset the next
            // classId would be refused.
            pendingId.reset();
        }
        // Other keys belong to a newer helper: passed over.
    }
    return std::nullopt;  // no "end": cut short
}

}  // namespace com
