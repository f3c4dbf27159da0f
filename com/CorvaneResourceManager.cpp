/*
 * Serves the editor's images from the module's embedded resources under file-like names.
 * setHInstance() passes the module handle and the name table to the process-wide integer resource
 * manager, so it has to run before the embedded images can be found. From then on getImage() tries
 * the images filed in the base class first and falls back to the embedded ones, while loadImage()
 * goes straight to the embedded ones. On destruction the manager takes itself out of the
 * process-wide slot.
 */
#include "com/CorvaneResourceManager.h"

#include <array>

#include "vardun/com/SingletonHolder.h"
#include "vardun/tavik/resources/IResourceManager.h"
#include "vardun/tavik/resources/Win32IntResourceManager.h"

namespace kel {

namespace {

using vardun::tavik::Dimension;
using vardun::tavik::ISurface;
using vardun::tavik::Win32IntResourceManager;

// The names, with their `images/` prefix, are the exact lookup keys. Keep the array size equal to
// the number of rows: with fewer rows the rest would be entries with id 0 and a null name, which
// setHInstance() would still try to register.
constexpr std::array<CorvaneResourceManager::RegistryEntry, 25> kImageRegistry{{
    {210, "images/entry.png"},
    {220, "images/logo.png"},
    {230, "images/plugin.png"},
    {240, "images/e.png"},
    {250, "images/tavik-floor.png"},
    {260, "images/midiReceiver.png"},
    {270, "images/volume_node.png"},
    {280, "images/folder.png"},
    {290, "images/adsr_trigger.png"},
    {300, "images/processor.png"},
    {310, "images/step_adapter.png"},
    {320, "images/channel_split.png"},
    {330, "images/exit.png"},
    {340, "images/knob.png"},
    {350, "images/bkgrey.png"},
    {360, "images/peak_tracker.png"},
    {370, "images/warning_icon.png"},
    {380, "images/plus.png"},
    {390, "images/hfolder.png"},
    {400, "images/packet.png"},
    {410, "images/iplug.png"},
    {420, "images/oSwitch.png"},
    {430, "images/vstPlugNode.png"},
    {440, "images/inf_icon.png"},
    {450, "images/remoteChReceiver.png"},
}};

}  // namespace

CorvaneResourceManager::~CorvaneResourceManager()
{
    // Destroyed at exit or unload while it may still be installed: leave no dangling manager behind.
    vardun::tavik::IResourceManager* installed = vardun::tavik::setResourceManager(nullptr);
    // Clearing the slot above is how the destructor learns who was installed. If it was another
    // manager, that one is put back.
    if (installed != this)
        vardun::tavik::setResourceManager(installed);
}

CorvaneResourceManager& CorvaneResourceManager::instance()
{
    return vardun::com::SingletonHolder<CorvaneResourceManager>::instance();
}

std::span<const CorvaneResourceManager::RegistryEntry> CorvaneResourceManager::imageRegistry()
{
    return kImageRegistry;
}

void CorvaneResourceManager::setHInstance(void* module)
{
    Win32IntResourceManager& images = Win32IntResourceManager::Instance();
    images.setHInstance(module);
    for (const RegistryEntry& entry : kImageRegistry)
        images.registerImage(entry.name, entry.id);
}

ISurface::Ptr CorvaneResourceManager::getImage(const std::string& name, const Dimension& size)
{
    if (auto filed = FileResourceManager::getImage(name, size))
        return filed;
    return Win32IntResourceManager::Instance().getImage(name, size);
}

ISurface::Ptr CorvaneResourceManager::loadImage(const std::string& file)
{
    return Win32IntResourceManager::Instance().getImage(file, Dimension(0, 0));
}

}  // namespace kel
