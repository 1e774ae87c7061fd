// TBilanco: the component object the host creates. It implements the host's AddIn interfaces
// (ILanguageExtender, IInitDone), the project's IBilancoDiagnostics, and an IDispatch whose
// operations all answer E_NOTIMPL.
//
// Threading: every interface call, every completion handler and the queue's window procedure
// run on the host's main thread. The exchange thread touches nothing of the component's: an
// exchange carries copies, and what it brings is applied on the main thread.
//
// The object is the shell over the parts below it: its state, the properties and the goods-list
// methods (component/) and the operations (operations/). Each row of the method table is a
// member here that forwards to its part.
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include <string>
#include "BilancoDiagnostics.h"
#include "ComObject.h"
#include "HostInterfaces.h"
#include "Operations.h"
#include "ComponentData.h"
#include "ComponentHost.h"
#include "Properties.h"

// Parameters of a method call, already converted to 32-bit integers.
struct TMethodParams {
    int32_t Values[3] = {0, 0, 0};
    // A method whose first parameter may name a port (ОткрытьПорт): the text, when it names one
    // ("rfc2217://HOST:PORT", "COM12", NamedPort.h); Values[0] is 0 then.
    std::string PortName;
};

class TBilanco : public TComObject<ILanguageExtender, IInitDone, TNoDispatch, IBilancoDiagnostics> {
public:
    TBilanco();
    ~TBilanco() override;

    // IInitDone
    HRESULT STDMETHODCALLTYPE Init(IDispatch* connection) override;
    HRESULT STDMETHODCALLTYPE Done() override;
    HRESULT STDMETHODCALLTYPE GetInfo(SAFEARRAY** info) override;

    // ILanguageExtender
    HRESULT STDMETHODCALLTYPE RegisterExtensionAs(BSTR* extensionName) override;
    HRESULT STDMETHODCALLTYPE GetNProps(long* count) override;
    HRESULT STDMETHODCALLTYPE FindProp(BSTR name, long* index) override;
    HRESULT STDMETHODCALLTYPE GetPropName(long index, long alias, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetPropVal(long index, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE SetPropVal(long index, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE IsPropReadable(long index, BOOL* readable) override;
    HRESULT STDMETHODCALLTYPE IsPropWritable(long index, BOOL* writable) override;
    HRESULT STDMETHODCALLTYPE GetNMethods(long* count) override;
    HRESULT STDMETHODCALLTYPE FindMethod(BSTR name, long* index) override;
    HRESULT STDMETHODCALLTYPE GetMethodName(long index, long alias, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetNParams(long index, long* count) override;
    HRESULT STDMETHODCALLTYPE GetParamDefValue(long method, long param, VARIANT* value) override;
    HRESULT STDMETHODCALLTYPE HasRetVal(long index, BOOL* hasValue) override;
    HRESULT STDMETHODCALLTYPE CallAsProc(long index, SAFEARRAY** params) override;
    HRESULT STDMETHODCALLTYPE CallAsFunc(long index, VARIANT* result, SAFEARRAY** params) override;

    // IBilancoDiagnostics (addin/Diagnostics.cpp): the project's own, for tools; no host asks.
    HRESULT STDMETHODCALLTYPE GetLastExchange(TBilancoExchangeEnd* end) override;
    HRESULT STDMETHODCALLTYPE GetLastFailure(TBilancoFailure* failure) override;
    HRESULT STDMETHODCALLTYPE GetOpenError(DWORD* systemError) override;
    HRESULT STDMETHODCALLTYPE GetLine(TBilancoLine* line) override;
    HRESULT STDMETHODCALLTYPE SetNinthBit(DWORD choice) override;
    HRESULT STDMETHODCALLTYPE SetTrace(BOOL on, DWORD capacity) override;
    HRESULT STDMETHODCALLTYPE TakeTrace(TBilancoTraceEvent* events, DWORD capacity, DWORD* taken) override;

    // ---- Methods of the extension (index order of the method table). Each answers its value
    // (1/0 outcome, or the goods number for MethGetKeyNumber); methods without one answer 0.
    int32_t MethOpenPort(const TMethodParams& p);          // ОткрытьПорт
    int32_t MethClosePort(const TMethodParams& p);         // ЗакрытьПорт
    int32_t MethReceiveGoods(const TMethodParams& p);      // ПринятьТовары
    int32_t MethSelectGoods(const TMethodParams& p);       // ВыбратьТовары
    int32_t MethGetGoods(const TMethodParams& p);          // ПолучитьТовар
    int32_t MethClearGoods(const TMethodParams& p);        // Очистить
    int32_t MethWriteGoods(const TMethodParams& p);        // ЗаписатьТовар
    int32_t MethSendGoods(const TMethodParams& p);         // ОтправитьТовары
    int32_t MethGetKeys(const TMethodParams& p);           // ПолучитьПараметрыКлавиатуры
    int32_t MethSetKeys(const TMethodParams& p);           // УстановитьПараметрыКлавиатуры
    int32_t MethGetKeyNumber(const TMethodParams& p);      // ПолучитьНомерНаКлавише
    int32_t MethSetKeyNumber(const TMethodParams& p);      // УстановитьНомерНаКлавише
    int32_t MethGetLabelFormat(const TMethodParams& p);    // ПолучитьФорматЭтикетки
    int32_t MethSetLabelFormat(const TMethodParams& p);    // УстановитьФорматЭтикетки
    int32_t MethGetLabelParams(const TMethodParams& p);    // ПолучитьПараметрыЭтикетки
    int32_t MethSetLabelParams(const TMethodParams& p);    // УстановитьПараметрыЭтикетки
    int32_t MethGetCurrentWeight(const TMethodParams& p);  // ПолучитьТекущийВес

    // ---- The parts, in the order they are made (each refers to those before it).
    TComponentData Data;
    TComponentHost Host{*static_cast<ILanguageExtender*>(this), Data};
    TProperties Properties{Data, Host};
    TOperations Operations{Data, Host};

protected:
    void* FindInterface(REFIID iid) override;
};
