/*
 * Turns the text of a steps file into checked steps, and keeps a record of what the editor drew so
 * that a step's target can be given a place on the screen. Each step line has its variables
 * replaced first, is then read word by word, and any error raises an exception, so a caller gets
 * the whole list or none of it. On the trace side, new text is cut into lines, each drawing is
 * stored without a window, and the next paint line assigns it one. Lookups read only that record,
 * so they are as fresh as the last read of the trace. Both sides share one small line reader.
 */
#include "tools/session/SessionScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace session {

namespace {

// Reads one line from left to right; every method moves the same position on, so the order of
// calls is the grammar. It keeps a reference to the text, which must outlive the reader.
class Reader {
public:
    Reader(const std::string& text, int lineNumber) : m_text(text), m_line(lineNumber) {}

    bool atEnd()
    {
        skipSpace();
        return m_at >= m_text.size();
    }

    // Takes everything up to the next blank. Quotes have no meaning here, so a type and the quoted
    // name after it need a blank between them.
    std::string word()
    {
        skipSpace();
        const auto start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != ' ' && m_text[m_at] != '\t')
            ++m_at;
        if (start == m_at)
            fail("a word is missing");
        return m_text.substr(start, m_at - start);
    }

    // Reads from the opening quote and leaves the position just after the closing one. A backslash
    // takes the next character as it is, except that \n gives a line break: "a\"b" yields a"b.
    std::string quoted()
    {
        skipSpace();
        if (m_at >= m_text.size() || m_text[m_at] != '"')
            fail("a quoted text is missing");
        std::string out;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (c == '"') {
                ++m_at;
                return out;
            }
            if (c == '\\' && m_at + 1 < m_text.size()) {
                const char next = m_text[++m_at];
                out += next == 'n' ? '\n' : next;
                continue;
            }
            out += c;
        }
        fail("a quote is not closed");
    }

    // A target that opens with a quote is a drawn text; otherwise its first word decides what
    // follows. The method calls itself for what stands behind "left", "right" and "near".
    Target target()
    {
        skipSpace();
        Target target;
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            target.text = quoted();
            return target;
        }
        const std::string kind = word();
        if (kind == "left" || kind == "right") {
            // The inner target is read in full before its kind is checked, and the part is set
            // last because this assignment replaces the whole object.
            target = this->target();
            if (target.kind != Target::Kind::Component && target.kind != Target::Kind::EmptyIn)
                fail("\"" + kind + "\" takes a component");
            target.part = kind == "left" ? Target::Part::Left : Target::Part::Right;
            return target;
        }
        if (kind == "window") {
            target.kind = Target::Kind::Window;
            target.text = quoted();
        } else if (kind == "component" || kind == "empty") {
            target.kind = kind == "component" ? Target::Kind::Component : Target::Kind::EmptyIn;
            target.type = word();
            target.text = quoted();
            // Only looks ahead, since after a component the line may also go on with the "to" of a
            // drag, which must stay unread for the caller.
            if (kind == "component" && nextWordIs("near")) {
                word();
                target.near = std::make_shared<Target>(this->target());
            }
        } else {
            fail("unknown target \"" + kind + "\"");
        }
        return target;
    }

    // Skips blanks but does not take the word. The word must end at a blank or at the end of the
    // line, so "nearby" does not count as "near".
    bool nextWordIs(const std::string& wanted)
    {
        skipSpace();
        return m_text.compare(m_at, wanted.size(), wanted) == 0 &&
               (m_at + wanted.size() == m_text.size() || m_text[m_at + wanted.size()] == ' ' || m_text[m_at + wanted.size()] == '\t');
    }

    [[noreturn]] void fail(const std::string& why) const
    {
        throw std::runtime_error("line " + std::to_string(m_line) + ": " + why + ": " + m_text);
    }

private:
    void skipSpace()
    {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t'))
            ++m_at;
    }

    const std::string& m_text;
    std::size_t m_at = 0;
    int m_line;
};

// Reads the verb, then exactly the arguments that verb takes. Fields the verb does not use keep
// their defaults.
Step parseStep(const std::string& line, int lineNumber)
{
    Reader reader(line, lineNumber);
    Step step;
    step.line = line;
    step.lineNumber = lineNumber;
    const std::string verb = reader.word();
    if (verb == "wait" || verb == "hover" || verb == "click" || verb == "right-click" || verb == "double-click") {
        step.verb = verb == "wait"          ? Step::Verb::Wait
                    : verb == "hover"       ? Step::Verb::Hover
                    : verb == "click"       ? Step::Verb::Click
                    : verb == "right-click" ? Step::Verb::RightClick
                                            : Step::Verb::DoubleClick;
        step.target = reader.target();
    } else if (verb == "drag") {
        step.verb = Step::Verb::Drag;
        step.target = reader.target();
        if (reader.word() != "to")
            reader.fail("drag needs \"to\"");
        step.to = reader.target();
    } else if (verb == "type") {
        step.verb = Step::Verb::Type;
        step.text = reader.quoted();
    } else if (verb == "key") {
        step.verb = Step::Verb::Key;
        // The key's name is not checked here; an unknown one makes the step fail when the driver
        // runs it.
        step.text = reader.word();
    } else if (verb == "shot" || verb == "close" || verb == "gone") {
        step.verb = verb == "shot" ? Step::Verb::Shot : verb == "close" ? Step::Verb::Close : Step::Verb::Gone;
        // These verbs take a bare quoted title, without the word "window", so the kind has to be
        // set by hand.
        step.target.kind = Target::Kind::Window;
        step.target.text = reader.quoted();
        if (step.verb == Step::Verb::Shot)
            step.text = reader.word();
    } else if (verb == "sleep") {
        step.verb = Step::Verb::Sleep;
        const std::string value = reader.word();
        try {
            // Text that is no number and a number too large for an int both raise here, and are
            // reported as an error of this line.
            step.milliseconds = std::stoi(value);
        } catch (const std::exception&) {
            reader.fail("sleep needs milliseconds");
        }
        if (step.milliseconds < 0 || step.milliseconds > 60000)
            reader.fail("sleep takes 0 to 60000 ms");
    } else {
        reader.fail("unknown step \"" + verb + "\"");
    }
    // Without this check, surplus words such as a second target would be dropped silently.
    if (!reader.atEnd())
        reader.fail("unexpected text after the step");
    return step;
}

}  // namespace

// A variable that is set but empty gives an empty text, which is different from nothing: only the
// latter makes a step fail as not set.
std::optional<std::string> environmentVariable(const std::string& name)
{
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

namespace {

// Copies the line and replaces each variable on the way. With DIR set to /tmp, "shot "A"
// ${DIR}/a.png" becomes "shot "A" /tmp/a.png".
std::string expand(const std::string& line, int lineNumber, const Variables& variables)
{
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
        const auto start = line.find("${", at);
        if (start == std::string::npos) {
            out.append(line, at, std::string::npos);
            break;
        }
        const auto end = line.find('}', start + 2);
        if (end == std::string::npos)
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": a variable is not closed: " + line);
        const std::string name = line.substr(start + 2, end - start - 2);
        // An empty function object may be passed; every name then counts as not set.
        const auto value = variables ? variables(name) : std::nullopt;
        if (!value)
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": ${" + name + "} is not set: " + line);
        out.append(line, at, start - at);
        out += *value;
        // Goes on behind the closing brace in the original line, so an inserted value is not
        // searched for variables itself and a value that names itself cannot loop.
        at = end + 1;
    }
    return out;
}

}  // namespace

std::vector<Step> parseSteps(const std::string& text, const Variables& variables)
{
    std::vector<Step> steps;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and comments are skipped, so the number in an error is the
        // line's place in the file.
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
        // Comments are skipped before variables are replaced, so a commented step may name an
        // unset one. Only a '#' that comes first on its line starts a comment.
        if (first == std::string::npos || line[first] == '#')
            continue;
        line = line.substr(first);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        Step step = parseStep(expand(line, number, variables), number);
        step.line = line;  // as written, so a log reads the same on every machine
        steps.push_back(std::move(step));
    }
    return steps;
}

// Two spans from 0 to 10 and from 6 to 20 give a start of 6 and a width of 4. For 0 to 10 and 15
// to 20 the difference is -5, which is raised to 0.
Box intersection(const Box& a, const Box& b)
{
    const double x0 = std::max(a.x, b.x);
    const double y0 = std::max(a.y, b.y);
    const double x1 = std::min(a.x + a.width, b.x + b.width);
    const double y1 = std::min(a.y + a.height, b.y + b.height);
    return Box{x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

bool typeMatches(const std::string& wanted, const std::string& drawn)
{
    if (wanted == "*" || wanted == drawn)
        return true;
    // For a drawn "List<int>" the bracket is at 4, so "List" matches, while "Lis" and "List<" do
    // not.
    const auto angle = drawn.find('<');
    return angle != std::string::npos && drawn.compare(0, angle, wanted) == 0 && angle == wanted.size();
}

bool textMatches(const std::string& wanted, const std::string& text)
{
    // A lone "*" is an ordinary text here and matches only a drawn "*", because one star cannot
    // serve as both ends.
    const bool tail = wanted.size() > 1 && wanted.back() == '*';
    const bool head = wanted.size() > 1 && wanted.front() == '*';
    if (!head && !tail)
        return wanted == text;
    const std::string part = wanted.substr(head ? 1 : 0, wanted.size() - (head ? 1 : 0) - (tail ? 1 : 0));
    if (head && tail)
        return text.find(part) != std::string::npos;
    if (tail)
        return text.compare(0, part.size(), part) == 0;
    // The size is compared first, since the subtraction would wrap around for a text shorter than
    // the wanted ending.
    return text.size() >= part.size() && text.compare(text.size() - part.size(), part.size(), part) == 0;
}

bool titleMatches(const std::string& wanted, const std::string& title)
{
    // Unlike in textMatches, a lone "*" leaves an empty prefix and so matches every title, windows
    // without one included.
    if (!wanted.empty() && wanted.back() == '*')
        return title.compare(0, wanted.size() - 1, wanted, 0, wanted.size() - 1) == 0;
    return wanted == title;
}

// Opens the file anew on each call and reads from where the last call stopped. A file that does
// not exist yet is no error; a later call tries again.
void Trace::readMore()
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in)
        return;
    in.seekg(std::streamoff(m_offset));
    std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_offset += chunk.size();
    m_partial += chunk;
    std::size_t start = 0;
    for (auto end = m_partial.find('\n'); end != std::string::npos; end = m_partial.find('\n', start)) {
        take(m_partial.substr(start, end - start));
        start = end + 1;
    }
    // Keeps the unfinished last line. If the editor has written only "paint 0x1" so far, it waits
    // here until the rest and its line break arrive.
    m_partial.erase(0, start);
}

void Trace::take(const std::string& line)
{
    // "text "T" X Y W H", "component TYPE "NAME" X Y W H [@ADDRESS]" and "paint 0xID X Y W H";
    // anything else is skipped.
    try {
        // The line number is 0 because a reader's error message is dropped below and never shown.
        Reader reader(line, 0);
        const std::string kind = reader.word();
        if (kind == "paint") {
            const unsigned long window = std::stoul(reader.word(), nullptr, 16);
            ++m_paints;
            for (const Key& key : m_unpainted) {
                // A component drawn twice before one paint line is listed twice under one key; the
                // first pass moves the entry and the second finds nothing.
                const auto found = m_drawn.find(key);
                if (found == m_drawn.end())
                    continue;
                // Copied out before the erase, and stored again under a new key, because the
                // window is part of the key and a map's key cannot be changed in place.
                Drawn drawn = found->second;
                m_drawn.erase(found);
                drawn.window = window;
                drawn.firstPaint = drawn.lastPaint = m_paints;
                const Key painted = keyOf(drawn);
                const auto before = m_drawn.find(painted);
                // A redraw at the same rounded place keeps its first paint: drawn at x 10.2 in
                // paint 3 and at 10.4 in paint 9, it has been there since 3. At x 11 it would have
                // arrived in paint 9.
                if (before != m_drawn.end() && std::lround(before->second.box.x) == std::lround(drawn.box.x) &&
                    std::lround(before->second.box.y) == std::lround(drawn.box.y))
                    drawn.firstPaint = before->second.firstPaint;
                m_drawn[painted] = std::move(drawn);
            }
            m_unpainted.clear();
            return;
        }
        if (kind != "text" && kind != "component")
            return;
        Drawn drawn;
        drawn.type = kind == "component" ? reader.word() : std::string();
        drawn.name = reader.quoted();
        drawn.box.x = std::stod(reader.word());
        drawn.box.y = std::stod(reader.word());
        drawn.box.width = std::stod(reader.word());
        drawn.box.height = std::stod(reader.word());
        if (!drawn.type.empty() && !reader.atEnd()) {
            const std::string identity = reader.word();
            if (identity.size() > 1 && identity[0] == '@')
                drawn.identity = identity;
        }
        // Stored only after all four numbers were read, so a line that breaks off leaves no
        // half-filled entry.
        store(std::move(drawn));
    } catch (const std::exception&) {
        // A line cut by a crash or an unknown format: skipped, the rest still counts.
    }
}

void Trace::store(Drawn drawn)
{
    drawn.order = ++m_order;
    drawn.firstPaint = drawn.lastPaint = m_paints + 1;  // the paint this drawing is part of
    // The key is made before the drawing is moved away. Its window is still 0, and the key is
    // noted so that the next paint line can find the entry.
    const Key key = keyOf(drawn);
    m_drawn[key] = std::move(drawn);
    m_unpainted.push_back(std::move(key));
}

Trace::Key Trace::keyOf(const Drawn& drawn)
{
    // With an identity the place is left at 0, so a moved component overwrites its old entry.
    // Without one the rounded place tells entries apart.
    if (!drawn.identity.empty())
        return Key{drawn.type, drawn.name, drawn.window, drawn.identity, 0, 0};
    return Key{drawn.type, drawn.name, drawn.window, std::string(), std::lround(drawn.box.x), std::lround(drawn.box.y)};
}

// A drawing whose window is not known yet counts as showing, so it can be found before its paint
// line arrives.
bool Trace::shows(const Drawn& drawn) const
{
    return drawn.window == 0 || !m_windowShows || m_windowShows(drawn.window);
}

std::optional<Trace::Drawn> Trace::findComponent(const Target& target) const
{
    // Near another component: of those drawn since it came to its place (a dragged group leaves
    // drawings of its ports all along the way), the nearest.
    std::optional<Drawn> anchorDrawn;
    // The anchor is looked up by the same rules and may have an anchor of its own. If it is not
    // found, there is no answer, rather than any component of that name.
    if (target.near && !(anchorDrawn = findComponent(*target.near)))
        return std::nullopt;
    std::optional<Box> anchor;
    if (anchorDrawn)
        anchor = anchorDrawn->box;
    const auto distance = [&](const Box& box) {
        return std::hypot(box.centreX() - anchor->centreX(), box.centreY() - anchor->centreY());
    };
    std::optional<Drawn> best;
    for (const auto& [key, drawn] : m_drawn) {
        if (drawn.type.empty() || !typeMatches(target.type, drawn.type) || drawn.name != target.text)
            continue;
        // If the anchor came to its place in paint 7, a port last drawn in paint 5 belongs to an
        // earlier position and is passed over, however near it is.
        if (anchorDrawn && drawn.lastPaint < anchorDrawn->firstPaint)
            continue;
        const bool better = !best || (anchor ? distance(drawn.box) < distance(best->box) : drawn.order > best->order);
        // The window check comes last because it may ask the X server; only a candidate that would
        // win is worth that.
        if (better && shows(drawn))
            best = drawn;
    }
    return best;
}

// The pointer leads into the record and is good only until the next paint line is read, which can
// remove the entry.
const Trace::Drawn* Trace::latestText(const std::string& pattern) const
{
    const Drawn* latest = nullptr;
    for (const auto& [key, drawn] : m_drawn)
        if (drawn.type.empty() && textMatches(pattern, drawn.name) && (!latest || drawn.order > latest->order) &&
            shows(drawn))
            latest = &drawn;
    return latest;
}

std::optional<Box> Trace::findText(const std::string& pattern) const
{
    if (const Drawn* latest = latestText(pattern))
        return latest->box;
    return std::nullopt;
}

std::optional<unsigned long> Trace::windowOf(const Target& target) const
{
    std::optional<unsigned long> window;
    if (target.kind == Target::Kind::Text) {
        if (const Drawn* latest = latestText(target.text))
            window = latest->window;
    } else if (target.kind == Target::Kind::Component || target.kind == Target::Kind::EmptyIn) {
        if (auto drawn = findComponent(target))
            window = drawn->window;
    }
    if (window && *window == 0)
        return std::nullopt;
    return window;
}

std::vector<Trace::Component> Trace::components(const std::string& type) const
{
    // A component drawn before its window's paint line was read and again after it is one entry
    // per window: the latest drawing of each identity counts.
    std::map<std::string, const Drawn*> latest;
    std::vector<const Drawn*> unnamed;
    for (const auto& [key, drawn] : m_drawn) {
        if (drawn.type.empty() || !typeMatches(type, drawn.type) || !shows(drawn))
            continue;
        if (drawn.identity.empty()) {
            unnamed.push_back(&drawn);
            continue;
        }
        // A new identity starts as a null pointer, which the next line replaces; the reference
        // writes the choice straight into the map.
        const Drawn*& known = latest[drawn.identity];
        if (!known || drawn.order > known->order)
            known = &drawn;
    }
    for (const auto& [identity, drawn] : latest)
        unnamed.push_back(drawn);
    // The map is sorted by identity, so the drawing order has to be restored after both groups are
    // joined.
    std::sort(unnamed.begin(), unnamed.end(), [](const Drawn* a, const Drawn* b) { return a->order < b->order; });
    std::vector<Component> found;
    for (const Drawn* drawn : unnamed)
        found.push_back(Component{drawn->type, drawn->name, drawn->box});
    return found;
}

std::optional<Box> Trace::find(const Target& target) const
{
    if (target.kind == Target::Kind::Text)
        return findText(target.text);
    if (target.kind == Target::Kind::Component || target.kind == Target::Kind::EmptyIn) {
        if (auto drawn = findComponent(target))
            return drawn->box;
    }
    return std::nullopt;
}

std::optional<std::pair<double, double>> Trace::freeSpot(const Target& target) const
{
    const auto outer = findComponent(target);
    if (!outer)
        return std::nullopt;
    const Box& area = outer->box;
    // What shows inside the area: every smaller component drawn there (the area's own background and
    // containers are as large as it or larger).
    std::vector<Box> covers;
    for (const auto& [key, drawn] : m_drawn)
        if (!drawn.type.empty() && drawn.box.width < area.width && drawn.box.height < area.height &&
            area.holds(drawn.box.centreX(), drawn.box.centreY()) && shows(drawn))
            covers.push_back(drawn.box);
    // The spot farthest from everything and from the area's edges, so that whatever is put there
    // has room around it; of equal ones the nearest to the centre.
    const auto clearance = [&](double x, double y) {
        double nearest = std::min({x - area.x, area.x + area.width - x, y - area.y, area.y + area.height - y});
        for (const Box& b : covers) {
            // The distance to the box along one axis, 0 when level with it. For a cover from 10 to
            // 30, x 5 gives 5, x 20 gives 0 and x 34 gives 4.
            const double dx = std::max({b.x - x, 0.0, x - (b.x + b.width)});
            const double dy = std::max({b.y - y, 0.0, y - (b.y + b.height)});
            nearest = std::min(nearest, std::hypot(dx, dy));
        }
        return nearest;
    };
    std::optional<std::pair<double, double>> best;
    // Lower than any clearance in the area, so the first grid point is always taken and the other
    // start value is never compared.
    double bestClearance = -1;
    double bestFromCentre = 0;
    constexpr int kSteps = 40;
    // "left empty ..." / "right empty ...": a spot in that half.
    const int from = target.part == Target::Part::Right ? kSteps / 2 : 1;
    // The grid leaves out the edges: an area 400 wide is tried at 10, 20 and so on to 390. The
    // middle column belongs to both halves.
    const int to = target.part == Target::Part::Left ? kSteps / 2 : kSteps - 1;
    for (int i = from; i <= to; ++i)
        for (int j = 1; j < kSteps; ++j) {
            const double x = area.x + area.width * i / kSteps;
            const double y = area.y + area.height * j / kSteps;
            const double c = clearance(x, y);
            const double fromCentre = std::hypot(x - area.centreX(), y - area.centreY());
            // Clearances within half a pixel count as equal. Against a best of 12 found 50 from
            // the centre, 12.4 wins at 30 from it but not at 60, while 12.6 wins anywhere.
            if (c > bestClearance + 0.5 || (std::abs(c - bestClearance) <= 0.5 && fromCentre < bestFromCentre)) {
                best = std::pair{x, y};
                bestClearance = c;
                bestFromCentre = fromCentre;
            }
        }
    return best;
}

}  // namespace session
