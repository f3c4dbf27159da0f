#pragma once
// Style strings ("stroke: black; fill: lightblue; stroke-width: 2px;"): the declaration reader and
// its table of fifteen declarations. Reading never fails: unknown names and text that matches no
// declaration are skipped. Window thread only: the table is filled on first use without a lock.

#include "vardun/tavik/svg/style/Style.h"

#include <functional>
#include <istream>
#include <string>

namespace vardun::tavik::svg {

/// Writes one declaration's value text into a style.
using StyleDeclarationSetter = std::function<void(Style&, const std::string&)>;

/// The setter of a declaration name (case-insensitive); an empty function for an unknown name.
StyleDeclarationSetter getStyleDeclarationSetter(const std::string& name);
/// Applies every declaration of the text, in order, to the style; later ones overwrite earlier ones.
void parseStyleDeclarations(const std::string& text, Style& style);
/// Reads the rest of the stream as a style string and applies it to the style.
std::istream& operator>>(std::istream& in, Style& style);

}  // namespace vardun::tavik::svg
