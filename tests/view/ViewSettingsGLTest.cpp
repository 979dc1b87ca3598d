/*
 * Checks how ViewSettings moves its fields to and from the registry store. Load reads each stored
 * text as a number and leaves the field alone when the name is missing. Save writes every field
 * back, integers plainly and floats with six decimals. A second group checks the viewsettings
 * text-to-number and number-to-text helpers on their own, and a third checks that GetViewSettings
 * hands out one shared record.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "RegistryStore.h"
#include "ViewSettings.h"

namespace {

class ViewSettingsTest : public ::testing::Test {
protected:
    // Each test gets an empty temporary folder as its registry, so nothing stored by an earlier
    // test is seen.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        platform::SetRegistryFolder(m_dir.path());
    }
    // The comma-locale test changes the process-wide numeric locale, so it is put back to "C"
    // here; otherwise later tests would parse numbers under that locale.
    void TearDown() override {
        platform::SetRegistryFolder(QString());
        std::setlocale(LC_NUMERIC, "C");
    }
    // A null read becomes "(missing)", so an absent name fails a comparison visibly rather than
    // looking like an empty stored value.
    static std::wstring Stored(const wchar_t* name) {
        const wchar_t* text = ReadRegistryString(GetRegistrySubKey().c_str(), name);
        return text ? text : L"(missing)";
    }
    // The write must return 0; the ASSERT stops the test before it loads from a store that was
    // only partly written.
    static void Store(const wchar_t* name, const wchar_t* text) {
        ASSERT_EQ(WriteRegistryString(GetRegistrySubKey().c_str(), name, text), 0);
    }
    QTemporaryDir m_dir;
};

TEST_F(ViewSettingsTest, FirstRunKeepsTheDefaultsAndExitWritesThem) {
    ViewSettings settings;
    settings.Load();
    EXPECT_EQ(settings.mouseOperation, 3);
    EXPECT_EQ(settings.mouseOperationSub, 0);
    EXPECT_EQ(settings.nearClipEnabled, 1);
    EXPECT_EQ(settings.nearClipPosition, 0.0001f);
    EXPECT_EQ(settings.vrNearPlane, 1.0f);
    EXPECT_EQ(settings.vrFarPlane, 100.0f);

    settings.Save();
    EXPECT_EQ(Stored(L"MOUSE_OPERATION"), L"3");
    EXPECT_EQ(Stored(L"VOLR_NEAR_CLIP_ENALBED"), L"1");
    // Floats are saved with six fractional digits, so 0.0001f becomes "0.000100" and 100.0f
    // becomes "100.000000".
    EXPECT_EQ(Stored(L"VOLR_NEAR_CLIP_POSITION"), L"0.000100");
    EXPECT_EQ(Stored(L"VOLR_VR_NEAR_PLANE"), L"1.000000");
    EXPECT_EQ(Stored(L"VOLR_VR_FAR_PLANE"), L"100.000000");
}

// Each text is read as far as it forms a number: "9x" gives 9 and "x" gives 0. Save then writes
// the clean form, so "9x" comes back as "9".
TEST_F(ViewSettingsTest, StoredTextsAreReadAsNumbersAsFarAsTheyGo) {
    Store(L"MOUSE_OPERATION", L"9x");
    Store(L"VOLR_NEAR_CLIP_ENALBED", L"x");
    Store(L"VOLR_NEAR_CLIP_POSITION", L"0.25");
    ViewSettings settings;
    settings.Load();
    EXPECT_EQ(settings.mouseOperation, 9);
    EXPECT_EQ(settings.nearClipEnabled, 0);
    EXPECT_EQ(settings.nearClipPosition, 0.25f);
    EXPECT_EQ(settings.vrNearPlane, 1.0f);  // missing: default kept
    settings.Save();
    EXPECT_EQ(Stored(L"VOLR_NEAR_CLIP_POSITION"), L"0.250000");
    EXPECT_EQ(Stored(L"MOUSE_OPERATION"), L"9");
}

// Only fields whose names are stored change on Load; values set on the object beforehand survive,
// and defaults stay where nothing else was set.
TEST_F(ViewSettingsTest, LoadOfOneValueChangesOnlyItsField) {
    Store(L"VOLR_VR_FAR_PLANE", L"250.5");
    ViewSettings settings;
    settings.mouseOperation = 5;
    settings.nearClipPosition = 0.5f;
    settings.Load();
    EXPECT_EQ(settings.vrFarPlane, 250.5f);
    EXPECT_EQ(settings.mouseOperation, 5);
    EXPECT_EQ(settings.nearClipEnabled, 1);
    EXPECT_EQ(settings.nearClipPosition, 0.5f);
    EXPECT_EQ(settings.vrNearPlane, 1.0f);
}

// The strtod check proves the comma is really the decimal mark. Save must still write a point
// ("1234.500000"), and Load must still read it back exactly.
TEST_F(ViewSettingsTest, RoundTripUnderACommaDecimalLocale) {
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        GTEST_SKIP() << "no comma-decimal locale installed";
    }
    ASSERT_EQ(std::strtod("0,5", nullptr), 0.5);  // the locale really is in force

    ViewSettings saved;
    saved.nearClipPosition = 0.25f;
    saved.vrNearPlane = 0.5f;
    saved.vrFarPlane = 1234.5f;
    saved.Save();
    EXPECT_EQ(Stored(L"VOLR_VR_FAR_PLANE"), L"1234.500000");
    ViewSettings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.nearClipPosition, 0.25f);
    EXPECT_EQ(loaded.vrNearPlane, 0.5f);
    EXPECT_EQ(loaded.vrFarPlane, 1234.5f);
}

// ParseInt skips leading blanks and takes one sign, so "+-8" gives 0. It stops at the first
// non-digit ("1.9" gives 1) and clamps overflow to the int limits. ParseFloat treats only the
// point as a decimal mark, so "0,5" gives 0, and "1e60" overflows float to infinity. FormatFloat
// rounds to six places, so 0.0000004 prints as "0.000000".
TEST(ViewSettingsConversion, TextToNumber) {
    struct IntCase {
        const wchar_t* text;
        int value;
    };
    const IntCase ints[] = {
        {L"3", 3},
        {L"  \t42", 42},
        {L"-7", -7},
        {L"+8", 8},
        {L"+-8", 0},
        {L"-+8", 0},
        {L"9x", 9},
        {L"x", 0},
        {L"", 0},
        {L"1.9", 1},
        {L"99999999999", std::numeric_limits<int>::max()},
        {L"-99999999999", std::numeric_limits<int>::min()},
    };
    for (const IntCase& c : ints) {
        EXPECT_EQ(viewsettings::ParseInt(c.text), c.value) << "\"" << c.text << "\"";
    }
    struct FloatCase {
        const wchar_t* text;
        float value;
    };
    const FloatCase floats[] = {
        {L"0.000100", 0.0001f},
        {L" 2.5abc", 2.5f},
        {L"1e-3", 0.001f},
        {L"-4", -4.0f},
        {L"x", 0.0f},
        {L"0,5", 0.0f},
        {L"", 0.0f},
        {L"1e60", std::numeric_limits<float>::infinity()},
    };
    for (const FloatCase& c : floats) {
        EXPECT_EQ(viewsettings::ParseFloat(c.text), c.value) << "\"" << c.text << "\"";
    }
    EXPECT_EQ(viewsettings::FormatFloat(0.0000004f), L"0.000000");
    EXPECT_EQ(viewsettings::FormatFloat(-2.5f), L"-2.500000");
    EXPECT_EQ(viewsettings::FormatInt(-12), L"-12");
}

// The same address on both calls shows that GetViewSettings returns one shared object, not a copy.
TEST(ViewSettingsRecord, OneProcessWideRecord) {
    EXPECT_EQ(&GetViewSettings(), &GetViewSettings());
    EXPECT_EQ(GetViewSettings().mouseOperationSub, 0);
}

}  // namespace
