#pragma once
// The circuit's delegate of the toolkit knob: the basic knob delegate under a class of its own, so the
// circuit look and feel files it for Knob (its size, mode and colours come from the circuit's UI values).

#include <memory>

#include "vardun/tavik/components/basicLookAndFeel/BasicKnobUI.h"

namespace kel::gui::components::ui {

template <class Model>
class KelKnobUI : public vardun::tavik::components::ui::basic::BasicKnobUI<Model> {
public:
    using Base = vardun::tavik::components::ui::basic::BasicKnobUI<Model>;

    static std::shared_ptr<KelKnobUI> create()
    {
        auto ui = std::make_shared<KelKnobUI>();
        ui->setSelf(ui);
        return ui;
    }
};

}  // namespace kel::gui::components::ui
