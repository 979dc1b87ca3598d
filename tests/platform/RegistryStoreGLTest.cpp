/*
 * Checks the string store that mimics registry keys with INI files under a settings folder. Each
 * test points the store at a fresh temporary folder in SetUp and clears it with an empty string in
 * TearDown. The tests write and read values, then compare the reads with the file contents.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "RegistryStore.h"

namespace {

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // A fresh folder per test keeps values written by one test out of the reads of the next.
        platform::SetRegistryFolder(m_dir.path());
    }
    void TearDown() override { platform::SetRegistryFolder(QString()); }
    QTemporaryDir m_dir;
};

TEST_F(RegistryStoreTest, ValueWrittenIsReadBackUnderTheProgramsKey) {
    const std::wstring subKey = GetRegistrySubKey();
    // rfind at position 0 returns 0 only when the key begins with that prefix.
    ASSERT_EQ(subKey.rfind(L"Tools\\", 0), 0u);
    ASSERT_EQ(WriteRegistryString(subKey.c_str(), L"VALUE", L"0.000100"), 0);
    const wchar_t* text = ReadRegistryString(HKEY_CURRENT_USER, subKey.c_str(), L"VALUE");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text), L"0.000100");  // eight characters, no terminator stored

    // One file per program; the key levels below the maker's key are its groups.
    QSettings file(platform::RegistryFilePath(), QSettings::IniFormat);
    // The program's file lies below a "Nimbrel" folder inside the chosen settings folder.
    EXPECT_TRUE(platform::RegistryFilePath().startsWith(m_dir.path() + QStringLiteral("/Nimbrel/")));
    // Key levels become slash-separated INI groups, so "Tools\X" with value VALUE is read as
    // "Tools/X/VALUE".
    const QString group = QString::fromStdWString(subKey).replace(QLatin1Char('\\'), QLatin1Char('/'));
    EXPECT_EQ(file.value(group + QStringLiteral("/VALUE")).toString(), QStringLiteral("0.000100"));

    // A read only finds a value under its own key, and only under the same spelling of the name.
    EXPECT_EQ(ReadRegistryString(L"Tools\\Other", L"VALUE"), nullptr);
    EXPECT_EQ(ReadRegistryString(subKey.c_str(), L"value"), nullptr);  // one spelling
}

TEST_F(RegistryStoreTest, ReadingUnderAMissingKeyGivesNullAndCreatesNothing) {
    EXPECT_EQ(ReadRegistryString(L"Tools\\Missing", L"VALUE"), nullptr);
    // A failed read must create neither a folder nor a file, so the temporary folder stays empty.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
    ASSERT_EQ(WriteRegistryString(L"Tools\\Present", L"A", L"1"), 0);
    EXPECT_EQ(ReadRegistryString(L"Tools\\Present", L"B"), nullptr);
    EXPECT_EQ(ReadRegistryString(L"Tools\\Missing", L"A"), nullptr);
}

TEST_F(RegistryStoreTest, ValueMustFitTheReadBufferWithItsTerminator) {
    // The buffer length counts the terminator: length minus one characters read back whole; a full
    // length is stored but reads as null.
    const std::wstring longest(kRegistryReadBufferLength - 1, L'7');
    const std::wstring tooLong(kRegistryReadBufferLength, L'8');
    ASSERT_EQ(WriteRegistryString(L"Tools\\T", L"LONGEST", longest), 0);
    ASSERT_EQ(WriteRegistryString(L"Tools\\T", L"TOO_LONG", tooLong), 0);
    const wchar_t* text = ReadRegistryString(L"Tools\\T", L"LONGEST");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text), longest);
    EXPECT_EQ(ReadRegistryString(L"Tools\\T", L"TOO_LONG"), nullptr);
}

TEST_F(RegistryStoreTest, UnwritableStoreAndUnusableNamesAreReported) {
    // A slash in a name, or an empty level from a doubled backslash, cannot form a group, so the
    // write fails; an empty value name reads as null.
    EXPECT_EQ(WriteRegistryString(L"Tools\\T", L"A/B", L"x"), kRegistryKeyNotCreated);
    EXPECT_EQ(WriteRegistryString(L"Tools\\\\T", L"A", L"x"), kRegistryKeyNotCreated);
    EXPECT_EQ(ReadRegistryString(L"Tools\\T", L""), nullptr);

    // A file where the settings folder should go: no key level can be made.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // With a plain file as the folder, writes fail and reads give null.
    platform::SetRegistryFolder(blocker.fileName());
    EXPECT_EQ(WriteRegistryString(L"Tools\\T", L"A", L"x"), kRegistryKeyNotCreated);
    EXPECT_EQ(ReadRegistryString(L"Tools\\T", L"A"), nullptr);
}

}  // namespace
