#pragma once
// The circuit view's component for the current selection. It keeps weak references to the selected
// components (it never keeps them alive), makes its bounds the smallest rectangle around the live
// ones (its delegate draws it), and places components added to it through its formatter, so that a
// group of new components comes out in a row or a column.
//
// The member list is open: unpacking a packet and the script view append to it directly, then call
// updateBounds and show the selection. It may hold dead references and the same component twice.
// Its record in the state holds nothing. Window thread only; no lock of its own.

#include <list>
#include <memory>

#include <boost/serialization/access.hpp>

#include "gui/components/format/IFormatter.h"
#include "processing/OwnedWhileReading.h"
#include "vardun/tavik/components/AComponent.h"

namespace kel::gui::components {

class KelSelection : public vardun::tavik::components::AComponent {
    CORVANE_OWNED_FROM_CONSTRUCTION

    using Ptr = std::shared_ptr<KelSelection>;
    using Members = std::list<std::weak_ptr<vardun::tavik::components::AComponent>>;

    /// Hidden, empty, with a vertical formatter.
    static Ptr create() { return createComponent<KelSelection>(); }
    ~KelSelection() override;

    /// The delegate filed for exactly KelSelection.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    /// Installs a new vertical formatter.
    void postConstructor() override;

    /// Bounds: (0, 0, 0, 0), then the union of the bounds of the live members in list order.
    virtual void updateBounds();
    /// Empties the list, hides the selection and resets the formatter.
    virtual void clear();
    /// Replaces the members without moving them; the next add starts a new selection. Shown when
    /// `members` is not empty.
    virtual void setSelection(const Members& members);
    /// Places `item` through the formatter and appends it, then fits the bounds and shows the
    /// selection. The first item of an empty selection goes to `where`, or with the not-set point to
    /// the view position of the circuit view's viewport ((0, 0) outside a view); later items follow
    /// the one before and `where` is ignored. An empty item only ends a pending replace.
    virtual void add(const vardun::tavik::components::AComponent::Ptr& item, const vardun::tavik::Point2D& where);

    void setFormatter(const std::shared_ptr<IFormatter>& formatter) { m_formatter = formatter; }
    const std::shared_ptr<IFormatter>& getFormatter() const { return m_formatter; }

    Members& getMembers() { return m_members; }
    const Members& getMembers() const { return m_members; }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelSelection();

private:
    /// Where the first item of an empty selection goes.
    vardun::tavik::Point2D startPoint(const vardun::tavik::Point2D& where) const;

    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }

    Members m_members;
    std::shared_ptr<IFormatter> m_formatter;
    bool m_replaceOnAdd = false;
};

}  // namespace kel::gui::components
