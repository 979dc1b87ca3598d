/*
 * Pins the mouse operation mode list that BuildMouseOperationModes returns for each language:
 * which ids appear and in what order, which names are translated, and the description texts
 * character for character.
 */
#include <gtest/gtest.h>

#include "MouseOperationModes.h"

namespace {

TEST(MouseOperationModes, BothLanguagesListTheSameIdsInOrder) {
    // Id 2 is not in the list, so from the second entry on, a list position no longer equals its
    // id minus one.
    const std::vector<int> ids = {1, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<std::wstring> english = {L"NIMBREL 2-Button Mode",
                                               L"NIMBREL 3-Button Mode",
                                               L"TYPE A",
                                               L"TYPE B",
                                               L"TYPE C",
                                               L"TYPE D",
                                               L"TYPE E",
                                               L"TYPE F",
                                               L"TYPE G"};
    // 0 asks for the English texts and 1 for the Japanese ones.
    for (int japanese : {0, 1}) {
        const auto list = BuildMouseOperationModes(japanese);
        ASSERT_EQ(list.size(), ids.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(list[i].id, ids[i]);
            if (japanese == 0) {
                EXPECT_EQ(list[i].name, english[i]);
            } else if (i >= 2) {
                EXPECT_EQ(list[i].name, english[i]);  // the TYPE names are not translated
            }
        }
    }
    // A language argument of 7 gets the Japanese name, just as 1 does.
    EXPECT_EQ(BuildMouseOperationModes(7)[0].name, L"NIMBREL 2ボタンモード");
    EXPECT_EQ(BuildMouseOperationModes(1)[1].name, L"NIMBREL 3ボタンモード");
}

TEST(MouseOperationModes, DescriptionsKeepTheirExactLayout) {
    const auto en = BuildMouseOperationModes(0);
    const auto ja = BuildMouseOperationModes(1);
    struct Case {
        // Holds a reference to one of the two lists above, which outlive the cases array.
        const std::vector<MouseOperationMode>& list;
        size_t index;
        const wchar_t* text;
    };
    // Texts are compared exactly as they stand, with their tabs, runs of spaces, full-width spaces
    // and line breaks, so any edit to the wording or spacing must change these expectations too.
    const Case cases[] = {
        {en, 0,
         L"Move\t:  CTRL+Left Button+Right Button\nRotate\t:  CTRL+Left Button\nZoom\t:  CTRL+Right Button"},
        {en, 3,
         L"Move\t:  Middle Button\nRotate\t:  Middle Button+Right Button\nZoom\t:  After rotation,release "
         L"right "
         L"button.\nor\nMove\t:  Middle Button\nRotate\t:  Middle Button+Left Button\nZoom\t:  After "
         L"rotation,relase left button."},
        {en, 5,
         L"Move\t:  CTRL+Right Button\nRotate\t:  CTRL+Left Button\nZoom\t:  CTRL+SHIFT+Middle Button\n    "
         L"\t   "
         L"or\n    \t   CTRL+Wheel\n"},
        {en, 6,
         L"Move\t:  SHIFT+Middle Button\nRotate\t:  Middle Button\nZoom\t:  CTRL+Middle Button or Wheeln"},
        {ja, 3,
         L"移動\t:  マウス中ボタン\n回転\t:  マウス中ボタン+マウス右ボタン\nズーム\t:  "
         L"回転操作後にマウス右ボタンだけを離す\n\u3000または\n移動\t:  マウス中ボタン\n回転\t:  "
         L"マウス中ボタン+マウス左ボタン\nズーム\t:  回転操作後にマウス左ボタンだけを離す"},
        {ja, 4,
         L"移動\t:  CTRL+マウス中ボタン\n回転\t:  マウス中ボタン\nズーム\t:  SHIFT+マウス中ボタン  または "
         L"ホイール"},
        {ja, 5,
         L"移動\t:  CTRL+マウス右ボタン\n回転\t:  CTRL+マウス左ボタン\nズーム\t:  "
         L"CTRL+SHIFT+マウス中ボタン\n      \t "
         L"  または\n      \t   CTRL+ホイール\n"},
        {ja, 6,
         L"移動\t:  SHIFT+マウス中ボタン\n回転\t:  マウス中ボタン\nズーム\t:  CTRL+マウス中ボタン  "
         L"またはホイール"},
        {ja, 8,
         L"移動\t:  マウス中ボタン\n回転\t:  SHIFT+マウス中ボタン\nズーム\t:  CTRL+マウス中ボタン "
         L"または\u3000ホイール"},
    };
    for (const Case& k : cases) {
        // The entry index is printed on a mismatch, since the long texts alone are hard to tell
        // apart.
        EXPECT_EQ(k.list[k.index].description, k.text) << "entry " << k.index;
    }
}

}  // namespace
