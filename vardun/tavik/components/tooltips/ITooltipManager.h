#pragma once
// What components use of a tooltip manager: registration (a component with a tooltip text is
// registered, one with the empty text unregistered) and the delays. The manager in use comes from
// getTooltipManager: the look and feel's factory when one is set, else DefaultTooltipManager.

#include <functional>
#include <memory>

namespace vardun::tavik::components {

class AComponent;

class ITooltipManager {
public:
    using ComponentPtr = std::shared_ptr<AComponent>;

    virtual int getDismissDelay() = 0;
    virtual int getInitialDelay() = 0;
    virtual int getReshowDelay() = 0;
    virtual bool isEnabled() = 0;
    virtual void registerComponent(const ComponentPtr& component) = 0;
    virtual void setDismissDelay(int milliseconds) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setInitialDelay(int milliseconds) = 0;
    virtual void setReshowDelay(int milliseconds) = 0;
    virtual void unregisterComponent(const ComponentPtr& component) = 0;

protected:
    ~ITooltipManager() = default;
};

using TooltipManagerFactory = std::function<ITooltipManager*()>;

/// The factory's manager when a factory is set, else the DefaultTooltipManager singleton (null in a
/// program built without the window layer).
ITooltipManager* getTooltipManager();
/// Replaces the factory (a copy is kept); an empty function brings the default manager back.
void setTooltipManagerFactory(const TooltipManagerFactory& factory);
/// Whether a factory is set (a look and feel sets its own only when none is).
bool hasTooltipManagerFactory();

/// Where the default manager comes from: DefaultTooltipManager installs itself at start-up.
using DefaultTooltipManagerGetter = ITooltipManager* (*)();
void setDefaultTooltipManager(DefaultTooltipManagerGetter getter);

}  // namespace vardun::tavik::components
