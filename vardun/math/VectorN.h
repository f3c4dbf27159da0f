#pragma once
// A fixed-size vector of N values of one type, built level by level: VectorN<T, N> adds the element
// with index N-1 to VectorN<T, N-1>. Only used as the base of the colour type.

#include <cstddef>
#include <stdexcept>

namespace vardun::math {

template <typename T, std::size_t N>
class VectorN : public VectorN<T, N - 1> {
public:
    VectorN() = default;
    VectorN(const VectorN&) = default;
    VectorN& operator=(const VectorN&) = default;
    virtual ~VectorN() = default;

    constexpr T& operator[](std::size_t index)
    {
        return index == N - 1 ? m_value : VectorN<T, N - 1>::operator[](index);
    }
    constexpr const T& operator[](std::size_t index) const
    {
        return index == N - 1 ? m_value : VectorN<T, N - 1>::operator[](index);
    }
    static constexpr std::size_t size() { return N; }

private:
    T m_value{};
};

template <typename T>
class VectorN<T, 0> {
public:
    VectorN() = default;
    VectorN(const VectorN&) = default;
    VectorN& operator=(const VectorN&) = default;
    virtual ~VectorN() = default;

    constexpr T& operator[](std::size_t) { throw std::out_of_range("VectorN index out of range"); }
    constexpr const T& operator[](std::size_t) const { throw std::out_of_range("VectorN index out of range"); }
};

}  // namespace vardun::math
