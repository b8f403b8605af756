#pragma once

#include <functional>
#include <utility>

namespace ombrelux {

// A window part that is made the first time it is used rather than with its
// window. The maker given to MakeWith builds the object and hands it over by
// assigning it to the holder; every use through -> makes it first if need be.
// The holder does not own the object: its Qt parent does.
template <typename T>
class TOnDemand {
public:
    void MakeWith(std::function<void()> maker) { Maker = std::move(maker); }

    TOnDemand& operator=(T* object) {
        Object = object;
        return *this;
    }

    T* operator->() {
        if (Object == nullptr && Maker) Maker();
        return Object;
    }

private:
    std::function<void()> Maker;
    T* Object = nullptr;
};

}  // namespace ombrelux
