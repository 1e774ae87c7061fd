/*
 * Writes text to the standard streams, moves the error stream's cursor, and reads or writes files
 * in one piece. Output goes through one helper that asks at each call whether the stream is a
 * console, so no stream state is kept between calls. The file functions return false and put a
 * worded reason in the caller's string instead of throwing. A written file reaches its final name
 * only by a rename after its last byte.
 */
#include "Console.h"
#include <windows.h>
#include "Diagnosis.h"
#include "Owners.h"
#include "Texts.h"

namespace {

// GetConsoleMode succeeds only on a console handle, which picks the branch. A missing stream or a
// failed write drops the text silently, so callers learn nothing of it.
void WriteTo(DWORD which, const std::string& utf8) {
    HANDLE stream = GetStdHandle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE || utf8.empty()) return;
    DWORD mode = 0, written = 0;
    if (GetConsoleMode(stream, &mode)) {
        const std::wstring text = Wide(utf8);
        WriteConsoleW(stream, text.data(), DWORD(text.size()), &written, nullptr);
        return;
    }
    size_t done = 0;
    // WriteFile may take fewer bytes than offered, so the loop goes on from the count taken; a
    // write of zero bytes ends it, or it would spin forever.
    while (done < utf8.size()) {
        if (!WriteFile(stream, utf8.data() + done, DWORD(utf8.size() - done), &written, nullptr) || written == 0)
            return;
        done += written;
    }
}

std::string SystemReason(DWORD error) { return SystemText(error); }

}  // namespace

void WriteOut(const std::string& utf8) { WriteTo(STD_OUTPUT_HANDLE, utf8); }
void WriteErr(const std::string& utf8) { WriteTo(STD_ERROR_HANDLE, utf8); }

bool ErrIsTerminal() {
    HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return stream && stream != INVALID_HANDLE_VALUE &&
           (GetConsoleMode(stream, &mode) || GetFileType(stream) == FILE_TYPE_CHAR);
}

size_t ErrColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) && info.dwSize.X > 0)
        return size_t(info.dwSize.X);
    return 80;
}

void ErrCursorUp(size_t lines) {
    HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(stream, &info)) {
        // Rows count from the top of the screen buffer and stop at 0: from row 20, 3 lines up is
        // row 17; from row 2, 5 lines up is row 0.
        COORD to{0, SHORT(info.dwCursorPosition.Y > SHORT(lines) ? info.dwCursorPosition.Y - SHORT(lines) : 0)};
        if (SetConsoleCursorPosition(stream, to)) return;
    }
    // Zero is skipped because terminals take a count of 0 in this escape as 1.
    if (lines > 0) WriteErr("\x1b[" + std::to_string(lines) + "A\r");
}

bool ReadWholeFile(const std::string& path, std::string& content, std::string& why) {
    TFileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        why = Say(TText::FileCannotOpen, {path, SystemReason(GetLastError())});
        return false;
    }
    content.clear();
    char buffer[65536];
    DWORD got = 0;
    while (true) {
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            why = Say(TText::FileCannotRead, {path, SystemReason(GetLastError())});
            return false;
        }
        // A successful read of zero bytes is the end of the file, so an empty file gives true and
        // empty content.
        if (got == 0) return true;
        content.append(buffer, got);
    }
}

bool WriteWholeFile(const std::string& path, const std::string& content, bool replace, std::string& why) {
    const std::wstring target = Wide(path);
    const std::wstring part = target + L".part";
    {
        TFileHandle file(
            CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) {
            why = Say(TText::FileCannotCreate, {path, SystemReason(GetLastError())});
            return false;
        }
        size_t done = 0;
        while (done < content.size()) {
            DWORD written = 0;
            if (!WriteFile(file.Get(), content.data() + done, DWORD(content.size() - done), &written, nullptr) ||
                written == 0) {
                why = Say(TText::FileCannotWrite, {path, SystemReason(GetLastError())});
                // The handle was opened without sharing, so it must be closed before the delete
                // can work. The message above has already taken the error code, which these calls
                // may change.
                file.Reset();
                DeleteFileW(part.c_str());
                return false;
            }
            done += written;
        }
    }
    // The inner block has closed the file by now; the rename would fail on a handle still open
    // without sharing.
    if (!MoveFileExW(part.c_str(), target.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        why = Say(TText::FileCannotReplace, {path, SystemReason(GetLastError())});
        DeleteFileW(part.c_str());
        return false;
    }
    return true;
}

std::string ShortDatePattern() {
    wchar_t pattern[80] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, pattern, 80)) return "dd.MM.yyyy";
    return Utf8(pattern);
}

bool Utf8ToCodePage(const std::string& utf8, unsigned codePage, std::string& out) {
    const std::wstring text = Wide(utf8);
    if (text.empty()) {
        out.clear();
        return true;
    }
    BOOL lost = FALSE;
    // The first call only measures and reports lost characters. The no-best-fit flag makes a
    // character with a mere look-alike in the code page count as lost.
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, &lost);
    if (n <= 0 || lost) return false;
    std::string bytes(size_t(n), '\0');
    if (WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), &bytes[0], n, nullptr,
                            &lost) != n ||
        lost)
        return false;
    // The caller's string changes only on success.
    out = bytes;
    return true;
}
