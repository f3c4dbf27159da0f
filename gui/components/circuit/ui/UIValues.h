#pragma once
// Cached readers of the circuit's UI values that draws and hit tests need every time: each keeps one
// copy, read again only after the UI store's change counter moved. The argument is the default of the
// first call in the process. Window thread only.

#include <string>

#include "vardun/tavik/drawing/ColorRGBA.h"
#include "vardun/tavik/geometry/Coordinate.h"

namespace kel::gui::components::ui {

const double& getProcessorRadius(const double& defaultValue);
const double& getStdKnobRadius(const double& defaultValue);
const double& getEntryRadius(const double& defaultValue);
const double& getProcessorInputRadius(const double& defaultValue);
const double& getProcessorOutputRadius(const double& defaultValue);
const vardun::tavik::Coordinate& getConnectionHitDistance(const vardun::tavik::Coordinate& defaultValue);
const double& getKnobRange(const double& defaultValue);
const std::string& getKnobMode(const std::string& defaultValue);
const double& getKnobWheelIncrement(const double& defaultValue);
const vardun::tavik::ColorRGBA& getStdKnobCorona01Color(const vardun::tavik::ColorRGBA& defaultValue);
const vardun::tavik::ColorRGBA& getStdKnobCorona02Color(const vardun::tavik::ColorRGBA& defaultValue);
const vardun::tavik::ColorRGBA& getNodeCoronaColor(const vardun::tavik::ColorRGBA& defaultValue);

}  // namespace kel::gui::components::ui
