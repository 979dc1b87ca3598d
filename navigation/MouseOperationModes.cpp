/*
 * Builds the list of modes offered to the user, in English or in Japanese, by appending a name, a
 * description and an id for each mode through AddMouseOperationMode. Both languages carry the same
 * nine ids in the same order, so a stored id finds its entry whatever the interface language. Each
 * description restates the rows that OperationTable.cpp holds for scheme id + 4.
 */
#include "MouseOperationModes.h"

// Each call appends at the end, so the order of the calls is the order the user sees; nothing
// checks for a repeated id.
void AddMouseOperationMode(std::vector<MouseOperationMode>& list, const std::wstring& name,
                           const std::wstring& description, int id) {
    list.push_back(MouseOperationMode{name, description, id});
}

// The texts stand as users have always seen them, slips included ("relase", "Wheeln").
// U+3000 is the ideographic space of the Japanese texts.
std::vector<MouseOperationMode> BuildMouseOperationModes(int japanese) {
    std::vector<MouseOperationMode> list;
    // Only zero selects English; any other value, not just 1, falls through to the Japanese list.
    if (japanese == 0) {
        // Id 1 selects scheme 5, whose rows bind CTRL with Left to drag rotation, CTRL with Right
        // to rightward zoom and CTRL with both buttons to panning, as the text says.
        AddMouseOperationMode(list, L"NIMBREL 2-Button Mode",
                              L"Move\t:  CTRL+Left Button+Right Button\n"
                              L"Rotate\t:  CTRL+Left Button\n"
                              L"Zoom\t:  CTRL+Right Button",
                              1);
        // No mode has id 2, so the ids run 1, 3, 4 and up. Id 3 selects scheme 7, where Middle
        // alone rotates, Right alone zooms and Middle with Right pans.
        AddMouseOperationMode(list, L"NIMBREL 3-Button Mode",
                              L"Move\t:  Middle Button+Right Button\n"
                              L"Rotate\t:  Middle Button\n"
                              L"Zoom\t:  Right Button",
                              3);
        AddMouseOperationMode(list, L"TYPE A",
                              L"Move\t:  CTRL+ALT+Middle Button\n"
                              L"Rotate\t:  CTRL+ALT+Left Button\n"
                              L"Zoom\t:  CTRL+ALT+Right Button",
                              4);
        // Id 5 selects scheme 9. There Middle alone pans and Middle with Left or Right drives the
        // trackball. After a rotation, the trackball memory turns a plain Middle drag into the
        // upward zoom until a move with another button set resets it; the two alternatives
        // describe exactly that.
        AddMouseOperationMode(list, L"TYPE B",
                              L"Move\t:  Middle Button\n"
                              L"Rotate\t:  Middle Button+Right Button\n"
                              L"Zoom\t:  After rotation,release right button.\n"
                              L"or\n"
                              L"Move\t:  Middle Button\n"
                              L"Rotate\t:  Middle Button+Left Button\n"
                              L"Zoom\t:  After rotation,relase left button.",
                              5);
        AddMouseOperationMode(list, L"TYPE C",
                              L"Move\t:  CTRL+Middle Button\n"
                              L"Rotate\t:  Middle Button\n"
                              L"Zoom\t:  SHIFT+Middle Button or Wheel",
                              6);
        // The second and third binding lines start with blanks and a tab instead of a label, so
        // "or" and the wheel binding line up under the binding column. This text also ends with a
        // newline, unlike the others.
        AddMouseOperationMode(list, L"TYPE D",
                              L"Move\t:  CTRL+Right Button\n"
                              L"Rotate\t:  CTRL+Left Button\n"
                              L"Zoom\t:  CTRL+SHIFT+Middle Button\n"
                              L"    \t   or\n"
                              L"    \t   CTRL+Wheel\n",
                              7);
        AddMouseOperationMode(list, L"TYPE E",
                              L"Move\t:  SHIFT+Middle Button\n"
                              L"Rotate\t:  Middle Button\n"
                              L"Zoom\t:  CTRL+Middle Button or Wheeln",
                              8);
        AddMouseOperationMode(list, L"TYPE F",
                              L"Move\t:  Middle Button+Right Button\n"
                              L"Rotate\t:  Middle Button\n"
                              L"Zoom\t:  Middle Button+Left Button",
                              9);
        AddMouseOperationMode(list, L"TYPE G",
                              L"Move\t:  Middle Button\n"
                              L"Rotate\t:  SHIFT+Middle Button\n"
                              L"Zoom\t:  CTRL+Middle Button or Wheel",
                              10);
        // The English branch returns here, so one call never mixes the two languages.
        return list;
    }

    // The Japanese entries follow the English ones mode by mode with the same ids; only the names
    // of the two button modes and the descriptions differ.
    AddMouseOperationMode(list, L"NIMBREL 2ボタンモード",
                          L"移動\t:  CTRL+マウス左ボタン+マウス右ボタン\n"
                          L"回転\t:  CTRL+マウス左ボタン\n"
                          L"ズーム\t:  CTRL+マウス右ボタン",
                          1);
    AddMouseOperationMode(list, L"NIMBREL 3ボタンモード",
                          L"移動\t:  マウス中ボタン+マウス右ボタン\n"
                          L"回転\t:  マウス中ボタン\n"
                          L"ズーム\t:  マウス右ボタン",
                          3);
    AddMouseOperationMode(list, L"TYPE A",
                          L"移動\t:  CTRL+ALT+マウス中ボタン\n"
                          L"回転\t:  CTRL+ALT+マウス左ボタン\n"
                          L"ズーム\t:  CTRL+ALT+マウス右ボタン",
                          4);
    AddMouseOperationMode(list, L"TYPE B",
                          L"移動\t:  マウス中ボタン\n"
                          L"回転\t:  マウス中ボタン+マウス右ボタン\n"
                          L"ズーム\t:  回転操作後にマウス右ボタンだけを離す\n"
                          L"\u3000または\n"
                          L"移動\t:  マウス中ボタン\n"
                          L"回転\t:  マウス中ボタン+マウス左ボタン\n"
                          L"ズーム\t:  回転操作後にマウス左ボタンだけを離す",
                          5);
    AddMouseOperationMode(list, L"TYPE C",
                          L"移動\t:  CTRL+マウス中ボタン\n"
                          L"回転\t:  マウス中ボタン\n"
                          L"ズーム\t:  SHIFT+マウス中ボタン  または ホイール",
                          6);
    AddMouseOperationMode(list, L"TYPE D",
                          L"移動\t:  CTRL+マウス右ボタン\n"
                          L"回転\t:  CTRL+マウス左ボタン\n"
                          L"ズーム\t:  CTRL+SHIFT+マウス中ボタン\n"
                          L"      \t   または\n"
                          L"      \t   CTRL+ホイール\n",
                          7);
    AddMouseOperationMode(list, L"TYPE E",
                          L"移動\t:  SHIFT+マウス中ボタン\n"
                          L"回転\t:  マウス中ボタン\n"
                          L"ズーム\t:  CTRL+マウス中ボタン  またはホイール",
                          8);
    AddMouseOperationMode(list, L"TYPE F",
                          L"移動\t:  マウス中ボタン+マウス右ボタン\n"
                          L"回転\t:  マウス中ボタン\n"
                          L"ズーム\t:  マウス中ボタン+マウス左ボタン",
                          9);
    AddMouseOperationMode(list, L"TYPE G",
                          L"移動\t:  マウス中ボタン\n"
                          L"回転\t:  SHIFT+マウス中ボタン\n"
                          L"ズーム\t:  CTRL+マウス中ボタン または\u3000ホイール",
                          10);
    return list;
}
