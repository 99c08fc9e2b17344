/*
 * Checks the TRegistry reader against values written directly through the Windows registry API, so
 * the expected bytes do not depend on the class under test. The fixture creates a key, stores raw
 * values in it and hands out a separate reader opened on the same key; teardown deletes the tree.
 * The tests cover odd string data, type mismatches, absent values and keys, oversized data and the
 * choice of registry view.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "Registry.h"

namespace {
// Each run writes below its own key and removes it afterwards.
class RegistryTest : public testing::Test {
  protected:
    String Key = L"Software\\LumacrestTest\\Registry" + std::to_wstring(GetCurrentProcessId());
    HKEY K = nullptr;
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &K,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // The handle is closed before the key it refers to is deleted.
        RegCloseKey(K);
        RegDeleteTreeW(HKEY_CURRENT_USER, Key.c_str());
    }
    // The size is in bytes and is passed on unchecked, which lets tests store unterminated or
    // cut-off strings.
    void Put(const wchar_t* name, DWORD type, const void* data, size_t size) {
        ASSERT_EQ(RegSetValueExW(K, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
                  ERROR_SUCCESS);
    }
    TOwned<TRegistry> Open() {
        TOwned<TRegistry> r(New<TRegistry>(KEY_READ));
        r->SetRootKey(HKEY_CURRENT_USER);
        // EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(r->OpenKeyReadOnly(Key));
        return r;
    }
};
} // namespace

TEST_F(RegistryTest, ReadsStringsAndRejectsOtherTypes) {
    // Seven characters and the null, two bytes each, make 16.
    Put(L"sz", REG_SZ, L"C:\\Libs", 16);
    Put(L"expand", REG_EXPAND_SZ, L"%X%", 8);
    Put(L"noterm", REG_SZ, L"abc", 6); // no terminating null
    Put(L"odd", REG_SZ, L"abc", 5);    // half a character at the end
    Put(L"empty", REG_SZ, L"", 0);
    DWORD seven = 7;
    Put(L"dword", REG_DWORD, &seven, 4);
    auto r = Open();
    EXPECT_EQ(r->ReadString(L"sz"), L"C:\\Libs");
    EXPECT_EQ(r->ReadString(L"expand"), L"%X%");
    EXPECT_EQ(r->ReadString(L"noterm"), L"abc");
    EXPECT_EQ(r->ReadString(L"odd"), L"ab");
    EXPECT_EQ(r->ReadString(L"empty"), L"");
    // An absent string reads as empty, whereas an absent integer throws.
    EXPECT_EQ(r->ReadString(L"missing"), L"");
    EXPECT_THROW(r->ReadString(L"dword"), ERegistryException);
    EXPECT_EQ(r->ReadInteger(L"dword"), 7);
    EXPECT_THROW(r->ReadInteger(L"sz"), ERegistryException);
    EXPECT_THROW(r->ReadInteger(L"missing"), ERegistryException);

    EXPECT_TRUE(r->ValueExists(L"empty"));
    EXPECT_FALSE(r->ValueExists(L"missing"));
    EXPECT_EQ(r->GetDataType(L"sz"), rdString);
    EXPECT_EQ(r->GetDataType(L"expand"), rdExpandString);
    EXPECT_EQ(r->GetDataType(L"dword"), rdInteger);
    EXPECT_EQ(r->GetDataType(L"missing"), rdUnknown);
    EXPECT_EQ(r->GetDataSize(L"sz"), 16);
    // -1 keeps an absent value apart from one that exists with size 0.
    EXPECT_EQ(r->GetDataSize(L"missing"), -1);

    TOwned<TStringList> names(New<TStringList>());
    r->GetValueNames(names.get());
    EXPECT_EQ(names->Count(), 6);
    // Stored as "noterm", so the lookup has to ignore case.
    EXPECT_GE(names->IndexOf(L"NOTERM"), 0);
}

TEST_F(RegistryTest, OverlongValueIsRefused) {
    // Characters take two bytes, so this lands about 16 bytes above the limit.
    std::vector<wchar_t> big(TRegistry::MaxValueSize / 2 + 8, L'x');
    big.back() = 0;
    Put(L"big", REG_SZ, big.data(), big.size() * 2);
    auto r = Open();
    EXPECT_THROW(r->ReadString(L"big"), ERegistryException);
    EXPECT_TRUE(r->ValueExists(L"big"));
}

TEST_F(RegistryTest, MissingKeysAndClosedReader) {
    TOwned<TRegistry> r(New<TRegistry>());
    EXPECT_FALSE(r->OpenKeyReadOnly(Key + L"\\nope"));
    EXPECT_EQ(r->ReadString(L"x"), L""); // nothing open: reads as absent
    EXPECT_FALSE(r->ValueExists(L"x"));
    // No root was set, so the default must be the current user's; the leading backslash is dropped
    // from the path.
    EXPECT_TRUE(r->OpenKeyReadOnly(L"\\" + Key));
    EXPECT_EQ(r->CurrentPath(), Key);
    r->CloseKey();
    EXPECT_EQ(r->CurrentKey(), nullptr);
}

TEST(Registry, ViewFlagChoosesTheThirtyTwoBitView) {
    String key = L"Software\\LumacrestTest\\View" + std::to_wstring(GetCurrentProcessId());
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(k, L"v", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"32"), 6);
    RegCloseKey(k);

    TOwned<TRegistry> r(New<TRegistry>(KEY_READ | KEY_WOW64_32KEY));
    r->SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(r->OpenKeyReadOnly(key));
    EXPECT_EQ(r->ReadString(L"v"), L"32");
    // The new access applies at the next open, which looks in the process's default view, where
    // the key was not created.
    r->SetAccess(KEY_READ);
    EXPECT_FALSE(r->OpenKeyReadOnly(key));

    HKEY parent = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\LumacrestTest", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                  &parent);
    RegDeleteTreeW(parent, (L"View" + std::to_wstring(GetCurrentProcessId())).c_str());
    RegCloseKey(parent);
}
