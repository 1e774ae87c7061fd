// The main-thread call queue: how a worker thread runs code on the host's main thread.
//
// Threading contract:
// - Synchronize runs on a worker thread. It appends the call under the queue's lock, posts
//   WM_NULL to the application window (the main thread's wake-up, for the host's message loop),
//   wakes a serving wait (WakeSignal.h: a trip to the kernel only while one sleeps) and blocks
//   until the main thread has run the call. An exception thrown by the call is handed back and rethrown here.
//   The worker brings the event it waits on, made before it started: a call never waits on
//   an event that could not be made, and never stays queued after Synchronize has returned.
// - Post runs on a worker thread too, but returns at once: the queue owns the call until the
//   main thread has run it or Forget has dropped it. Posted and synchronised calls run in the
//   order queued.
// - Ready, CheckSynchronize, WaitServingQueue and Forget run on the main thread only. Ready comes before
//   any worker starts: it makes the main thread's wake, on which WaitServingQueue sleeps.
// - The application window is process-wide; Init sets it to the host's main frame window, or to
//   the component's own message-only window when the host gives none (AppWindow.h, whose
//   procedure runs the queued calls on WM_NULL).
#pragma once
#include <windows.h>
#include <functional>

namespace MainThreadQueue {

// The window that receives the wake-up message (the class library's application window).
void SetAppWindow(HWND window);
HWND AppWindow();

// Main thread: makes the main thread's wake if it does not exist yet; false when it cannot be
// made, and then no worker may be started.
bool Ready();

// Worker thread: run call on the main thread and wait until it has run; done is the worker's
// own manual-reset event, reset here before the call is queued. False, with nothing queued and
// nothing run, when done is null or not an event (ResetEvent refuses it). Can block indefinitely if the main thread never serves the
// queue.
bool Synchronize(const std::function<void()>& call, HANDLE done);

// Worker thread: queue call to run on the main thread, without waiting for it. owner tags it
// for Forget; whatever call touches must stay alive until it has run or been forgotten. An
// exception it throws is dropped. False when the call could not be queued.
bool Post(const void* owner, std::function<void()> call);

// Main thread: drops every posted call of owner that has not run yet.
void Forget(const void* owner);

// Main thread: run every queued call in the order queued, release each waiting thread after
// its call. Returns true if any call ran. Does nothing with an empty queue.
bool CheckSynchronize();

// Main thread: wait until handle is signalled or timeout (ms) passes, running queued calls
// meanwhile. Answers WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED when the wait itself fails.
DWORD WaitServingQueue(HANDLE handle, DWORD timeout);

}  // namespace MainThreadQueue
