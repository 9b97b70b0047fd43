#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/fatal.h"

namespace duskmire {

// A reference-counted handle with borrow rules checked at run time: any number of reading
// borrows at once, or one writing borrow alone. A conflicting borrow is fatal. Guards release
// their borrow when they go out of scope. Main thread only.
template <class T>
class Shared {
    struct Cell {
        template <class... Args>
        explicit Cell(Args&&... args) : value(std::forward<Args>(args)...) {}
        T value;
        // Number of reading borrows, or kWriting while a writing borrow is out.
        int32_t borrows = 0;
    };
    static constexpr int32_t kWriting = -1;

public:
    class Ref {
    public:
        const T& operator*() const { return cell_->value; }
        const T* operator->() const { return &cell_->value; }
        const T& get() const { return cell_->value; }
        Ref(const Ref&) = delete;
        Ref& operator=(const Ref&) = delete;
        Ref(Ref&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        ~Ref() {
            if (cell_ != nullptr) --cell_->borrows;
        }

    private:
        friend class Shared;
        explicit Ref(Cell* cell) : cell_(cell) { ++cell_->borrows; }
        Cell* cell_;
    };

    class RefMut {
    public:
        T& operator*() const { return cell_->value; }
        T* operator->() const { return &cell_->value; }
        T& get() const { return cell_->value; }
        RefMut(const RefMut&) = delete;
        RefMut& operator=(const RefMut&) = delete;
        RefMut(RefMut&& other) noexcept : cell_(std::exchange(other.cell_, nullptr)) {}
        ~RefMut() {
            if (cell_ != nullptr) cell_->borrows = 0;
        }

    private:
        friend class Shared;
        explicit RefMut(Cell* cell) : cell_(cell) { cell_->borrows = kWriting; }
        Cell* cell_;
    };

    template <class... Args>
    static Shared make(Args&&... args) {
        return Shared(std::make_shared<Cell>(std::forward<Args>(args)...));
    }

    Ref borrow() const {
        if (cell_->borrows == kWriting) fatal("already mutably borrowed");
        return Ref(cell_.get());
    }

    RefMut borrow_mut() const {
        if (cell_->borrows != 0) fatal("already borrowed");
        return RefMut(cell_.get());
    }

    // Number of handles sharing the value.
    long use_count() const { return cell_.use_count(); }

private:
    explicit Shared(std::shared_ptr<Cell> cell) : cell_(std::move(cell)) {}
    std::shared_ptr<Cell> cell_;
};

}  // namespace duskmire
