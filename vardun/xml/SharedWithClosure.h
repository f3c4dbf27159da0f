#pragma once
// Creator policy of XML2Object: makes each object with its class's static create(closure), the
// closure being one value that the reader holds (for SVG documents: the document root). A creator
// reads the closure through a cell pointer when it has one, so every factory filed with a reader
// sees the value the reader holds at the moment of creation.

#include <memory>

namespace vardun::xml {

template <class ClosureType>
struct SharedWithClosure {
    template <class T>
    class Creator {
    public:
        using Closure = ClosureType;

        /// T::create(closure).
        std::shared_ptr<T> create() const { return T::create(getClosure()); }

        const ClosureType& getClosure() const { return m_cell ? *m_cell : m_closure; }
        /// Writes through the cell when there is one.
        void setClosure(const ClosureType& closure)
        {
            if (m_cell)
                *m_cell = closure;
            else
                m_closure = closure;
        }
        /// Where this creator's closure lives; other creators are pointed at it.
        ClosureType* getClosureCell() { return m_cell ? m_cell : &m_closure; }
        void setClosureCell(ClosureType* cell) { m_cell = cell; }

    private:
        ClosureType m_closure{};
        ClosureType* m_cell = nullptr;
    };
};

}  // namespace vardun::xml
