/*
 * Assembles the version text from fixed parts, anew on every call.
 */
#include "com/Version.h"

std::string buildVersionString()
{
    const std::string numbers = std::to_string(1) + "." + std::to_string(0) + "." + std::to_string(72);
    return numbers + "." + "7b53dad" + " " + " - " + "TAVIK";
}
