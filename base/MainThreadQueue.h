// The main-thread call queue: how a worker thread runs code on the host's main thread.
//
// Threading contract:
// - Synchronize runs on a worker thread. It appends the call under the queue's lock, posts
//   WM_NULL to the application window (the main thread's wake-up) and blocks until the main
//   thread has run the call. An exception thrown by the call is handed back and rethrown here.
// - CheckSynchronize and WaitServingQueue run on the main thread only.
// - The application window is process-wide; Init sets it to the host's main frame window.
#pragma once
#include <windows.h>
#include <functional>

namespace MainThreadQueue {

// The window that receives the wake-up message (the class library's application window).
void SetAppWindow(HWND window);
HWND AppWindow();

// Worker thread: run call on the main thread and wait until it has run. Can block indefinitely
// if the main thread never serves the queue.
void Synchronize(const std::function<void()>& call);

// Main thread: run every queued call in the order queued, release each waiting thread after
// its call. Returns true if any call ran. Does nothing with an empty queue.
bool CheckSynchronize();

// Main thread: wait until handle is signalled or timeout (ms) passes, running queued calls
// meanwhile. Answers WAIT_OBJECT_0 or WAIT_TIMEOUT.
DWORD WaitServingQueue(HANDLE handle, DWORD timeout);

}  // namespace MainThreadQueue
