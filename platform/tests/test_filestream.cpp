/*
 * Writes a file through a stream, reads it back through a second kind of stream, and checks how
 * failures are reported. Each stream lives in its own scope, because the file has to be closed
 * before the next step opens it. Failing to open or create throws, while a refused write returns
 * 0.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "Classes.h"
#include "TestSupport.h"

TEST(FileStream, WidePathsCreateReadAndFail) {
    String dir = lctest::TempDir(L"filestream");
    String path = dir + L"\\\u00e9t\u00e9 \u65e5\u672c.bin";
    {
        TOwned<TFileStream> f(New<TFileStream>(path, static_cast<Word>(fmCreate)));
        f->WriteBuffer("hello", 5);
        f->SetSize(4);
    }
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    m->LoadFromFile(path);
    ASSERT_EQ(m->Size(), 4);
    EXPECT_EQ(std::memcmp(m->Memory(), "hell", 4), 0);
    {
        TOwned<TFileStream> f(New<TFileStream>(path, static_cast<Word>(fmOpenRead | fmShareDenyWrite)));
        EXPECT_EQ(f->Size(), 4);
        char buf[8];
        // A read past the end is no error: 8 bytes are asked for and the 4 that remain are
        // returned.
        EXPECT_EQ(f->Read(buf, 8), 4);
        EXPECT_EQ(f->Write("x", 1), 0); // opened for reading only
    }
    EXPECT_THROW(New<TFileStream>(dir + L"\\missing.bin", static_cast<Word>(fmOpenRead)), EFOpenError);
    EXPECT_THROW(New<TFileStream>(dir + L"\\no\\such\\dir.bin", static_cast<Word>(fmCreate)), EFCreateError);
    try {
        New<TFileStream>(dir + L"\\missing.bin", static_cast<Word>(fmOpenRead));
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find(L"missing.bin"), String::npos);
    }
}
