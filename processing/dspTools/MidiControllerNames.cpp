/*
 * Finds a controller number by binary search in a compile-time table of number and name pairs;
 * numbers the table leaves out, such as 3 or 9, share one fallback text.
 */
#include "processing/dspTools/MidiControllerNames.h"

#include <algorithm>
#include <array>
#include <utility>

namespace processing {

namespace {

// Sorted by number for the binary search.
constexpr std::array<std::pair<int, std::string_view>, 37> kNames{{
    {0, "Bank select"},          {1, "Modulation"},           {2, "Breath Controller"},
    {4, "Foot Controller"},      {5, "Portamento Time"},      {6, "Data Byte"},
    {7, "Main volume"},          {8, "Balance"},              {10, "Panorama"},
    {11, "Expression"},          {12, "Effect Control 1"},    {13, "Effect Control 2"},
    {64, "Hold 1"},              {65, "Portamento"},          {66, "Sostenuto"},
    {67, "Soft Pedal"},          {68, "Legato Footswitch"},   {69, "Hold 2"},
    {70, "Sound Variation"},     {71, "Harmonic Content"},    {72, "Release Time"},
    {73, "Attack Time"},         {74, "Brightness"},          {84, "Portamento Control"},
    {91, "Effects 1 Depth"},     {92, "Effects 2 Depth"},     {93, "Effects 3 Depth"},
    {94, "Effects 4 Depth"},     {95, "Effects 5 Depth"},     {120, "All sounds off"},
    {121, "Controller Reset"},   {122, "Local Control on/off"}, {123, "all notes off"},
    {124, "omni off"},           {125, "omni on"},            {126, "mono on / poly off"},
    {127, "poly on / mono off"},
}};

}  // namespace

// The view points into a string literal, so it stays valid for the whole run and needs no freeing.
std::string_view midiControllerName(int number) noexcept
{
    // Gives the first entry whose number is not below the one asked for: 3 lands on the entry for
    // 4, 128 on end().
    const auto it = std::lower_bound(kNames.begin(), kNames.end(), number,
                                     [](const auto& entry, int n) { return entry.first < n; });
    // The end test comes first because end() must not be dereferenced; the equality then rejects a
    // mere neighbour, such as 4 for 3.
    return it != kNames.end() && it->first == number ? it->second : std::string_view("unnamed");
}

}  // namespace processing
