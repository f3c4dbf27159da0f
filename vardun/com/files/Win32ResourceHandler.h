#pragma once
// Data of an image compiled into the module (the embedded resource table), by resource id.
// The name is the system's own; on Linux the module's resources are the generated table.

#include <memory>
#include <sstream>

#include "vardun/com/files/IDataHandler.h"

namespace vardun::com {

class Win32ResourceHandler : public IDataHandler {
public:
    /// Loads resource `id` at once. `module` names the module whose resources are meant; each module
    /// carries its own table, so the running module's table is read. A missing or empty resource
    /// throws IllegalStateException "loading win32 reource: <id> failed.(<error code>)".
    static std::shared_ptr<IDataHandler> create(void* module, int id);

    Win32ResourceHandler(void* module, int id);
    std::shared_ptr<std::istream> getInputStream() override;
    ~Win32ResourceHandler() override;

private:
    void* m_module;
    int m_id;
    std::shared_ptr<std::stringstream> m_stream;
};

}  // namespace vardun::com
