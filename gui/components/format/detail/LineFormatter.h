#pragma once
// What the two formatters share: an insertion point that advances along one axis by each component's
// extent plus the spacing (0: neighbours touch).

#include <vector>

#include "gui/components/format/IFormatter.h"

namespace kel::gui::components::detail {

class LineFormatter : public IFormatter {
public:
    virtual ~LineFormatter() = default;

    void setCount(int count) override;
    int getCount() const override { return m_count; }
    void add(const vardun::tavik::components::AComponent::Ptr& component) override;
    void reset() override { m_location = vardun::tavik::Point2D(0, 0); }
    vardun::tavik::Point2D getLocation() const override { return m_location; }
    void setLocation(const vardun::tavik::Point2D& location) override { m_location = location; }

protected:
    /// Along x (`alongX`) or along y.
    explicit LineFormatter(bool alongX) : m_alongX(alongX) {}

private:
    bool m_alongX;
    vardun::tavik::Point2D m_location{0, 0};
    double m_spacing = 0;
    int m_count = 0;
    std::vector<vardun::tavik::components::AComponent::Ptr> m_gathered;
};

}  // namespace kel::gui::components::detail
