// libFuzzer target: arbitrary bytes as an SVG document (built and drawn), as a style sheet applied to
// a small document, and as a paint string. Any std::exception is an accepted answer to bad input;
// crashes, hangs and sanitizer reports are findings.

#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/StyleSheet.h"
#include "vardun/tavik/svg/SvgBuilder.h"
#include "vardun/tavik/text/PaintString.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vardun::tavik;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        svg::SvgBuilder builder;
        const auto root = builder.buildString(text);
        root->getRelatedSceneGraph()->draw(getTavikFactory()->createContext(getTavikFactory()->createImageSurface(64, 64)));
    } catch (const std::exception&) {
    }
    try {
        svg::SvgBuilder builder;
        const auto root = builder.buildString("<svg><g id='a' class='b'><rect/><circle r='3'/></g><text>t</text></svg>");
        svg::applyStyleSheet(text, *root->getRelatedSceneGraph());
    } catch (const std::exception&) {
    }
    createPatternFromString(text);
    return 0;
}
