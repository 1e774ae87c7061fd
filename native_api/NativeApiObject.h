// An add-in object as the library lays it out: the four interface pointers (IComponentBase),
// then the C++ object that answers them. A slot function receives the interface it was called
// through and finds the whole object from it by the interface's fixed offset.
#pragma once

#include <cstddef>

#include "NativeApi.h"

namespace NativeApi {

template <class Owner>
struct TComponentFace {
  IComponentBase Interfaces;
  Owner* Self;
};

inline IComponentBase* ComponentOf(IInitDoneBase* face) {
  return reinterpret_cast<IComponentBase*>(face);  // the first interface: offset 0
}
inline IComponentBase* ComponentOf(ILanguageExtenderBase* face) {
  return reinterpret_cast<IComponentBase*>(reinterpret_cast<char*>(face) -
                                           offsetof(IComponentBase, LanguageExtender));
}
inline IComponentBase* ComponentOf(LocaleBase* face) {
  return reinterpret_cast<IComponentBase*>(reinterpret_cast<char*>(face) -
                                           offsetof(IComponentBase, Locale));
}
inline IComponentBase* ComponentOf(UserLanguageBase* face) {
  return reinterpret_cast<IComponentBase*>(reinterpret_cast<char*>(face) -
                                           offsetof(IComponentBase, UserLanguage));
}

// The object behind any of its four interfaces.
template <class Owner, class Interface>
Owner& ComponentOwner(Interface* face) {
  return *reinterpret_cast<TComponentFace<Owner>*>(ComponentOf(face))->Self;
}

}  // namespace NativeApi
