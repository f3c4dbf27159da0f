/*
 * Each override first hands its name and arguments to note(), which appends one text to the public
 * calls list, and then runs the same method of Graphics, so the drawing still takes place. A test
 * draws through the object and afterwards compares calls, or the part of it that only() selects,
 * with the texts it expects. The list is in the order in which the overrides were entered, and
 * nothing in the class empties it, so a test with several phases clears it itself.
 */
#pragma once
// A draw context for tests that writes down the path, paint and state calls it receives (one text per
// call, such as "moveTo(10,20)") and passes every call on to a real cairo context.

#include "drawing/DrawingSupport.h"
#include "vardun/tavik/components/Graphics.h"

#include <sstream>
#include <string>
#include <vector>

namespace drawing_test {

class RecordingContext : public vardun::tavik::components::Graphics {
public:
    using Point2D = vardun::tavik::Point2D;
    using Coordinate = vardun::tavik::Coordinate;

    explicit RecordingContext(vardun::tavik::IDrawContext::Ptr wrapped) : Graphics(std::move(wrapped)) {}

    static std::shared_ptr<RecordingContext> onImage(int width = 100, int height = 100)
    {
        // Only the context of the new image is kept here; a test that wants to look at pixels has
        // to make the image itself and pass its context to the constructor.
        return std::make_shared<RecordingContext>(makeImage(width, height).context);
    }

    std::vector<std::string> calls;

    void moveTo(const Point2D& p) override { note("moveTo", {p}); Graphics::moveTo(p); }
    void lineTo(const Point2D& p) override { note("lineTo", {p}); Graphics::lineTo(p); }
    void relMoveTo(const Point2D& p) override { note("relMoveTo", {p}); Graphics::relMoveTo(p); }
    void relLineTo(const Point2D& p) override { note("relLineTo", {p}); Graphics::relLineTo(p); }
    void closePath() override { note("closePath", {}); Graphics::closePath(); }
    void curveTo(const Point2D& a, const Point2D& b, const Point2D& c) override
    {
        note("curveTo", {a, b, c});
        Graphics::curveTo(a, b, c);
    }
    void relCurveTo(const Point2D& a, const Point2D& b, const Point2D& c) override
    {
        note("relCurveTo", {a, b, c});
        Graphics::relCurveTo(a, b, c);
    }
    void quadTo(const Point2D& a, const Point2D& b) override { note("quadTo", {a, b}); Graphics::quadTo(a, b); }
    void relQuadTo(const Point2D& a, const Point2D& b) override { note("relQuadTo", {a, b}); Graphics::relQuadTo(a, b); }
    void arc(const Point2D& c, Coordinate r, Coordinate a1, Coordinate a2) override
    {
        // The centre goes in as a point and the other values as plain numbers, which note() writes
        // after all points: centre (5,6), radius 2 and angles 0 and 1 give "arc(5,6,2,0,1)".
        note("arc", {c}, {r, a1, a2});
        Graphics::arc(c, r, a1, a2);
    }
    void arcNegative(const Point2D& c, Coordinate r, Coordinate a1, Coordinate a2) override
    {
        note("arcNegative", {c}, {r, a1, a2});
        Graphics::arcNegative(c, r, a1, a2);
    }
    void fill() override { note("fill", {}); Graphics::fill(); }
    void fillPreserve() override { note("fillPreserve", {}); Graphics::fillPreserve(); }
    void stroke() override { note("stroke", {}); Graphics::stroke(); }
    void save() override { note("save", {}); Graphics::save(); }
    void restore() override { note("restore", {}); Graphics::restore(); }
    void translate(const Point2D& p) override { note("translate", {p}); Graphics::translate(p); }
    void scale(const Point2D& p) override { note("scale", {p}); Graphics::scale(p); }
    void rotate(Coordinate a) override { note("rotate", {}, {a}); Graphics::rotate(a); }

    /// The calls whose text starts with the prefix.
    std::vector<std::string> only(const std::string& prefix) const
    {
        // The match is anchored at the start of the text but does not stop at the end of a name:
        // "fill" also selects "fillPreserve()", and "arc" also selects "arcNegative(...)". Adding
        // the bracket, as in "fill(", selects the one method.
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

private:
    void note(const char* name, std::initializer_list<Point2D> points, std::initializer_list<double> numbers = {})
    {
        std::ostringstream out;
        out << name << '(';
        // The separator stays empty until something has been written, whether point or number, so
        // a call without points gives "rotate(0.5)" with no leading comma.
        const char* separator = "";
        for (const auto& p : points) {
            out << separator << p.x << ',' << p.y;
            separator = ",";
        }
        // The stream keeps its default of six significant digits, so an angle of pi reads 3.14159
        // in the expected text.
        for (double n : numbers) {
            out << separator << n;
            separator = ",";
        }
        out << ')';
        calls.push_back(out.str());
    }
};

}  // namespace drawing_test
