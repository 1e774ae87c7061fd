// RAII owners for the Win32 and OLE resources of the component. One small class per kind,
// named by what it owns; each knows how "empty" is spelled for its kind.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <utility>

// A kernel handle whose empty value is NULL (events, threads).
class TUniqueHandle {
public:
    TUniqueHandle() = default;
    explicit TUniqueHandle(HANDLE h) : H(h) {}
    ~TUniqueHandle() { Reset(); }
    TUniqueHandle(TUniqueHandle&& o) noexcept : H(o.Release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& o) noexcept {
        Reset(o.Release());
        return *this;
    }
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;
    HANDLE Get() const { return H; }
    explicit operator bool() const { return H != nullptr; }
    HANDLE Release() {
        HANDLE h = H;
        H = nullptr;
        return h;
    }
    void Reset(HANDLE h = nullptr) {
        if (H) CloseHandle(H);
        H = h;
    }

private:
    HANDLE H = nullptr;
};

// A file or device handle whose empty value is INVALID_HANDLE_VALUE.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(HANDLE h) : H(h) {}
    ~TFileHandle() { Reset(); }
    TFileHandle(TFileHandle&& o) noexcept : H(o.Release()) {}
    TFileHandle& operator=(TFileHandle&& o) noexcept {
        Reset(o.Release());
        return *this;
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    HANDLE Get() const { return H; }
    explicit operator bool() const { return H != INVALID_HANDLE_VALUE; }
    HANDLE Release() {
        HANDLE h = H;
        H = INVALID_HANDLE_VALUE;
        return h;
    }
    void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
        if (H != INVALID_HANDLE_VALUE) CloseHandle(H);
        H = h;
    }

private:
    HANDLE H = INVALID_HANDLE_VALUE;
};

// An open registry key whose empty value is NULL (never one of the predefined roots).
class TRegKey {
public:
    TRegKey() = default;
    ~TRegKey() { Reset(); }
    TRegKey(TRegKey&& o) noexcept : K(o.K) { o.K = nullptr; }
    TRegKey& operator=(TRegKey&& o) noexcept {
        if (this != &o) {
            Reset();
            K = o.K;
            o.K = nullptr;
        }
        return *this;
    }
    TRegKey(const TRegKey&) = delete;
    TRegKey& operator=(const TRegKey&) = delete;
    HKEY Get() const { return K; }
    explicit operator bool() const { return K != nullptr; }
    // Out-parameter slot: closes what is held first.
    HKEY* Put() {
        Reset();
        return &K;
    }
    void Reset() {
        if (K) RegCloseKey(K);
        K = nullptr;
    }

private:
    HKEY K = nullptr;
};

// A COM interface pointer holding one reference.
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

// A BSTR owned by the component.
class TBstr {
public:
    TBstr() = default;
    explicit TBstr(const wchar_t* s) : B(SysAllocString(s)) {}
    TBstr(const wchar_t* s, UINT len) : B(SysAllocStringLen(s, len)) {}
    ~TBstr() { SysFreeString(B); }
    TBstr(TBstr&& o) noexcept : B(o.Detach()) {}
    TBstr& operator=(TBstr&& o) noexcept {
        if (this != &o) {
            SysFreeString(B);
            B = o.Detach();
        }
        return *this;
    }
    TBstr(const TBstr&) = delete;
    TBstr& operator=(const TBstr&) = delete;
    BSTR Get() const { return B; }
    UINT Length() const { return SysStringLen(B); }
    BSTR Detach() {
        BSTR b = B;
        B = nullptr;
        return b;
    }
    BSTR* Put() {
        SysFreeString(B);
        B = nullptr;
        return &B;
    }

private:
    BSTR B = nullptr;
};

// A VARIANT that is cleared when it goes.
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

// GDI objects.
template <class H>
class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(H h) : Obj(h) {}
    ~TGdiObject() {
        if (Obj) DeleteObject(Obj);
    }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    H Get() const { return Obj; }
    explicit operator bool() const { return Obj != nullptr; }

private:
    H Obj = nullptr;
};
using TBitmap = TGdiObject<HBITMAP>;
using TBrush = TGdiObject<HBRUSH>;
using TPen = TGdiObject<HPEN>;
using TFont = TGdiObject<HFONT>;

// A memory device context.
class TMemoryDc {
public:
    explicit TMemoryDc(HDC compatible = nullptr) : Dc(CreateCompatibleDC(compatible)) {}
    ~TMemoryDc() {
        if (Dc) DeleteDC(Dc);
    }
    TMemoryDc(const TMemoryDc&) = delete;
    TMemoryDc& operator=(const TMemoryDc&) = delete;
    HDC Get() const { return Dc; }

private:
    HDC Dc;
};

// The screen's device context, borrowed and given back.
class TScreenDc {
public:
    TScreenDc() : Dc(GetDC(nullptr)) {}
    ~TScreenDc() {
        if (Dc) ReleaseDC(nullptr, Dc);
    }
    TScreenDc(const TScreenDc&) = delete;
    TScreenDc& operator=(const TScreenDc&) = delete;
    HDC Get() const { return Dc; }

private:
    HDC Dc;
};

// Selects a GDI object into a DC and selects the old one back.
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

// An icon handle.
class TIconHandle {
public:
    TIconHandle() = default;
    ~TIconHandle() { Reset(); }
    TIconHandle(const TIconHandle&) = delete;
    TIconHandle& operator=(const TIconHandle&) = delete;
    HICON Get() const { return Icon; }
    // Takes ownership of h and destroys the icon held before.
    void Reset(HICON h = nullptr) {
        if (Icon) DestroyIcon(Icon);
        Icon = h;
    }

private:
    HICON Icon = nullptr;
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
