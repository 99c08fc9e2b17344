// portable
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "StateBlock.h"

namespace {

using TBytes = std::vector<Byte>;

void Put32(TBytes& B, Int32 V) {
    const Byte* p = reinterpret_cast<const Byte*>(&V);
    B.insert(B.end(), p, p + 4);
}

// Copies the bytes out because At need not be a multiple of four: a long title's count sits at
// 681.
Int32 Get32(const TBytes& B, size_t At) {
    Int32 v;
    std::memcpy(&v, B.data() + At, 4);
    return v;
}

// A settings record with every field off its default, laid out by hand.
TBytes FullRecord(Int32 ReflectA = -24) {
    // Fourteen integers fill bytes 0 to 55, with ReflectA at 12; then come 8 single bytes, five
    // integers and 4 bytes, 88 in all. The tests patch this record by offset, so a field added or
    // moved here shifts the patches behind it.
    TBytes r;
    for (Int32 v : {2, 60, 3000, ReflectA, -3, 1818, 3000, 2000, 7, 100, 120, 200, 1000, 0}) Put32(r, v);
    for (Byte b : {0, 0, 0, 1, 1, 0, 3, 0}) r.push_back(b); // 56..63
    for (Int32 v : {100, 500, 2000, 200, 1}) Put32(r, v); // 64..83
    for (Byte b : {0, 0, 1, 0}) r.push_back(b); // 84..87
    return r;
}

// Sizes of the fixed parts before and after the strings.
constexpr size_t RecordAt9 = 4 + 4 + 672; // then the two strings and the font bytes

// A block as an older version wrote it: Colors targets, the first
// RecordBytes of Record.
TBytes HandBlock(Int32 Version, Int32 Colors, const TBytes& Record, size_t RecordBytes,
                 const std::string& Title = "Scope") {
    // Layout: version, hold, 24 bytes per colour target, title, font name, font height with four
    // bytes, the settings record, four flags and two rectangles. With 28 targets the strings start
    // at 8 + 672 = 680; with 26 they start at 632, so RecordAt9 holds only for the larger count.
    TBytes b;
    Put32(b, Version);
    Put32(b, 1); // Hold
    for (Int32 t = 0; t < Colors; ++t)
        for (Int32 v : {t, 200, 100 + t, 50, 25, Int32(0x80402010 + t)}) Put32(b, v);
    if (Title.size() < 255) {
        b.push_back(Byte(Title.size()));
    } else {
        b.push_back(255);
        Put32(b, Int32(Title.size()));
    }
    b.insert(b.end(), Title.begin(), Title.end());
    const std::string font = "Tahoma";
    b.push_back(Byte(font.size()));
    b.insert(b.end(), font.begin(), font.end());
    Put32(b, -15);
    for (Byte v : {1, 3, 0, 0}) b.push_back(v);
    // A smaller RecordBytes leaves off the tail, which is how the fields an older version lacks go
    // missing; Record must hold at least that many bytes.
    b.insert(b.end(), Record.begin(), Record.begin() + Int64(RecordBytes));
    for (Byte v : {1, 0, 1, 0}) b.push_back(v);
    for (Int32 v : {600, 200, 901, 325, 1500, 900, 1571, 971}) Put32(b, v);
    return b;
}

bool Parse(const TBytes& B, TStateBlock& S) {
    TMemoryStateSource src(B.data(), B.size());
    return ReadStateBlock(src, S);
}

// The record as a version 9 re-save writes it.
TBytes ResavedRecord(const TStateBlock& S) {
    const TBytes out = WriteStateBlock(S);
    // Skips both strings with their one-byte counts, the font height and its four bytes: for Scope
    // and Tahoma, 680 + 6 + 7 + 8 = 701. A title of 255 bytes or more has a longer count and would
    // need another offset.
    const size_t at = RecordAt9 + 1 + S.Title.size() + 1 + S.FontName.size() + 8;
    return TBytes(out.begin() + Int64(at), out.begin() + Int64(at + StateSettingsSize));
}

void Set32(TBytes& R, size_t At, Int32 V) { std::memcpy(R.data() + At, &V, 4); }

struct TVersionCase {
    Int32 version, colors;
    size_t recordBytes;
    void (*expect)(TBytes& record); // turns the full record into the re-saved one
};

// The Tail functions build on each other: each sets what its version lacks and calls the newer one
// for the rest. Version 8 stores 87 bytes, so byte 87 gets its default, 1. FullRecord holds a
// different value in these places, so a default that is not applied shows.
void Tail8(TBytes& r) { r[87] = 1; }
void Tail7(TBytes& r) { Tail8(r), r[86] = 0; }
void Tail6(TBytes& r) { Tail7(r), r[85] = 1; }
// Four integers and byte 84 take defaults here, 17 bytes, which is the step from a 68-byte record
// to the 85 bytes of version 6.
void Tail5(TBytes& r) {
    Tail6(r);
    Set32(r, 68, -1), Set32(r, 72, 1000), Set32(r, 76, 350), Set32(r, 80, 2), r[84] = 1;
}
// Offset 12 is ReflectA: -24 / 16 = -1.5 goes to -2, which is stored as -32.
void Bevel(TBytes& r) { Set32(r, 12, -32); } // -24 rounds half to even
// The changes go beyond the missing tail where a stored byte is ignored: version 3 stores bytes 62
// and 63, yet the re-saved record has 0 and 1 there. Version 2 ends at byte 64, so the integer at
// 64 becomes 256; version 1 ends at 60, so bytes 60 and 61 also take defaults.
const TVersionCase VersionCases[] = {
    {10, 28, 88, [](TBytes&) {}},
    {9, 28, 88, [](TBytes&) {}},
    {8, 28, 87, [](TBytes& r) { Tail8(r); }},
    {7, 28, 86, [](TBytes& r) { Tail7(r), Bevel(r); }},
    {6, 28, 85, [](TBytes& r) { Tail6(r), Bevel(r); }},
    {5, 28, 68, [](TBytes& r) { Tail5(r), Bevel(r); }},
    // Before 5 the meter mode is Peak; Auto view comes from the record from 4 on.
    {4, 26, 68, [](TBytes& r) { Tail5(r), Bevel(r), r[62] = 0; }},
    {3, 26, 68, [](TBytes& r) { Tail5(r), Bevel(r), r[62] = 0, r[63] = 1; }},
    {2, 26, 64, [](TBytes& r) { Tail5(r), Bevel(r), r[62] = 0, r[63] = 1, Set32(r, 64, 256); }},
    {1, 26, 60,
     [](TBytes& r) { Tail5(r), Bevel(r), r[62] = 0, r[63] = 1, Set32(r, 64, 256), r[60] = 0, r[61] = 1; }},
};

} // namespace

TEST(StateBlock, EveryVersionReadsByItsRulesAndResavesAsNine) {
    for (const TVersionCase& c : VersionCases) {
        SCOPED_TRACE(c.version);
        const TBytes block = HandBlock(c.version, c.colors, FullRecord(), c.recordBytes);
        TStateBlock s;
        ASSERT_TRUE(Parse(block, s));
        // Version 10 is read by the rules of 9 and reported as 9, the number a re-save carries.
        EXPECT_EQ(s.Version, std::min(c.version, 9));
        EXPECT_EQ(s.Hold, 1);
        EXPECT_EQ(s.ColorsRead, c.colors);
        // The last stored target shows that the count was right: with 26 targets it is number 25,
        // whose hue is 125.
        EXPECT_EQ(s.Colors[c.colors - 1], (TColorTargetRec{c.colors - 1, 200, 99 + c.colors, 50, 25,
                                                             Cardinal(0x80402010 + c.colors - 1)}));
        EXPECT_EQ(s.Title, "Scope");
        EXPECT_EQ(s.FontName, "Tahoma");
        EXPECT_EQ(s.FontHeight, -15);
        EXPECT_EQ(s.FontCharset, 1);
        EXPECT_EQ(s.FontStyle, 3);
        EXPECT_TRUE(s.MiniView);
        EXPECT_FALSE(s.Background);
        EXPECT_TRUE(s.Solid);
        EXPECT_FALSE(s.OnDesktop);
        EXPECT_EQ(s.Rects[0], MakeRect(600, 200, 901, 325));
        EXPECT_EQ(s.Rects[1], MakeRect(1500, 900, 1571, 971));
        TBytes expected = FullRecord();
        c.expect(expected);
        EXPECT_EQ(ResavedRecord(s), expected);
    }
}

TEST(StateBlock, VersionNineRoundTripIsByteIdentical) {
    // Version 9 with 28 targets and all 88 record bytes is the form the writer produces, so
    // nothing is defaulted and whole blocks can be compared.
    const TBytes block = HandBlock(9, 28, FullRecord(), 88, std::string(300, 'T'));
    TStateBlock s;
    ASSERT_TRUE(Parse(block, s));
    const TBytes again = WriteStateBlock(s);
    // Colour words, the 300-byte title in 255 + int32 form and every field
    // come back as they were stored.
    EXPECT_EQ(again, block);
}

TEST(StateBlock, BevelRoundsToSixteenthsHalfToEvenBeforeVersionEight) {
    struct Case {
        Int32 version, stored, read;
    };
    // Before version 8 negative values go to a multiple of 16: -8 is -0.5 steps and gives 0, -40
    // is -2.5 and gives -32, -200 is -12.5 and gives -192. Positive 24 stays, though rounding
    // would make it 32, and versions 8 and 9 keep what is stored.
    for (const Case& c : {Case{7, -8, 0}, Case{7, -24, -32}, Case{7, -40, -32}, Case{7, -200, -192},
                          Case{7, 24, 24}, Case{8, -24, -24}, Case{9, -8, -8}}) {
        SCOPED_TRACE(testing::Message() << c.version << " " << c.stored);
        TStateBlock s;
        ASSERT_TRUE(Parse(HandBlock(c.version, 28, FullRecord(c.stored), 88), s));
        EXPECT_EQ(s.Settings.ReflectA, c.read);
    }
}

TEST(StateBlock, StringsTakeTheLongFormFrom255Bytes) {
    for (size_t n : {size_t(0), size_t(254), size_t(255), size_t(300)}) {
        SCOPED_TRACE(n);
        TStateBlock s;
        s.Title = std::string(n, 'a');
        const TBytes out = WriteStateBlock(s);
        if (n < 255) {
            EXPECT_EQ(out[RecordAt9], n);
        } else {
            EXPECT_EQ(out[RecordAt9], 255);
            EXPECT_EQ(Get32(out, RecordAt9 + 1), Int32(n));
        }
        TStateBlock back;
        ASSERT_TRUE(Parse(out, back));
        EXPECT_EQ(back.Title, s.Title);
    }
    // Trailing control bytes are dropped, inner ones kept.
    TBytes b = HandBlock(9, 28, FullRecord(), 88, std::string("a\tb\r\n\0", 6));
    TStateBlock s;
    ASSERT_TRUE(Parse(b, s));
    EXPECT_EQ(s.Title, "a\tb");
}

TEST(StateBlock, OutOfRangeValuesOfAWellFormedBlockAreClamped) {
    TBytes record = FullRecord();
    Set32(record, 0, 7); // view mode
    TBytes b = HandBlock(9, 28, record, 88);
    // Target 0: object opacity -5, colour opacity 999.
    Set32(b, 8, -5);
    Set32(b, 12, 999);
    // Title and font name take 6 and 7 bytes with their counts, so the font height is at 693 and
    // the style byte 5 further on, behind the charset.
    const size_t font = RecordAt9 + 6 + 7;
    Set32(b, font, -0x7FFFFFFF);
    b[font + 5] = 0xFF; // style bits above strike-out
    const size_t rects = b.size() - 32;
    // Left and right lie so far apart that their difference does not fit in 32 bits. Left is held
    // at -MaxStateRectPos and the width at MaxStateRectWidth, while the height, 6 - 5 = 1, is
    // raised to MinStateRectSize.
    for (Int32 i = 0; i < 4; ++i) Set32(b, rects + 4 * i, std::vector<Int32>{-0x7FFFFFFF, 5, 0x7FFFFFFF, 6}[i]);
    Set32(b, rects + 16, 100), Set32(b, rects + 24, 100); // zero width
    TStateBlock s;
    ASSERT_TRUE(Parse(b, s));
    EXPECT_EQ(s.Settings.ViewMode, 3);
    EXPECT_EQ(s.Colors[0].ObjectOpacity, 0);
    EXPECT_EQ(s.Colors[0].ColorOpacity, 256);
    EXPECT_EQ(s.FontHeight, MinStateFontHeight);
    EXPECT_EQ(s.FontStyle, 0x0F);
    EXPECT_EQ(s.Rects[0], MakeRect(-MaxStateRectPos, 5, -MaxStateRectPos + MaxStateRectWidth, 5 + MinStateRectSize));
    EXPECT_EQ(s.Rects[1].Width(), MinStateRectSize);
    TBytes low = HandBlock(9, 28, [] {
        TBytes r = FullRecord();
        Set32(r, 0, -1);
        return r;
    }(), 88);
    ASSERT_TRUE(Parse(low, s));
    EXPECT_EQ(s.Settings.ViewMode, 0);
}

TEST(StateBlock, MalformedBlocksAreRefused) {
    // Every truncation of every fixture.
    for (const TVersionCase& c : VersionCases) {
        const TBytes block = HandBlock(c.version, c.colors, FullRecord(), c.recordBytes);
        // Goes from the empty block to one byte short, so a reader that ignored the last byte
        // would fail here.
        for (size_t n = 0; n < block.size(); ++n) {
            TBytes cut(block.begin(), block.begin() + Int64(n));
            TStateBlock s;
            EXPECT_FALSE(Parse(cut, s)) << "version " << c.version << " cut at " << n;
        }
    }
    struct Case {
        const char* what;
        void (*damage)(TBytes&);
    };
    // The length cases damage the title's count: 255 turns it into the long form, and the four
    // inserted bytes become its count. 254 is a valid short count, but only 144 bytes follow it in
    // this 825-byte block.
    const Case cases[] = {
        {"version 0", [](TBytes& b) { Set32(b, 0, 0); }},
        {"version -1", [](TBytes& b) { Set32(b, 0, -1); }},
        {"negative string length",
         [](TBytes& b) {
             b[RecordAt9] = 255;
             TBytes n;
             Put32(n, -1);
             b.insert(b.begin() + RecordAt9 + 1, n.begin(), n.end());
         }},
        {"huge string length",
         [](TBytes& b) {
             b[RecordAt9] = 255;
             TBytes n;
             Put32(n, 0x7FFFFFF0);
             b.insert(b.begin() + RecordAt9 + 1, n.begin(), n.end());
         }},
        {"string length past the data", [](TBytes& b) { b[RecordAt9] = 254; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBytes b = HandBlock(9, 28, FullRecord(), 88);
        c.damage(b);
        TStateBlock s;
        EXPECT_FALSE(Parse(b, s));
    }
}

TEST(StateBlock, RandomDamageNeverReadsOutsideTheBlockAndReadsBackWhatItTook) {
    // Fixed seed: the same 100,000 damaged blocks on every run.
    std::mt19937 rng(0x5EED33);
    TBytes fixtures[std::size(VersionCases)];
    for (size_t i = 0; i < std::size(VersionCases); ++i)
        fixtures[i] = HandBlock(VersionCases[i].version, VersionCases[i].colors, FullRecord(), VersionCases[i].recordBytes);
    Int32 accepted = 0;
    for (Int32 round = 0; round < 100000; ++round) {
        // Damages a fresh copy, so hits do not add up from round to round.
        TBytes b = fixtures[rng() % std::size(fixtures)];
        const Int32 hits = 1 + Int32(rng() % 8);
        for (Int32 h = 0; h < hits; ++h) {
            switch (rng() % 4) {
            case 0: b[rng() % b.size()] = Byte(rng()); break;
            case 1: b.resize(rng() % (b.size() + 1)); break;
            case 2: b.insert(b.begin() + Int64(rng() % (b.size() + 1)), Byte(rng())); break;
            default: Set32(b, rng() % (b.size() - 3), Int32(rng())); break;
            }
            // Keeps the next hit valid: the four-byte overwrite takes a remainder by b.size() - 3,
            // which is zero at size 3 and wraps around below that. At size 4 it can only pick
            // offset 0.
            if (b.size() < 4) b.resize(4, 0);
        }
        // An exact-size copy, so that the sanitizer sees any read past it.
        auto* exact = new Byte[b.size()];
        std::memcpy(exact, b.data(), b.size());
        TMemoryStateSource src(exact, b.size());
        TStateBlock s;
        if (ReadStateBlock(src, s)) {
            ++accepted;
            ASSERT_LE(src.Position(), b.size());
            ASSERT_GE(s.Settings.ViewMode, 0);
            ASSERT_LE(s.Settings.ViewMode, 3);
            for (const TColorTargetRec& c : s.Colors) {
                ASSERT_TRUE(c.ObjectOpacity >= 0 && c.ObjectOpacity <= 256 && c.Hue >= 0 && c.Hue <= 256);
            }
            for (const TRect& r : s.Rects) {
                ASSERT_GE(r.Width(), MinStateRectSize);
                ASSERT_LE(r.Width(), MaxStateRectWidth);
                ASSERT_LE(r.Height(), MaxStateRectHeight);
            }
            // What was taken reads back unchanged.
            const TBytes again = WriteStateBlock(s);
            // The damaged block itself is no reference, since clamping may have changed its
            // values; the first write is, and reading it and writing again must not change a byte.
            TStateBlock back;
            TMemoryStateSource src2(again.data(), again.size());
            ASSERT_TRUE(ReadStateBlock(src2, back));
            ASSERT_EQ(WriteStateBlock(back), again);
        }
        delete[] exact;
    }
    // Both outcomes occur: the damage is neither all fatal nor all harmless.
    EXPECT_GT(accepted, 1000);
    EXPECT_LT(accepted, 99000);
}
