#pragma once
// The wrapper's view of a plug-in editor: only that it can be destroyed through this interface.

namespace vardun::dsp {

class IEditor {
public:
    virtual ~IEditor() = default;
};

}  // namespace vardun::dsp
