#pragma once
// Base of every component the circuit view shows: processor, IO, parameter and packet nodes,
// connections, flags. It is a toolkit container (placed, drawn by a delegate, sending property
// changes), a view object that the view-model map pairs with a model object, and a sender of
// OnRemoving, which the circuit view sends just before it takes the component out.
//
// On top of the container it keeps the texts that flags show above and below the component (the
// upper one follows the name), the dotted type name of its kind and its record in the state.
// Components are made by the concrete classes' create functions (allocate, self pointer,
// postConstructor) or by the state reader. Window thread only; no lock of its own.

#include <memory>
#include <string>

#include <boost/serialization/access.hpp>
#include <boost/serialization/version.hpp>

#include "gui/ViewObject.h"
#include "processing/OwnedWhileReading.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/AContainer.h"

namespace kel::gui::components {

class KelCircuidView;

/// Sent to a component's removal listeners just before the circuit view removes it.
struct OnRemoving {
    /// The view that removes the component.
    std::shared_ptr<KelCircuidView> view;
};

class KelComponent : public vardun::tavik::components::AContainer,
                     public ViewObject,
                     public vardun::com::events::EventSender<OnRemoving> {
    CORVANE_OWNED_FROM_CONSTRUCTION

    using Ptr = std::shared_ptr<KelComponent>;
    using RemovingSender = vardun::com::events::EventSender<OnRemoving>;

    static constexpr const char* kUpperFlagText = "upper_flag_text";
    static constexpr const char* kLowerFlagText = "lower_flag_text";

    ~KelComponent() override;

    /// No delegate is filed for the bare class; concrete classes ask for their own.
    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;
    /// An empty upper flag text becomes the name; then the layout manager goes, so children keep the
    /// bounds they are given.
    void postConstructor() override;
    /// The container's name, then the same text as upper flag text.
    void setName(const std::string& name) override;

    /// A copy of the component's name.
    std::string getViewName() const override;

    /// Stores the text and fires "upper_flag_text" (old, new), also when nothing changed.
    virtual void setUpperFlagText(const std::string& text);
    /// Stores the text and fires "lower_flag_text" (old, new), also when nothing changed.
    virtual void setLowerFlagText(const std::string& text);
    virtual const std::string& getUpperFlagText() const { return m_upperFlagText; }
    virtual const std::string& getLowerFlagText() const { return m_lowerFlagText; }

    void setTypeName(const std::string& typeName) { m_typeName = typeName; }
    const std::string& getTypeName() const { return m_typeName; }

    /// Half the width and half the height, in the component's own coordinates: the anchor of
    /// connections, coronas and flags.
    vardun::tavik::Point2D getCenter() const { return {getWidth() * 0.5, getHeight() * 0.5}; }

    /// This component as a circuit component; empty before create stored the self pointer.
    Ptr getKelPtr() const { return std::dynamic_pointer_cast<KelComponent>(AComponent::getPtr()); }

    boost::signals2::connection addRemovingListener(RemovingSender::Listener listener)
    {
        return RemovingSender::addEventListener(std::move(listener));
    }
    /// Sends OnRemoving with `view` to the removal listeners, the component as sender. The circuit
    /// view calls it before it takes the component out.
    void fireRemoving(const std::shared_ptr<KelCircuidView>& view)
    {
        RemovingSender::fireEvent(static_cast<void*>(this), OnRemoving{view});
    }

protected:
    friend class vardun::tavik::components::AComponent;
    friend class boost::serialization::access;
    KelComponent();

private:
    template <class Archive>
    void save(Archive& archive, const unsigned int version) const;
    template <class Archive>
    void load(Archive& archive, const unsigned int version);
    template <class Archive>
    void serialize(Archive& archive, const unsigned int version);

    std::string m_upperFlagText;
    std::string m_lowerFlagText;
    std::string m_typeName;
    // Filled only while the component is written or read: the record stores the component's own
    // shared pointer through it.
    mutable std::weak_ptr<KelComponent> m_archivedSelf;
};

}  // namespace kel::gui::components

BOOST_CLASS_VERSION(kel::gui::components::KelComponent, 2)
