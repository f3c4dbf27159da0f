#pragma once
// The toolkit's popup menu: APopupMenu over a single selection model, drawn by the delegate filed
// for PopupMenu.

#include <memory>

#include "vardun/tavik/components/APopupMenu.h"
#include "vardun/tavik/components/models/DefaultSingleSelectionModell.h"

namespace vardun::tavik::components {

extern template class APopupMenu<DefaultSingleSelectionModell>;

class PopupMenu : public APopupMenu<DefaultSingleSelectionModell> {
public:
    using Ptr = std::shared_ptr<PopupMenu>;

    static Ptr create(const std::shared_ptr<AComponent>& invoker) { return createComponent<PopupMenu>(invoker); }
    ~PopupMenu() override;

    UIPtr createUI(const LookAndFeelPtr& lookAndFeel) override;

protected:
    friend class AComponent;
    explicit PopupMenu(const std::shared_ptr<AComponent>& invoker);
};

}  // namespace vardun::tavik::components
