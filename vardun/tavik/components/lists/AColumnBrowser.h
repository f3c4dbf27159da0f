#pragma once
// A tree shown as a row of lists, one per level: selecting an entry shows its children in the next
// list and drops what stood further right. The chain of selected nodes from the root is the selection
// path. The browser is its own tree model: the owner builds the tree on it, then calls updateLists.
// When the path grows past the visible area the view scrolls right with a short animation, which
// the browser stops when it goes; a browser not laid out yet (an owner filling it before it opens)
// never scrolls. Window thread only.

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "vardun/com/events/EventSender.h"
#include "vardun/tavik/components/AContainer.h"
#include "vardun/tavik/components/animation/Animation.h"
#include "vardun/tavik/components/animation/DynamicTween.h"
#include "vardun/tavik/components/events/ListSelectionEvent.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/lists/ColumnBrowserList.h"
#include "vardun/tavik/components/lists/ColumnView.h"
#include "vardun/tavik/components/scrolling/ScrollUpdater.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::components {

class AContainer;

/// Sent by a column browser after a selection changed its path and its lists were brought in line.
struct SelectionPathChanged {
    AContainer* source = nullptr;
};

template <class TreeModel, template <class> class CellRenderer, template <class> class ListModel, class SelectionModel>
class AColumnBrowser : public AContainer,
                       public TreeModel,
                       public vardun::com::events::EventSender<SelectionPathChanged> {
public:
    using Ptr = std::shared_ptr<AColumnBrowser>;
    using T = typename TreeModel::DataType;
    using NodeIndex = typename TreeModel::NodeIndex;
    using PathSender = vardun::com::events::EventSender<SelectionPathChanged>;

    struct Entry {
        const AColumnBrowser* browser = nullptr;
        T data = T(std::string());
        NodeIndex node = 0;

        bool operator==(const Entry& o) const { return browser == o.browser && node == o.node && data == o.data; }
    };

    using ListType = ColumnBrowserList<Entry, CellRenderer, ListModel, SelectionModel>;
    using ColumnViewType = ColumnView<ListType>;
    using ScrollAnimation = Animation<float, defaultTweens::DynamicTween, ScrollUpdater, ToolkitTimerType>;

    static Ptr create() { return createComponent<AColumnBrowser>(); }

    ~AColumnBrowser() override
    {
        if (m_scrollAnimation && m_scrollAnimation->isRunning())
            m_scrollAnimation->stop();
    }

    void postConstructor() override
    {
        AContainer::postConstructor();
        setLayout(BorderLayout::create());
        m_columnView = ColumnViewType::create();
        m_path.reserve(10);
        m_path.push_back(this->getRootNode());
        m_previousPath = m_path;
        this->setNode(this->getRootNode(), T(std::string("root")));
        m_initialListCount = 3;
        ui::UIManager::instance().getProperty("ColumnBrowser.numInitLists", m_initialListCount);
        for (int i = 0; i < m_initialListCount; ++i)
            addList(i);
        add(m_columnView, -1);
    }

    const std::shared_ptr<ColumnViewType>& getColumnView() const { return m_columnView; }
    const std::vector<NodeIndex>& getSelectionPath() const { return m_path; }
    const std::shared_ptr<ScrollAnimation>& getScrollAnimation() const { return m_scrollAnimation; }

    boost::signals2::connection addSelectionPathListener(PathSender::Listener listener)
    {
        return PathSender::addEventListener(std::move(listener));
    }

    /// Brings the lists in line with the current path.
    void updateLists()
    {
        makeEnoughLists();
        const int length = static_cast<int>(m_path.size());
        const int previous = static_cast<int>(m_previousPath.size());
        if (length < previous) {
            for (int column = previous - 1; column >= length; --column) {
                if (auto list = m_columnView->getList(column)) {
                    list->ListType::Model::clear();
                    list->redraw();
                }
            }
        }
        for (int j = 0; j < length; ++j)
            fillList(j, m_path[static_cast<std::size_t>(j)]);
        if (length >= previous) {
            if (auto list = m_columnView->getList(length - 1)) {
                Rectangle bounds;
                if (auto viewport = list->getParent())
                    if (auto pane = viewport->getParent())
                        bounds = pane->getBounds();
                const Rectangle visible = m_columnView->getScrollPane()->getViewport()->getViewRect();
                const Coordinate right = bounds.getX() + bounds.getWidth();
                const Coordinate visibleRight = visible.getX() + visible.getWidth();
                // A browser not laid out yet shows nothing, so nothing lies past its edge: scrolling
                // by a whole list then left a new browser at its far end, its root out of view.
                if (visible.getWidth() > 0 && visibleRight < right)
                    scrollTo(visible.getX() + (right - visibleRight));
            }
        }
        m_previousPath = m_path;
    }

    /// The texts of the path's nodes after the root joined by the separator; empty at the root.
    std::string getSelectionPathString(char separator) const
    {
        std::string result;
        for (std::size_t i = 1; i < m_path.size(); ++i) {
            if (i > 1)
                result += separator;
            result += nodeText(m_path[i]);
        }
        return result;
    }

    /// Selects the path the text names. A node's own text may hold the separator, so the parts are
    /// matched by a small backtracking search: below each node the shortest join of the following
    /// parts is tried first, longer joins when the rest finds no way below it. Where no way matches
    /// the whole text, the way that matched the most parts stays (the first of equals). The owner
    /// calls updateLists afterwards.
    void setSelectionPath(const std::string& text, char separator)
    {
        const std::vector<PathStep> steps = PathSearch(*this, text, separator).run();
        m_path.clear();
        m_path.push_back(this->getRootNode());
        for (const PathStep& step : steps) {
            const NodeIndex parent = m_path.back();
            m_path.push_back(step.node);
            selectInList(static_cast<int>(m_path.size()) - 2, parent, step.position);
        }
    }

    /// Animates the horizontal view position to x; nothing while the browser is hidden.
    void scrollTo(Coordinate x)
    {
        if (!isVisible())
            return;
        const auto viewport = m_columnView->getScrollPane()->getViewport();
        if (!m_scrollAnimation) {
            // Duration and refresh rate are filed as long.
            ui::UILong duration = 350, refreshRate = 30;
            std::string tween = "lin";
            auto& manager = ui::UIManager::instance();
            manager.getProperty("ColumnBrowser.scrollanimation.duration", duration);
            manager.getProperty("ColumnBrowser.scrollanimation.refreshRate", refreshRate);
            manager.getProperty("ColumnBrowser.scrollanimation.tweenType", tween);
            m_scrollAnimation = ScrollAnimation::create(0.0f, 0.0f, static_cast<int>(duration),
                                                        static_cast<int>(refreshRate));
            m_scrollAnimation->setComponent(viewport);
            m_scrollAnimation->setTweenType(tween);
        }
        if (m_scrollAnimation->isRunning())
            m_scrollAnimation->stop();
        m_scrollAnimation->setStartValue(static_cast<float>(viewport->getViewPosition().x));
        m_scrollAnimation->setEndValue(static_cast<float>(x));
        m_scrollAnimation->start();
    }

protected:
    friend class AComponent;
    AColumnBrowser() = default;

private:
    /// One node of a path found for a text: its place among its parent's children and how many of
    /// the text's parts the path has used up to it.
    struct PathStep {
        NodeIndex node = 0;
        int position = 0;
        std::size_t partsUsed = 0;
    };

    /// The backtracking search of setSelectionPath. A (node, part) pair that once failed fails
    /// again, so each is searched at most once; joins stop growing past the longest text of the
    /// children, so a long text costs no more than the tree it is matched against.
    class PathSearch {
    public:
        PathSearch(const AColumnBrowser& browser, const std::string& text, char separator)
            : m_browser(browser), m_separator(separator)
        {
            if (text.empty())
                return;
            std::string::size_type start = 0;
            for (;;) {
                const auto at = text.find(separator, start);
                m_parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
                if (at == std::string::npos)
                    break;
                start = at + 1;
            }
        }

        /// The way matching every part, else the one matching the most parts.
        std::vector<PathStep> run()
        {
            return match(m_browser.getRootNode(), 0) ? m_trail : m_best;
        }

    private:
        bool match(NodeIndex parent, std::size_t part)
        {
            if (part == m_parts.size())
                return true;
            // Entered once: a pair entered before failed then, or the search would have ended.
            if (!m_tried.insert({parent, part}).second)
                return false;
            std::vector<NodeIndex> children;
            m_browser.getChildren(parent, children);
            // The children's texts, made as the first scan reaches them: a path that matches early
            // does not pay for the rest of a long list.
            std::vector<std::string> texts;
            texts.reserve(children.size());
            std::size_t longest = 0;
            std::string joined;
            for (std::size_t last = part; last < m_parts.size(); ++last) {
                if (last > part) {
                    joined += m_separator;
                    // The first scan went through every child: no longer join can match.
                    if (joined.size() + m_parts[last].size() > longest)
                        break;
                }
                joined += m_parts[last];
                for (std::size_t position = 0; position < children.size(); ++position) {
                    if (position == texts.size()) {
                        texts.push_back(m_browser.nodeText(children[position]));
                        longest = std::max(longest, texts.back().size());
                    }
                    if (texts[position] != joined)
                        continue;
                    m_trail.push_back(PathStep{children[position], static_cast<int>(position), last + 1});
                    if (m_best.empty() || last + 1 > m_best.back().partsUsed)
                        m_best = m_trail;
                    if (match(children[position], last + 1))
                        return true;
                    m_trail.pop_back();
                }
            }
            return false;
        }

        const AColumnBrowser& m_browser;
        const char m_separator;
        std::vector<std::string> m_parts;
        std::vector<PathStep> m_trail;
        std::vector<PathStep> m_best;
        std::set<std::pair<NodeIndex, std::size_t>> m_tried;
    };

    std::string nodeText(NodeIndex node) const
    {
        if constexpr (std::is_convertible_v<const T&, const std::string&>) {
            return this->getNode(node);
        } else {
            std::ostringstream text;
            text << this->getNode(node);
            return text.str();
        }
    }

    void addList(int column)
    {
        svg::Style style;
        if (ui::UIManager::instance().getProperty("ColumnBrowser.fontStyle", style)
            && style.getFontFamily() != Font::UNDEFINED_FAMILY)
            m_columnView->setFont(style.getFont());
        Coordinate width = 120.0;
        ui::UIManager::instance().getProperty("ColumnBrowser.fixedColumnWidth", width);
        auto list = m_columnView->addList();
        list->setFixedCellWidth(width);
        const std::weak_ptr<AComponent> self = getPtr();
        list->ListType::Selection::SelectionSender::addTrackedEventListener(
            [this, column](void*, const events::ListSelectionEvent&) { selectionChanged(column); }, self);
    }

    void fillList(int column, NodeIndex node)
    {
        auto list = m_columnView->getList(column);
        if (!list)
            return;
        list->ListType::Model::clear();
        std::vector<NodeIndex> children;
        this->getChildren(node, children);
        for (const NodeIndex child : children)
            list->ListType::Model::add(Entry{this, this->getNode(child), child});
        if (auto parent = list->getParent()) {
            parent->invalidate();
            parent->validate();
            parent->redraw();
        }
    }

    void makeEnoughLists()
    {
        int needed = static_cast<int>(m_path.size());
        if (this->isLeaf(m_path.back()))
            --needed;
        if (m_columnView->getListCount() < needed) {
            for (int column = m_columnView->getListCount(); column < needed; ++column)
                addList(column);
            m_columnView->invalidate();
            m_columnView->validate();
        }
    }

    void selectInList(int column, NodeIndex parent, int position)
    {
        auto list = m_columnView->getList(column);
        if (!list)
            return;
        // A list still showing another level would hand the handler a stranger's entry.
        fillList(column, parent);
        list->clearSelection();
        list->setSelectedIndex(position);
    }

    void selectionChanged(int column)
    {
        auto list = m_columnView->getList(column);
        if (!list)
            return;
        const Entry* selected = list->getSelectedValue();
        if (!selected)
            return;
        // Copied: updateLists refills the list the entry lives in.
        const NodeIndex node = selected->node;
        const std::size_t k = static_cast<std::size_t>(column) + 1;
        if (k >= m_path.size()) {
            m_path.push_back(node);
        } else {
            while (k < m_path.size() - 1) {
                if (auto last = m_columnView->getList(static_cast<int>(m_path.size()) - 2))
                    last->clearSelection();
                m_path.pop_back();
            }
            m_path[k] = node;
        }
        updateLists();
        PathSender::fireEvent(static_cast<void*>(this), SelectionPathChanged{this});
    }

    std::vector<NodeIndex> m_previousPath;
    std::shared_ptr<ScrollAnimation> m_scrollAnimation;
    std::vector<NodeIndex> m_path;
    std::shared_ptr<ColumnViewType> m_columnView;
    int m_initialListCount = 3;
};

}  // namespace vardun::tavik::components
