#include "SplitToken.h"

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// Moves from the start of a token to just past its end; returns the number of characters in
// it, quotes not counted, and copies up to room of them to out when out is given.
int ScanToken(const wchar_t*& p, wchar_t* out, int room) {
    bool quoted = false;
    int length = 0;
    for (; *p != L'\0'; ++p) {
        if (*p == L'"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsBlank(*p)) {
            break;
        }
        if (out && length < room) {
            out[length] = *p;
        }
        ++length;
    }
    return length;
}

}  // namespace

int SplitToken(const wchar_t* text, int n, wchar_t* out, int outCap) {
    if (!text) {
        return n < 0 ? 0 : -1;
    }
    const wchar_t* p = text;
    int index = 0;
    while (true) {
        while (IsBlank(*p)) {
            ++p;
        }
        if (*p == L'\0') {
            return n < 0 ? index : -1;
        }
        if (index == n) {
            break;
        }
        ScanToken(p, nullptr, 0);
        ++index;
    }

    const int start = static_cast<int>(p - text);
    if (!out) {
        return ScanToken(p, nullptr, 0);
    }
    if (outCap < 1) {
        return -1;
    }
    // Characters may go to positions 0 .. outCap - 2; outCap - 1 is kept for the terminator.
    const int room = outCap - 1;
    const int length = ScanToken(p, out, room);
    if (length > room) {
        out[room] = L'\0';
        return -1;
    }
    out[length] = L'\0';
    return length == 0 ? -1 : start;
}
