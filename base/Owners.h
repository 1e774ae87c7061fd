// RAII owners for the Win32 and OLE resources of the component and its tools. The handle-like
// ones are one template, THandleOwner, with the kind's empty value and closing call as its
// parameters, so every alias has the same Get/Reset/Release/Put; an owner is written by hand only
// where ownership differs (a COM reference count, a VARIANT's storage, a guard that restores).
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <utility>

// How "empty" is spelled: null for most kinds, INVALID_HANDLE_VALUE for files and devices.
template <class H>
inline H NullHandle() {
    return nullptr;
}
inline HANDLE InvalidHandle() { return INVALID_HANDLE_VALUE; }

// Owns one handle of a kind: Close(h) gives it back; Empty() is the value that holds nothing.
template <class H, void (*Close)(H), H (*Empty)() = NullHandle<H>>
class THandleOwner {
public:
    THandleOwner() = default;
    // Takes ownership of h (which may be the empty value).
    explicit THandleOwner(H h) : Value(h) {}
    ~THandleOwner() { Reset(); }
    THandleOwner(THandleOwner&& o) noexcept : Value(o.Release()) {}
    THandleOwner& operator=(THandleOwner&& o) noexcept {
        if (this != &o) Reset(o.Release());
        return *this;
    }
    THandleOwner(const THandleOwner&) = delete;
    THandleOwner& operator=(const THandleOwner&) = delete;

    H Get() const { return Value; }
    explicit operator bool() const { return Value != Empty(); }
    // Gives the handle up without closing it; the owner is empty afterwards.
    H Release() {
        H h = Value;
        Value = Empty();
        return h;
    }
    // Closes what is held (if anything) and takes ownership of h.
    void Reset(H h = Empty()) {
        H old = Value;
        Value = h;
        if (old != Empty() && old != h) Close(old);
    }
    // Out-parameter slot for a call that makes the handle: closes what is held first.
    H* Put() {
        Reset();
        return &Value;
    }

protected:
    H Value = Empty();
};

// The closing calls, each as a plain function the template can name. Their answers are not
// looked at: a handle that will not close is gone from the owner either way, and an owner's
// destructor has nobody to tell.
inline void CloseKernelHandle(HANDLE h) { CloseHandle(h); }
inline void CloseRegistryKey(HKEY k) { RegCloseKey(k); }
template <class H>
inline void DeleteGdiObject(H h) {
    DeleteObject(h);
}
inline void DestroyIconHandle(HICON h) { DestroyIcon(h); }
inline void DeleteDeviceContext(HDC dc) { DeleteDC(dc); }
inline void ReleaseScreenDeviceContext(HDC dc) { ReleaseDC(nullptr, dc); }
inline void DestroyWindowHandle(HWND w) { DestroyWindow(w); }
inline void FreeBstr(BSTR b) { SysFreeString(b); }

// A kernel handle whose empty value is null (events, threads, processes).
using TUniqueHandle = THandleOwner<HANDLE, CloseKernelHandle>;
// A file or device handle whose empty value is INVALID_HANDLE_VALUE.
using TFileHandle = THandleOwner<HANDLE, CloseKernelHandle, InvalidHandle>;
// An open registry key (never one of the predefined roots).
using TRegKey = THandleOwner<HKEY, CloseRegistryKey>;
// GDI objects.
template <class H>
using TGdiObject = THandleOwner<H, DeleteGdiObject<H>>;
using TBitmap = TGdiObject<HBITMAP>;
using TBrush = TGdiObject<HBRUSH>;
using TPen = TGdiObject<HPEN>;
using TFont = TGdiObject<HFONT>;
// An icon handle made by CreateIconIndirect.
using TIconHandle = THandleOwner<HICON, DestroyIconHandle>;
// A window of the owner's thread.
using TWindowHandle = THandleOwner<HWND, DestroyWindowHandle>;

// A memory device context, made compatible with the given one (the screen when null).
class TMemoryDc : public THandleOwner<HDC, DeleteDeviceContext> {
public:
    explicit TMemoryDc(HDC compatible = nullptr) : THandleOwner(CreateCompatibleDC(compatible)) {}
};

// The screen's device context, borrowed and given back.
class TScreenDc : public THandleOwner<HDC, ReleaseScreenDeviceContext> {
public:
    TScreenDc() : THandleOwner(GetDC(nullptr)) {}
};

// A BSTR: the constructors allocate a copy of the text.
class TBstr : public THandleOwner<BSTR, FreeBstr> {
public:
    TBstr() = default;
    explicit TBstr(const wchar_t* s) : THandleOwner(SysAllocString(s)) {}
    TBstr(const wchar_t* s, UINT len) : THandleOwner(SysAllocStringLen(s, len)) {}
    UINT Length() const { return SysStringLen(Value); }
};

// A COM interface pointer holding one reference (by hand: copies add a reference).
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    TComPtr(std::nullptr_t) {}
    ~TComPtr() { Reset(); }
    TComPtr(const TComPtr& o) : P(o.P) {
        if (P) P->AddRef();
    }
    TComPtr(TComPtr&& o) noexcept : P(o.P) { o.P = nullptr; }
    TComPtr& operator=(TComPtr o) noexcept {
        std::swap(P, o.P);
        return *this;
    }
    // Takes over the one reference the caller holds on p (a new object's first reference).
    static TComPtr Attach(T* p) {
        TComPtr r;
        r.P = p;
        return r;
    }
    // Takes a new reference of its own on p.
    static TComPtr AddRefOf(T* p) {
        TComPtr r;
        r.P = p;
        if (p) p->AddRef();
        return r;
    }
    T* Get() const { return P; }
    T* operator->() const { return P; }
    explicit operator bool() const { return P != nullptr; }
    // Out-parameter slot: releases what is held first.
    T** Put() {
        Reset();
        return &P;
    }
    void Reset() {
        if (P) {
            T* p = P;
            P = nullptr;
            p->Release();
        }
    }
    template <class U>
    TComPtr<U> Query(REFIID iid) const {
        TComPtr<U> r;
        if (P) P->QueryInterface(iid, reinterpret_cast<void**>(r.Put()));
        return r;
    }

private:
    T* P = nullptr;
};

// A VARIANT that is cleared when it goes (by hand: it holds the value itself, not a handle).
class TVariant {
public:
    TVariant() { VariantInit(&V); }
    ~TVariant() { VariantClear(&V); }
    TVariant(const TVariant& o) {
        VariantInit(&V);
        VariantCopy(&V, const_cast<VARIANT*>(&o.V));
    }
    TVariant& operator=(const TVariant& o) {
        if (this != &o) {
            VariantClear(&V);
            VariantCopy(&V, const_cast<VARIANT*>(&o.V));
        }
        return *this;
    }
    VARIANT* operator&() { return &V; }
    const VARIANT* Ptr() const { return &V; }
    VARIANT& Ref() { return V; }
    VARTYPE Type() const { return V.vt; }
    void Clear() { VariantClear(&V); }

private:
    VARIANT V;
};

// Selects a GDI object into a DC and selects the old one back (a guard: it restores).
class TSelectGuard {
public:
    TSelectGuard(HDC dc, HGDIOBJ obj) : Dc(dc), Old(SelectObject(dc, obj)) {}
    ~TSelectGuard() {
        if (Old) SelectObject(Dc, Old);
    }
    TSelectGuard(const TSelectGuard&) = delete;
    TSelectGuard& operator=(const TSelectGuard&) = delete;

private:
    HDC Dc;
    HGDIOBJ Old;
};

// A critical section and its scoped lock.
class TCriticalSection {
public:
    TCriticalSection() { InitializeCriticalSection(&Cs); }
    ~TCriticalSection() { DeleteCriticalSection(&Cs); }
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;
    void Enter() { EnterCriticalSection(&Cs); }
    void Leave() { LeaveCriticalSection(&Cs); }

private:
    CRITICAL_SECTION Cs;
};

class TLock {
public:
    explicit TLock(TCriticalSection& cs) : Cs(cs) { Cs.Enter(); }
    ~TLock() { Cs.Leave(); }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

private:
    TCriticalSection& Cs;
};
