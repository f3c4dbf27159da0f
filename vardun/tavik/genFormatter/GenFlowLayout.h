#pragma once
// Places rectangular elements in rows the way a flow layout places components, without components:
// it reads each element's size and writes its position through the access policy, which provides
// static getX, getY, getWidth, getHeight, setX and setY. The elements are not owned and must outlive
// the layout's work on them. Window thread; a formatter is never shared.

#include <algorithm>
#include <limits>
#include <vector>

#include "vardun/tavik/geometry/Coordinate.h"

namespace vardun::tavik::genFormatter {

template <class Element, class Access>
class GenFlowLayout : public Access {
public:
    enum Alignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };

    virtual ~GenFlowLayout() = default;

    virtual int getAlignment() const { return alignment; }
    virtual void setAlignment(int value) { alignment = value; }

    void addElement(Element* element) { elements.push_back(element); }

    /// Places every element; afterwards width and height hold the extent of what was placed.
    void layout()
    {
        if (elements.empty())
            return;
        Coordinate used = 0;
        Coordinate top = vgap;
        int rowHeight = 0;
        std::size_t rowStart = 0;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Coordinate w = Access::getWidth(*elements[i]);
            const int h = static_cast<int>(Access::getHeight(*elements[i]));
            if (used == 0 || used + w <= width) {
                if (used > 0)
                    used += hgap;
                used += w;
                rowHeight = std::max(rowHeight, h);
            } else {
                top += vgap + placeRow(top, width - used, rowHeight, rowStart, i);
                used = w;
                rowHeight = h;
                rowStart = i;
            }
        }
        placeRow(top, width - used, rowHeight, rowStart, elements.size());
        Coordinate left = 0;
        Coordinate upper = 0;
        getBounds(left, upper, width, height);
    }

    /// The smallest rectangle that holds every element; untouched out values without elements.
    void getBounds(Coordinate& left, Coordinate& top, Coordinate& outWidth, Coordinate& outHeight) const
    {
        if (elements.empty())
            return;
        Coordinate minX = std::numeric_limits<Coordinate>::max();
        Coordinate minY = std::numeric_limits<Coordinate>::max();
        Coordinate maxX = std::numeric_limits<Coordinate>::lowest();
        Coordinate maxY = std::numeric_limits<Coordinate>::lowest();
        for (const Element* element : elements) {
            minX = std::min(minX, Access::getX(*element));
            minY = std::min(minY, Access::getY(*element));
            maxX = std::max<double>(maxX, Access::getX(*element) + Access::getWidth(*element));
            maxY = std::max<double>(maxY, Access::getY(*element) + Access::getHeight(*element));
        }
        left = minX;
        top = minY;
        outWidth = maxX - minX;
        outHeight = maxY - minY;
    }

    std::vector<Element*> elements;
    int alignment = LEFT;
    Coordinate hgap = 0;
    Coordinate vgap = 0;
    Coordinate x = 0;
    Coordinate y = 0;
    /// Before a layout the width a row may take; after it the width of the placed elements.
    Coordinate width = std::numeric_limits<Coordinate>::max();
    Coordinate height = std::numeric_limits<Coordinate>::max();

private:
    int placeRow(Coordinate top, Coordinate freeWidth, int rowHeight, std::size_t first, std::size_t end)
    {
        Coordinate position = hgap;
        if (alignment == CENTER)
            position += freeWidth / 2;
        else if (alignment == RIGHT)
            position += freeWidth;
        for (std::size_t i = first; i < end; ++i) {
            Element& element = *elements[i];
            Access::setY(element, y + top + (rowHeight - Access::getHeight(element)) / 2);
            Access::setX(element, x + position);
            position += Access::getWidth(element) + hgap;
        }
        return rowHeight;
    }
};

/// One formatter of an element type, its access policy and a layout template.
template <class Element, class Access, template <class, class> class Layout = GenFlowLayout>
class GenericFormatter : public Layout<Element, Access> {
};

}  // namespace vardun::tavik::genFormatter
