#include "tools/session/SessionScript.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace session {

namespace {

class Reader {
public:
    Reader(const std::string& text, int lineNumber) : m_text(text), m_line(lineNumber) {}

    bool atEnd()
    {
        skipSpace();
        return m_at >= m_text.size();
    }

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

    Target target()
    {
        skipSpace();
        Target target;
        if (m_at < m_text.size() && m_text[m_at] == '"') {
            target.text = quoted();
            return target;
        }
        const std::string kind = word();
        if (kind == "left") {
            target = this->target();
            if (target.kind != Target::Kind::Component)
                fail("\"left\" takes a component");
            target.leftPart = true;
            return target;
        }
        if (kind == "window") {
            target.kind = Target::Kind::Window;
            target.text = quoted();
        } else if (kind == "component" || kind == "empty") {
            target.kind = kind == "component" ? Target::Kind::Component : Target::Kind::EmptyIn;
            target.type = word();
            target.text = quoted();
        } else {
            fail("unknown target \"" + kind + "\"");
        }
        return target;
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

Step parseStep(const std::string& line, int lineNumber)
{
    Reader reader(line, lineNumber);
    Step step;
    step.line = line;
    step.lineNumber = lineNumber;
    const std::string verb = reader.word();
    if (verb == "wait" || verb == "click" || verb == "right-click" || verb == "double-click") {
        step.verb = verb == "wait"          ? Step::Verb::Wait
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
        step.text = reader.word();
    } else if (verb == "shot" || verb == "close" || verb == "gone") {
        step.verb = verb == "shot" ? Step::Verb::Shot : verb == "close" ? Step::Verb::Close : Step::Verb::Gone;
        step.target.kind = Target::Kind::Window;
        step.target.text = reader.quoted();
        if (step.verb == Step::Verb::Shot)
            step.text = reader.word();
    } else if (verb == "sleep") {
        step.verb = Step::Verb::Sleep;
        const std::string value = reader.word();
        try {
            step.milliseconds = std::stoi(value);
        } catch (const std::exception&) {
            reader.fail("sleep needs milliseconds");
        }
        if (step.milliseconds < 0 || step.milliseconds > 60000)
            reader.fail("sleep takes 0 to 60000 ms");
    } else {
        reader.fail("unknown step \"" + verb + "\"");
    }
    if (!reader.atEnd())
        reader.fail("unexpected text after the step");
    return step;
}

}  // namespace

std::optional<std::string> environmentVariable(const std::string& name)
{
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

namespace {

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
        const auto value = variables ? variables(name) : std::nullopt;
        if (!value)
            throw std::runtime_error("line " + std::to_string(lineNumber) + ": ${" + name + "} is not set: " + line);
        out.append(line, at, start - at);
        out += *value;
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
        ++number;
        const auto first = line.find_first_not_of(" \t\r");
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

bool typeMatches(const std::string& wanted, const std::string& drawn)
{
    if (wanted == "*" || wanted == drawn)
        return true;
    const auto angle = drawn.find('<');
    return angle != std::string::npos && drawn.compare(0, angle, wanted) == 0 && angle == wanted.size();
}

bool textMatches(const std::string& wanted, const std::string& text)
{
    const bool tail = wanted.size() > 1 && wanted.back() == '*';
    const bool head = wanted.size() > 1 && wanted.front() == '*';
    if (!head && !tail)
        return wanted == text;
    const std::string part = wanted.substr(head ? 1 : 0, wanted.size() - (head ? 1 : 0) - (tail ? 1 : 0));
    if (head && tail)
        return text.find(part) != std::string::npos;
    if (tail)
        return text.compare(0, part.size(), part) == 0;
    return text.size() >= part.size() && text.compare(text.size() - part.size(), part.size(), part) == 0;
}

bool titleMatches(const std::string& wanted, const std::string& title)
{
    if (!wanted.empty() && wanted.back() == '*')
        return title.compare(0, wanted.size() - 1, wanted, 0, wanted.size() - 1) == 0;
    return wanted == title;
}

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
    m_partial.erase(0, start);
}

void Trace::take(const std::string& line)
{
    // "text "T" X Y W H", "component TYPE "NAME" X Y W H" and "paint 0xID X Y W H"; anything else is
    // skipped.
    try {
        Reader reader(line, 0);
        const std::string kind = reader.word();
        if (kind == "paint") {
            const unsigned long window = std::stoul(reader.word(), nullptr, 16);
            for (const Key& key : m_unpainted) {
                const auto found = m_drawn.find(key);
                if (found == m_drawn.end())
                    continue;
                Drawn drawn = found->second;
                m_drawn.erase(found);
                drawn.window = window;
                m_drawn[Key{drawn.type, drawn.name, window}] = std::move(drawn);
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
        store(std::move(drawn));
    } catch (const std::exception&) {
        // A line cut by a crash or an unknown format: skipped, the rest still counts.
    }
}

void Trace::store(Drawn drawn)
{
    drawn.order = ++m_order;
    Key key{drawn.type, drawn.name, 0};
    m_drawn[key] = std::move(drawn);
    m_unpainted.push_back(std::move(key));
}

bool Trace::shows(const Drawn& drawn) const
{
    return drawn.window == 0 || !m_windowShows || m_windowShows(drawn.window);
}

std::optional<Trace::Drawn> Trace::findComponent(const Target& target) const
{
    std::optional<Drawn> best;
    for (const auto& [key, drawn] : m_drawn)
        if (!drawn.type.empty() && typeMatches(target.type, drawn.type) && drawn.name == target.text &&
            (!best || drawn.order > best->order) && shows(drawn))
            best = drawn;
    return best;
}

std::optional<Box> Trace::findText(const std::string& pattern) const
{
    const Drawn* latest = nullptr;
    for (const auto& [key, drawn] : m_drawn)
        if (drawn.type.empty() && textMatches(pattern, drawn.name) && (!latest || drawn.order > latest->order) &&
            shows(drawn))
            latest = &drawn;
    if (!latest)
        return std::nullopt;
    return latest->box;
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
    // Components drawn inside the area after it are on top of it.
    std::vector<Box> covers;
    for (const auto& [key, drawn] : m_drawn)
        if (!drawn.type.empty() && drawn.order > outer->order && drawn.box.width < area.width &&
            drawn.box.height < area.height && shows(drawn))
            covers.push_back(drawn.box);
    const auto clear = [&](double x, double y) {
        return std::none_of(covers.begin(), covers.end(), [&](const Box& b) {
            return x > b.x - 20 && y > b.y - 20 && x < b.x + b.width + 20 && y < b.y + b.height + 20;
        });
    };
    // From the centre outwards, so the spot is well inside.
    for (int ring = 0; ring < 20; ++ring)
        for (int i = -ring; i <= ring; ++i)
            for (const auto& [dx, dy] : {std::pair{i, -ring}, {i, ring}, {-ring, i}, {ring, i}}) {
                const double x = area.centreX() + dx * area.width / 42;
                const double y = area.centreY() + dy * area.height / 42;
                if (area.holds(x, y) && clear(x, y))
                    return std::pair{x, y};
            }
    return std::nullopt;
}

}  // namespace session
