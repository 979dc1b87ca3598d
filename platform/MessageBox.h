// The one way the program shows a message box. Tests replace the box with a handler that
// records what would have been shown and answers for the user.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Buttons.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

namespace platform {

using MessageBoxHandler =
    std::function<int(const std::wstring& text, const std::wstring& caption, unsigned type)>;

// Shows text with the buttons and icon of type (MB_* flags) and returns the button chosen
// (ID*). An empty caption shows the application's name. Closing the box without a button
// answers IDCANCEL where there is a Cancel button, IDNO for Yes/No and IDOK for OK. Without a
// QApplication the text goes to the error stream and that same answer is returned.
int ShowMessageBox(const std::wstring& text, unsigned type = MB_OK,
                   const std::wstring& caption = std::wstring());

// Replaces the box with handler (null restores the real box); returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// For tests: while it exists, every box is recorded instead of shown and answered with answer.
class ScopedMessageBoxRecorder {
public:
    struct Shown {
        std::wstring text;
        std::wstring caption;
        unsigned type;
    };
    explicit ScopedMessageBoxRecorder(int answer = IDOK);
    ~ScopedMessageBoxRecorder();
    ScopedMessageBoxRecorder(const ScopedMessageBoxRecorder&) = delete;
    ScopedMessageBoxRecorder& operator=(const ScopedMessageBoxRecorder&) = delete;

    int answer;
    std::vector<Shown> shown;

private:
    MessageBoxHandler m_previous;
};

}  // namespace platform
