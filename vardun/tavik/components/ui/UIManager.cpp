/*
 * Keeps the one manager behind the look and feel: instance builds it on first use, an exit handler
 * deletes it, and two maps hold the properties and the look and feel of each root. putProperty
 * does not move changeCount, so cached readers see a new value only after an install, a reload or
 * a reset has moved it.
 */
#include "vardun/tavik/components/ui/UIManager.h"

#include <cstdlib>
#include <stdexcept>

#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components::ui {

namespace {

UIManager* s_instance = nullptr;
bool s_destroyed = false;

void destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
    // Tells a call after the exit handler apart from the very first call, which also finds a null
    // pointer.
    s_destroyed = true;
}

}  // namespace

UIManager& UIManager::instance()
{
    if (!s_instance) {
        if (s_destroyed) {
            // Report the late use once; whoever insists gets a fresh, empty manager.
            s_destroyed = false;
            throw std::logic_error("Dead Reference Detected");
        }
        s_instance = new UIManager();
        std::atexit(&destroyInstance);
    }
    return *s_instance;
}

UIManager::~UIManager() = default;

vardun::com::ArbitraryType::Ptr UIManager::getProperty(const std::string& key) const
{
    const auto found = m_properties.find(key);
    return found == m_properties.end() ? vardun::com::ArbitraryType::Ptr() : found->second;
}

void UIManager::putProperty(const std::string& key, const vardun::com::ArbitraryType::Ptr& value)
{
    m_properties[key] = value;
}

void UIManager::installLookAndFeel(const ComponentPtr& root, const LookAndFeelPtr& lookAndFeel)
{
    // Filed before installUI, so that code asking for this root's look and feel during the install
    // finds the new one. The counter moves last: values cached during the install are read again.
    m_lookAndFeels[root] = lookAndFeel;
    root->installUI(lookAndFeel);
    ++changeCount;
}

UIManager::LookAndFeelPtr UIManager::getLookAndFeel(const ComponentPtr& root) const
{
    const auto found = m_lookAndFeels.find(root);
    return found == m_lookAndFeels.end() ? LookAndFeelPtr() : found->second;
}

void UIManager::resetPropertiesForTest()
{
    m_properties.clear();
    ++changeCount;
}

void UIManager::removeLookAndFeel(const ComponentPtr& root)
{
    m_lookAndFeels.erase(root);
}

}  // namespace vardun::tavik::components::ui
