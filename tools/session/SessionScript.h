#pragma once
// The session driver's steps and what it reads of the editor's trace, kept apart from X so tests
// can read them without a server.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace session {

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double centreX() const { return x + width / 2; }
    double centreY() const { return y + height / 2; }
    bool holds(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

/// What a step points at: a drawn text, a drawn component (by class and name), a free spot inside
/// one, or a top-level window by title.
struct Target {
    enum class Kind { Text, Component, EmptyIn, Window };
    Kind kind = Kind::Text;
    std::string type;  // components: class name, "*" for any; a template's name matches all its kinds
    std::string text;  // the text, the component's name or the window's title ("*" at the end: a prefix)
};

struct Step {
    enum class Verb { Wait, Click, RightClick, DoubleClick, Drag, Type, Key, Shot, Close, Gone, Sleep };
    Verb verb = Verb::Wait;
    Target target;
    Target to;         // Drag
    std::string text;  // Type: the text; Key: the key's name; Shot: the file
    int milliseconds = 0;
    std::string line;  // as written
    int lineNumber = 0;
};

/// Reads a steps file: one step a line, '#' starts a comment. Raises std::runtime_error naming the
/// line for anything it cannot read.
std::vector<Step> parseSteps(const std::string& text);

/// The trace as read so far; `readMore` takes what the editor appended since.
class Trace {
public:
    explicit Trace(std::string path) : m_path(std::move(path)) {}
    void readMore();
    /// Reads one line of the trace (public for tests).
    void take(const std::string& line);

    std::optional<Box> find(const Target& target) const;
    /// A point inside the component's box that no other component drawn inside it covers.
    std::optional<std::pair<double, double>> freeSpot(const Target& target) const;
    bool sawText(const std::string& text) const { return m_texts.count(text) != 0; }

private:
    struct Drawn {
        std::string type;
        std::string name;
        Box box;
        std::uint64_t order = 0;
    };
    std::optional<Drawn> findComponent(const Target& target) const;

    std::string m_path;
    std::uint64_t m_offset = 0;
    std::string m_partial;
    std::uint64_t m_order = 0;
    std::map<std::string, Box> m_texts;
    std::map<std::pair<std::string, std::string>, Drawn> m_components;
};

/// "KelConcreteIO<...>" names its template "KelConcreteIO"; an exact name or the template's name matches.
bool typeMatches(const std::string& wanted, const std::string& drawn);
/// Exact, or a prefix when `wanted` ends with '*'.
bool titleMatches(const std::string& wanted, const std::string& title);

}  // namespace session
