// An interface object the stand-in hands to an add-in: the interface (one table pointer) first,
// then the C++ object that answers its calls. The add-in sees only the interface pointer; the
// stand-in's slot functions find their owner from it.
#pragma once

namespace HostNative {

template <class Interface, class Owner>
struct TFace {
  Interface Face;
  Owner* Self;
};

template <class Owner, class Interface>
Owner& OwnerOf(Interface* face) {
  return *reinterpret_cast<TFace<Interface, Owner>*>(face)->Self;  // Face is the first member
}

}  // namespace HostNative
