#pragma once
// The session driver's steps and what it reads of the editor's trace, kept apart from X so tests
// can read them without a server.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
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

/// The common part of two boxes; a box of no area (width or height 0) when they do not meet.
Box intersection(const Box& a, const Box& b);

/// What a step points at: a drawn text, a drawn component (by class and name), a free spot inside
/// one, or a top-level window by title.
struct Target {
    enum class Kind { Text, Component, EmptyIn, Window };
    Kind kind = Kind::Text;
    std::string type;  // components: class name, "*" for any; a template's name matches all its kinds
    std::string text;  // the text, the component's name or the window's title ("*" at the end: a prefix)
    /// "left component ..." / "right component ...": a point inside the component near that edge (a
    /// twelfth of its width in) instead of its centre: a knob's ring starts a connection on its left
    /// and moves the knob on its right, a node's ring moves the node. With "empty": a free spot in
    /// that half of the component.
    enum class Part { Centre, Left, Right };
    Part part = Part::Centre;
    /// "component ... near TARGET": of the components of that type and name, the one nearest to
    /// TARGET (the input of one of two plug-ins whose ports share a name).
    std::shared_ptr<Target> near;
};

struct Step {
    enum class Verb { Wait, Hover, Click, RightClick, DoubleClick, Drag, Type, Key, Shot, Close, Gone, Sleep };
    Verb verb = Verb::Wait;
    Target target;
    Target to;         // Drag
    std::string text;  // Type: the text; Key: the key's name; Shot: the file
    int milliseconds = 0;
    std::string line;  // as written
    int lineNumber = 0;
};

/// What `${NAME}` in a step stands for; nothing for a name that is not set.
using Variables = std::function<std::optional<std::string>(const std::string& name)>;
/// The process environment.
std::optional<std::string> environmentVariable(const std::string& name);

/// Reads a steps file: one step a line, '#' starts a comment, `${NAME}` is replaced by the
/// variable's value before the line is read (so a step can name folders of the machine it runs on).
/// Raises std::runtime_error naming the line for anything it cannot read, an unset variable included.
std::vector<Step> parseSteps(const std::string& text, const Variables& variables = environmentVariable);

/// The trace as read so far; `readMore` takes what the editor appended since. Each drawn text and
/// component belongs to the window whose "paint" line follows it; a window that is gone (see
/// `setWindowCheck`) no longer shows what it drew, so a closed dialog's "OK" is never taken for the
/// "OK" of the window that is still open.
class Trace {
public:
    explicit Trace(std::string path) : m_path(std::move(path)) {}
    void readMore();
    /// Reads one line of the trace (public for tests).
    void take(const std::string& line);
    /// Whether a window (by id) still shows; without a check every window does.
    void setWindowCheck(std::function<bool(unsigned long window)> check) { m_windowShows = std::move(check); }

    std::optional<Box> find(const Target& target) const;
    /// The window (by id) that the target `find` answers for was drawn in; nothing when the target
    /// is not found or its window's paint line was not read yet.
    std::optional<unsigned long> windowOf(const Target& target) const;
    /// A point inside the component's box that no other component drawn inside it covers.
    std::optional<std::pair<double, double>> freeSpot(const Target& target) const;
    /// Whether a text matching `pattern` (see textMatches) was drawn in a window that still shows.
    bool sawText(const std::string& pattern) const { return findText(pattern).has_value(); }

    struct Component {
        std::string type;
        std::string name;
        Box box;
    };
    /// Every component of `type` (see typeMatches) drawn in a window that still shows, once each,
    /// at its latest place, in the order they were last drawn.
    std::vector<Component> components(const std::string& type) const;

private:
    struct Drawn {
        std::string type;  // empty for a text
        std::string name;  // the component's name or the text
        std::string identity;  // a component's address while it lives; empty for a text
        Box box;
        std::uint64_t order = 0;
        unsigned long window = 0;  // 0 until its window's paint line is read
        std::uint64_t firstPaint = 0;  // the paint it was first drawn in at this place
        std::uint64_t lastPaint = 0;   // the latest paint it was drawn in there
    };
    // type, name, window and identity (a text: its place): two components of one name (the ports
    // of two plug-ins) are two entries, a component that moved is one, at its latest place; the
    // latest drawing wins where one name is asked for.
    using Key = std::tuple<std::string, std::string, unsigned long, std::string, long, long>;

    static Key keyOf(const Drawn& drawn);
    void store(Drawn drawn);
    bool shows(const Drawn& drawn) const;
    std::optional<Drawn> findComponent(const Target& target) const;
    std::optional<Box> findText(const std::string& pattern) const;
    const Drawn* latestText(const std::string& pattern) const;

    std::string m_path;
    std::uint64_t m_offset = 0;
    std::string m_partial;
    std::uint64_t m_order = 0;
    std::uint64_t m_paints = 0;
    std::map<Key, Drawn> m_drawn;
    std::vector<Key> m_unpainted;  // drawn since the last paint line
    std::function<bool(unsigned long)> m_windowShows;
};

/// "KelConcreteIO<...>" names its template "KelConcreteIO"; an exact name or the template's name matches.
bool typeMatches(const std::string& wanted, const std::string& drawn);
/// Exact, or a prefix when `wanted` ends with '*'.
bool titleMatches(const std::string& wanted, const std::string& title);
/// Exact; a '*' at the end makes `wanted` a prefix, at the start a suffix, at both ends a part of
/// the text (a log line drawn with its time in front, say).
bool textMatches(const std::string& wanted, const std::string& text);

}  // namespace session
