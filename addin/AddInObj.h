// TBilanco: the component object the host creates. It implements the host's AddIn interfaces
// (ILanguageExtender, IInitDone) and an IDispatch whose operations all answer E_NOTIMPL.
//
// Threading: every interface call, every completion handler and AppWndProc run on the host's
// main thread. The exchange thread touches only the record buffers an exchange moves, and
// only under the port's DataLock.
//
// The members are implemented by subsystem: the shell (addin/), the properties and goods list
// (scale_data/), the operations (operations/).
#pragma once
#include <windows.h>
#include <oaidl.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "../base/BilancoDiagnostics.h"
#include "HostInterfaces.h"
#include "../base/Owners.h"
#include "../scale_data/GoodsList.h"
#include "../scale_data/ScaleRecords.h"
#include "../scale_link/ExchangeEnd.h"
#include "Session.h"

class TScaleComPort;
class TProgressTrayIcon;

constexpr UINT WM_SAVEHOSTWINDOW = WM_USER + 133;  // 1157
extern HWND SavedHostWindow;                       // process-wide, main thread only
LRESULT CALLBACK AppWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Parameters of a method call, already converted to 32-bit integers.
struct TMethodParams {
    int32_t Values[3] = {0, 0, 0};
};

class TBilanco : public ILanguageExtender, public IInitDone, public IDispatch, public IBilancoDiagnostics {
public:
    TBilanco();
    virtual ~TBilanco();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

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

    // IDispatch: every operation answers E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excep, UINT* argErr) override;

    // IBilancoDiagnostics (addin/Diagnostics.cpp): the project's own, for tools; no host asks.
    HRESULT STDMETHODCALLTYPE GetLastExchange(TBilancoExchangeEnd* end) override;
    HRESULT STDMETHODCALLTYPE GetLastFailure(TBilancoFailure* failure) override;
    HRESULT STDMETHODCALLTYPE GetOpenError(DWORD* systemError) override;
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

    // ---- Properties (scale_data/Properties.cpp). Answer 0 for success, 1 for failure; never throw.
    int GetProperty(long index, VARIANT* value);
    int SetProperty(long index, VARIANT* value);
    void UpdateInfoLineCount();

    // ---- Goods list routines (scale_data/GoodsListMethods.cpp).
    void ClearGoodsList();
    void ClearCurrentGoods();
    TGoodsRec* FindGoods(uint16_t number);

    // ---- Host services (addin/AddInLib.cpp).
    void ReportError(const std::string& message);  // code 1006, source "Ponderant"
    VARIANT GetAppObject();                        // a copy the caller must clear

    // ---- Operation framework (operations/).
    bool CheckPortOpen();
    void FinishOperation(const std::string& data);
    void ExchangeFailed();
    void SingleExchangeDone();
    bool StartSingleExchange(uint8_t command, const char* eventName, uint8_t* record);
    // Starts Step with record as its buffer; every step's failure ends the operation.
    bool StartStep(uint8_t* record, std::function<void()> onComplete);
    bool ReceiveStep();
    void ReceiveStepDone();
    bool SendStep();
    void SendStepDone();
    bool TransferPending() const;
    // After the port was closed with an operation still pending (its next exchange never ran),
    // end it the way every failure ends.
    void EndOrphanedOperation();

    // Keeps why the pending operation failed (operations/FailureRecord.cpp), before
    // ExchangeFailed clears the list it describes.
    void RecordFailure();

    // ---- Members, in the documented order.
    // What Init made: present exactly while the component is initialised (see Session.h).
    std::unique_ptr<TSession> Session;
    std::string PendingEvent;
    // The exchange the operation under way runs now (or ran last): its own record of its step.
    // ScaleNumber is the property's; StartExchange copies the whole request.
    TExchangeRequest Step;
    uint8_t IconStyle = 0;
    uint8_t RequestedParts = 0;
    uint8_t RemainingParts = 0;
    uint16_t CurNumber = 0;
    uint8_t CurKind = 0;
    uint8_t CurGroupCode = 0;
    int32_t CurCode = 0;
    uint32_t CurPrice = 0;
    uint16_t CurTare = 0;
    TShelfLife CurShelfLife{};
    char CurName1[NameWidth] = {};
    char CurName2[NameWidth] = {};
    int32_t GoodsCursor = 0;
    uint16_t GoodsLeft = 0;
    TKeyTable KeyTable{};
    TLabelFormat LabelFormat{};
    TLabelParams LabelParams{};
    uint8_t InfoLineCount = 0;
    uint8_t InfoLineNumber = 0;
    TInfoLineBuffer InfoLineBuffer{};
    TGoodsTotal CurTotal{};
    TWeightData CurrentWeight{};

    // A transfer's own copies, so that browsing or a label-format change during a transfer
    // cannot move the entry it works on or the number of lines it requests.
    int32_t TransferPosition = 0;
    uint8_t TransferLineCount = 0;
    // True while FinishOperation's event is with the host: a close from inside the event
    // handler must not end the operation a second time.
    bool Finishing = false;
    // The last failed operation, for IBilancoDiagnostics.
    TBilancoFailure LastFailure{};
    // True from the start of Done: a reopen from inside the event that Done's close raises
    // would be torn down again at once, so it is refused.
    bool Ending = false;

private:
    LONG RefCount = 0;
};

// Holds a reference on the component for the life of a frame that can call out to the host (an
// event, an error report, a value list), or run a handler that does: the script may let go of
// the component in there, and the frame still works on it when the call returns.
class TKeepAlive {
public:
    explicit TKeepAlive(TBilanco& component) : Component(component) { Component.AddRef(); }
    ~TKeepAlive() { Component.Release(); }  // may be the last reference: nothing is touched after
    TKeepAlive(const TKeepAlive&) = delete;
    TKeepAlive& operator=(const TKeepAlive&) = delete;

private:
    TBilanco& Component;
};
