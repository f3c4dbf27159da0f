/*
 * Fills two maps from the module's resources and answers lookups from those maps alone. A caller
 * passes the module handle to setHInstance, then registers images and texts by resource id. After
 * that getImage and getText only search the maps, so a resource that was not registered is not
 * found even when the module contains it.
 */
#include "vardun/tavik/resources/Win32IntResourceManager.h"

#include <iterator>

#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/files/Win32ResourceHandler.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace vardun::tavik {

Win32IntResourceManager::~Win32IntResourceManager() = default;

Win32IntResourceManager& Win32IntResourceManager::Instance()
{
    return vardun::com::SingletonHolder<Win32IntResourceManager>::instance();
}

void Win32IntResourceManager::checkModule() const
{
    if (m_module == nullptr)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "no HINSTANCE set.");
}

void Win32IntResourceManager::registerImage(const std::string& name, int id)
{
    checkModule();
    // The image is made before the map is touched: a throw here leaves an image stored earlier
    // under the name in place.
    auto image = getTavikFactory()->createImageSurface(vardun::com::Win32ResourceHandler::create(m_module, id));
    m_images[name] = image;
}

void Win32IntResourceManager::registerText(const std::string& name, int id)
{
    checkModule();
    auto stream = vardun::com::Win32ResourceHandler::create(m_module, id)->getInputStream();
    // Stream buffer iterators copy the bytes as they are; formatted reading would drop white space
    // and line ends.
    m_texts[name] = std::string(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
}

ISurface::Ptr Win32IntResourceManager::getImage(const std::string& name, const Dimension&)
{
    auto found = m_images.find(name);
    return found == m_images.end() ? ISurface::Ptr() : found->second;
}

std::string Win32IntResourceManager::getText(const std::string& name)
{
    auto found = m_texts.find(name);
    return found == m_texts.end() ? std::string() : found->second;
}

}  // namespace vardun::tavik
