#include "processing/interprocess/Messages.h"

namespace kel::processing::interprocess {

std::string describeMessage(const char* name, std::int32_t opcode)
{
    // The number stays beside the name: it is what a peer of another build would have meant.
    std::string text = name != nullptr ? std::string(name) + " " : std::string();
    return text + "OPC(" + std::to_string(opcode) + ")";
}

}  // namespace kel::processing::interprocess
