/*
 * Writes values under a scratch registry key in HKEY_CURRENT_USER and reads them back through the
 * ini-style reader. The fixture creates the General subkey before the test and deletes the whole
 * tree afterwards, so each expectation depends only on what the test wrote.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "QuickRegIniFile.h"

namespace {
class RegIni : public testing::Test {
  protected:
    // The process id keeps two test runs at the same time from sharing, and deleting, one key.
    String Base = L"Software\\LumacrestTest\\Ini" + std::to_wstring(GetCurrentProcessId());
    HKEY K = nullptr;
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (Base + L"\\General").c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &K, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(K);
        RegDeleteTreeW(HKEY_CURRENT_USER, Base.c_str());
    }
    void Text(const wchar_t* name, const String& v) {
        // The size is in bytes and includes the terminating null: "150" takes (3 + 1) * 2 = 8.
        RegSetValueExW(K, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                       static_cast<DWORD>((v.size() + 1) * 2));
    }
};
} // namespace

TEST_F(RegIni, IntegersAreDecimalTextElseTheDefault) {
    struct {
        const wchar_t* Text;
        Int32 Expect;
    } cases[] = {
        {L"150", 150},       {L" -3 ", -3},
        {L"+7", 7},          {L"2147483647", 2147483647},
        {L"2147483648", 99}, {L"-2147483648", -2147483647 - 1},
        {L"", 99},           {L"12px", 99},
        {L"$10", 99},        {L"-", 99},
    };
    TOwned<TQuickRegIniFile> ini(New<TQuickRegIniFile>(Base));
    for (auto& c : cases) {
        Text(L"Main PPI", c.Text);
        EXPECT_EQ(ini->ReadInteger(L"General", L"Main PPI", 99), c.Expect) << c.Text;
    }
    DWORD n = 144;
    RegSetValueExW(K, L"Dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), 4);
    EXPECT_EQ(ini->ReadInteger(L"General", L"Dword", 96), 96); // not text: the default
    EXPECT_EQ(ini->ReadInteger(L"General", L"Missing", 2), 2);
    EXPECT_EQ(ini->ReadInteger(L"NoSection", L"Main PPI", 5), 5);
    EXPECT_EQ(ini->ReadString(L"General", L"Missing", L"d"), L"d");
    Text(L"Name", L"segoeui");
    EXPECT_EQ(ini->ReadString(L"General", L"Name", L"d"), L"segoeui");
    EXPECT_TRUE(ini->ValueExists(L"General", L"Name"));
    // The value is there, but as a REG_DWORD; only text counts as existing.
    EXPECT_FALSE(ini->ValueExists(L"General", L"Dword"));
}
