#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace duskmire {

// Stops the program: an index at or past the end of an `UnsafeSlice`.
[[noreturn]] void unsafe_slice_out_of_bounds(size_t len, size_t index);

// A non-owning view of an array shared by many pool tasks at once, each of which promises to
// touch its own elements. Only the index is checked; nothing is locked. The array must
// outlive every copy of the slice.
template <class T>
class UnsafeSlice {
public:
    UnsafeSlice() = default;
    UnsafeSlice(T* data, size_t len) : data_(data), len_(len) {}
    explicit UnsafeSlice(std::span<T> elements) : data_(elements.data()), len_(elements.size()) {}
    explicit UnsafeSlice(std::vector<T>& elements) : data_(elements.data()), len_(elements.size()) {}

    const T& get(size_t index) const { return data_[checked(index)]; }
    T& get_mut(size_t index) const { return data_[checked(index)]; }
    void write(size_t index, T value) const { data_[checked(index)] = std::move(value); }

    size_t len() const { return len_; }
    T* data() const { return data_; }

private:
    size_t checked(size_t index) const {
        if (index >= len_) [[unlikely]]
            unsafe_slice_out_of_bounds(len_, index);
        return index;
    }

    T* data_ = nullptr;
    size_t len_ = 0;
};

template <class T>
UnsafeSlice(std::vector<T>&) -> UnsafeSlice<T>;

}  // namespace duskmire
