/*
 * Files the test kind with the engine, then with the editor, once per process.
 */
#include "kinds/InverterKind.h"

#include "gui/ProcessorKindRegistration.h"
#include "processing/concreteAdapter/BuiltinRegistration.h"

namespace kinds_test {

bool fileInverterKind()
{
    static const bool filed = [] {
        const int accepted = ::processing::addBuiltinKind(
            ::processing::BuiltinKind::plain<Inverter>("internal", "Inverter")
                .withKnobs({::processing::DefaultKnobs::Pick::byIndex, {0}}));
        // Any answer but 1, such as 0 for a name already taken, skips the editor's row.
        return accepted == 1 && kel::gui::components::registerProcessorView<InverterLook>();
    }();
    return filed;
}

}  // namespace kinds_test
