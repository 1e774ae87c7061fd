// Every operation the host calls runs inside this: nothing thrown inside crosses into the host.
#pragma once
#include <windows.h>
#include <new>

template <class F>
HRESULT ComFirewall(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
