#include "vardun/tavik/components/UiTrace.h"

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/text/TextTrace.h"

#include <boost/core/demangle.hpp>

#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace vardun::tavik::components {

namespace {

std::atomic<bool> s_on{false};
std::mutex s_fileMutex;
std::FILE* s_file = nullptr;

// Where a component's origin lies on the root window and in the device space of the context it is
// drawn into: a device point p lies at screen + (p - device).
struct Frame {
    Point2D screen;
    Point2D device;
};

thread_local std::vector<Frame> t_frames;

void writeLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(s_fileMutex);
    if (s_file != nullptr)
        std::fputs(line.c_str(), s_file);
}

// Whole pixels, never "-0" (a coordinate a hair below zero).
double whole(double value)
{
    const double rounded = std::round(value);
    return rounded == 0 ? 0.0 : rounded;
}

std::string box(const Rectangle& r)
{
    char text[96];
    std::snprintf(text, sizeof text, " %.0f %.0f %.0f %.0f", whole(r.getX()), whole(r.getY()), whole(r.getWidth()),
                  whole(r.getHeight()));
    return text;
}

// The class name without its namespaces (template arguments kept whole).
std::string typeName(const AComponent& component)
{
    std::string name = boost::core::demangle(typeid(component).name());
    const auto angle = name.find('<');
    const auto colons = name.rfind("::", angle);
    if (colons != std::string::npos)
        name.erase(0, colons + 2);
    return name;
}

void onText(void*, const std::string& text, const Rectangle& deviceBox)
{
    if (t_frames.empty() || !s_on.load(std::memory_order_relaxed))
        return;
    const Frame& frame = t_frames.back();
    const Rectangle onScreen(frame.screen.x + deviceBox.getX() - frame.device.x, frame.screen.y + deviceBox.getY() - frame.device.y,
                             deviceBox.getWidth(), deviceBox.getHeight());
    writeLine("text " + UiTrace::quote(text) + box(onScreen) + "\n");
}

}  // namespace

bool UiTrace::start(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_fileMutex);
    if (s_file != nullptr)
        std::fclose(s_file);
    s_file = std::fopen(path.c_str(), "ae");
    s_on.store(s_file != nullptr);
    return s_file != nullptr;
}

void UiTrace::stop()
{
    std::lock_guard<std::mutex> lock(s_fileMutex);
    s_on.store(false);
    if (s_file != nullptr)
        std::fclose(s_file);
    s_file = nullptr;
}

bool UiTrace::isOn() { return s_on.load(std::memory_order_relaxed); }

UiTrace::Scope::Scope(const AComponent& component, const std::shared_ptr<IDrawContext>& context)
{
    if (!isOn() || !context)
        return;
    const Point2D screen = component.convertPointToScreen(Point2D(0, 0));
    if (!screen.isSet())
        return;
    Point2D device(0, 0);
    context->userToDevice(device);
    if (t_frames.empty())
        TextTrace::setSink(&onText, nullptr);
    t_frames.push_back(Frame{screen, device});
    m_pushed = true;
    char identity[32];
    std::snprintf(identity, sizeof identity, " @%p", static_cast<const void*>(&component));
    writeLine("component " + typeName(component) + " " + quote(component.getName()) +
              box(Rectangle(screen.x, screen.y, component.getWidth(), component.getHeight())) + identity + "\n");
}

UiTrace::Scope::~Scope()
{
    if (!m_pushed)
        return;
    t_frames.pop_back();
    if (t_frames.empty())
        TextTrace::setSink(nullptr, nullptr);
}

void UiTrace::windowPainted(unsigned long windowId, const Rectangle& screenBounds)
{
    if (!isOn())
        return;
    char head[48];
    std::snprintf(head, sizeof head, "paint 0x%lx", windowId);
    writeLine(head + box(screenBounds) + "\n");
    std::lock_guard<std::mutex> lock(s_fileMutex);
    if (s_file != nullptr)
        std::fflush(s_file);
}

std::string UiTrace::quote(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (c == '\n') {
            quoted += "\\n";
            continue;
        }
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace vardun::tavik::components
