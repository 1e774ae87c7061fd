// The progress icon's own thread: it draws the pictures and makes the shell calls, so the
// transfer never waits for the shell (under Windows a cross-process message, which a busy or
// hung shell stalls).
//
// Threading contract:
// - Post, WaitUntilDone and the destructor run on the thread that owns the icon (the host's
//   main thread). Post only queues and returns; while the loop serves, it never draws and
//   never calls the shell.
// - The icon's thread (a TWorkerLoop, woken by every Post) takes the requests in the order
//   posted, draws where a request asks for a new picture, and hands the record to the shell.
//   It owns the icon handle the shell is given. Where the loop cannot serve (no thread could be
//   made, or the system refused a wake or a wait), the owner's thread carries the requests
//   itself, in the same order: one carrier at a time, under CarryLock.
// - A picture change posted while the previous one still waits for the shell replaces it: only
//   a shell slower than the transfer loses pictures, and never the last one. Showing and hiding
//   are never dropped and keep their order; a hide posted behind a waiting hide is the same hide.
// - The queue and the icon handle are guarded by Lock (taken inside CarryLock, never around it).
#pragma once
#include <windows.h>
#include <cstdint>
#include <deque>
#include "Owners.h"
#include "ShellRecord.h"
#include "WorkerLoop.h"

struct TTrayRequest {
    DWORD Message = NIM_MODIFY;  // NIM_ADD, NIM_MODIFY or NIM_DELETE
    bool Draw = false;           // draw a new picture of Style and Value first
    uint8_t Style = 0;
    int32_t Value = 0;
    UINT Flags = NIF_ICON;  // the record's uFlags and tip at the time of the request
    CHAR Tip[64] = {};
};

class TTrayShellThread {
public:
    // window and id name the icon to the shell.
    TTrayShellThread(HWND window, UINT id);
    // Hides nothing by itself: what was posted before is carried out (only hides, once the
    // owner is going), then the thread ends and the last icon handle is destroyed. Blocks
    // while the shell holds a call.
    ~TTrayShellThread();
    TTrayShellThread(const TTrayShellThread&) = delete;
    TTrayShellThread& operator=(const TTrayShellThread&) = delete;

    void Post(const TTrayRequest& request);
    // Blocks until every request posted so far has reached the shell.
    void WaitUntilDone();
    // The icon handle the shell was given last (null before the first picture).
    HICON CurrentIcon() const;

private:
    // The loop's turn, and the owner's own where the loop does not serve: every queued request
    // in order, until the queue is empty.
    void CarryQueued();
    void Carry(const TTrayRequest& request);

    TNotifyIconDataV1 Record{};  // under CarryLock, apart from hIcon, written under Lock too
    TIconHandle Icon;            // written by the carrier under Lock
    mutable TCriticalSection Lock;
    TCriticalSection CarryLock;  // held by whoever carries requests to the shell
    std::deque<TTrayRequest> Queue;
    TWorkerLoop Loop;  // last: it goes first, so its thread never outlives what the turn uses
};
