// portable
#include <gtest/gtest.h>

#include <string>

#include "Classes.h"

namespace {
// Checks component lifetime and ownership, method pointers, lists, the memory stream and UTF-8
// conversion. The lifetime tests share this string: a TProbe appends its name with "+" after
// construction, "-" before destruction, "!" when a watched component goes away and "~" in its
// destructor. Comparing the whole string therefore checks the order of the steps as well as their
// presence. Since the string outlives each test, it is cleared before the part under test.
std::wstring Log;

// Records its life steps; the virtual steps must reach the derived class.
class TProbe : public TComponent {
  public:
    // The name is set in the constructor, so it is already there when AfterConstruction logs it.
    TProbe(TComponent* owner, const wchar_t* name) : TComponent(owner) { SetName(name); }
    void AfterConstruction() override {
        TComponent::AfterConstruction();
        Log += L"+" + Name();
    }
    // Logs before calling the base, so the "-" comes ahead of anything the base step sets off.
    void BeforeDestruction() override {
        Log += L"-" + Name();
        TComponent::BeforeDestruction();
    }
    TComponent* Watched = nullptr;
    // Watched is a plain pointer; the notification asked for here is what gets it cleared when the
    // component is freed.
    void Watch(TComponent* c) {
        Watched = c;
        c->FreeNotification(this);
    }
    void Unwatch() {
        if (Watched) Watched->RemoveFreeNotification(this);
        Watched = nullptr;
    }

  protected:
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        // Removals of other components can arrive too, for instance siblings under the same owner,
        // so only the watched one counts.
        if (op == opRemove && c == Watched) {
            Log += L"!" + Name();
            Watched = nullptr;
        }
    }
    // Being protected, the destructor cannot be reached by a delete from outside; objects go
    // through Free and its earlier steps.
    ~TProbe() override { Log += L"~" + Name(); }
};
} // namespace

TEST(Classes, TwoPhaseLifeReachesDerivedSteps) {
    Log.clear();
    TProbe* p = New<TProbe>(nullptr, L"a");
    EXPECT_EQ(Log, L"+a");
    p->Free();
    // Before-destruction runs first, while the derived part still exists.
    EXPECT_EQ(Log, L"+a-a~a");
    TProbe* q = nullptr;
    FreeAndNil(q); // nil is allowed
}

TEST(Classes, OwnerFreesOwnedInReverseOrderOfCreation) {
    Log.clear();
    TProbe* owner = New<TProbe>(nullptr, L"o");
    New<TProbe>(owner, L"1");
    TProbe* two = New<TProbe>(owner, L"2");
    New<TProbe>(owner, L"3");
    EXPECT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->FindComponent(L"TWO"), nullptr);
    EXPECT_EQ(owner->FindComponent(L"2"), two);
    two->Free(); // leaves its owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    Log.clear();
    owner->Free();
    // With "2" gone, "3" is freed before "1", each one completely before the next. All of it falls
    // between the owner's "-" and "~", so the owner's derived part still exists meanwhile.
    EXPECT_EQ(Log, L"-o-3~3-1~1~o");
}

TEST(Classes, FreeNotificationClearsStoredReferences) {
    Log.clear();
    TProbe* a = New<TProbe>(nullptr, L"a");
    TProbe* b = New<TProbe>(nullptr, L"b");
    TProbe* c = New<TProbe>(nullptr, L"c");
    a->Watch(b);
    c->Watch(b);
    Log.clear();
    b->Free();
    EXPECT_EQ(a->Watched, nullptr);
    EXPECT_EQ(c->Watched, nullptr);
    EXPECT_NE(Log.find(L"!a"), std::wstring::npos);
    EXPECT_NE(Log.find(L"!c"), std::wstring::npos);

    // The watcher going first leaves no stale link behind in the watched.
    TProbe* d = New<TProbe>(nullptr, L"d");
    a->Watch(d);
    // The watched component must drop its link here, or freeing it later would notify an object
    // that no longer exists. The log without a "!" confirms it.
    a->Free();
    Log.clear();
    d->Free();
    EXPECT_EQ(Log, L"-d~d");

    // A removed notification is not sent.
    TProbe* e = New<TProbe>(nullptr, L"e");
    c->Watch(e);
    c->Unwatch();
    Log.clear();
    e->Free();
    EXPECT_EQ(Log, L"-e~e");
    c->Free();
}

TEST(Classes, SiblingHearsOfSiblingThroughTheOwner) {
    TProbe* owner = New<TProbe>(nullptr, L"o");
    TProbe* a = New<TProbe>(owner, L"a");
    TProbe* b = New<TProbe>(owner, L"b");
    a->Watched = b; // no free notification asked: the owner passes it on
    b->Free();
    EXPECT_EQ(a->Watched, nullptr);
    owner->Free();
}

namespace {
struct TTarget : TObject {
    int Hits = 0;
    TObject* LastSender = nullptr;
    void OnA(TObject* s) {
        ++Hits;
        LastSender = s;
    }
    void OnB(TObject* s) { Hits += 10 + (s ? 0 : 0); }
    int Twice(int x) { return 2 * x; }
};
} // namespace

// Two method pointers are equal only if both parts match: a1 and b1 share the object but not the
// member, a1 and a2 the member but not the object.
TEST(Classes, MethodPointersCompareByObjectAndMember) {
    TOwned<TTarget> t1(New<TTarget>()), t2(New<TTarget>());
    TNotifyEvent a1(t1.get(), &TTarget::OnA), a1again = MakeMethod(t1.get(), &TTarget::OnA);
    TNotifyEvent b1(t1.get(), &TTarget::OnB), a2(t2.get(), &TTarget::OnA), none;
    EXPECT_TRUE(a1 == a1again);
    EXPECT_FALSE(a1 == b1);
    EXPECT_FALSE(a1 == a2);
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(a1 == none);
    a1(t2.get());
    EXPECT_EQ(t1->Hits, 1);
    EXPECT_EQ(t1->LastSender, t2.get());
    none(nullptr); // an empty event does nothing
    TMethod<int(int)> twice(t1.get(), &TTarget::Twice), empty;
    EXPECT_EQ(twice(21), 42);
    // An empty method pointer with a result gives the zero value of its type.
    EXPECT_EQ(empty(21), 0);
    EXPECT_EQ(a1.Data(), t1.get());
}

TEST(Classes, ListsCheckTheirIndexes) {
    TOwned<TList> l(New<TList>());
    int x = 0, y = 0;
    l->Add(&x);
    l->Insert(0, &y);
    EXPECT_EQ(l->IndexOf(&x), 1);
    EXPECT_EQ(l->Remove(&y), 0);
    EXPECT_EQ(l->Remove(&y), -1);
    // One entry is left by now, so index 1 is already past the end.
    EXPECT_THROW(l->Get(1), EListError);
    EXPECT_THROW(l->Delete(-1), EListError);
    EXPECT_THROW(l->Insert(3, &x), EListError);

    TOwned<TStringList> s(New<TStringList>());
    s->SetSorted(true);
    // "Alpha" sorts before "beta" and "gamma" goes last; "ALPHA" equals an entry already present
    // and is dropped, so the first spelling stays.
    for (const wchar_t* t : {L"beta", L"Alpha", L"gamma", L"ALPHA"})
        s->Add(t);
    ASSERT_EQ(s->Count(), 3); // duplicates ignored, case-insensitively
    EXPECT_EQ(s->Strings(0), L"Alpha");
    EXPECT_EQ(s->IndexOf(L"GAMMA"), 2);
    EXPECT_EQ(s->IndexOf(L"delta"), -1);
    s->Duplicates = dupError;
    EXPECT_THROW(s->Add(L"beta"), EListError);
    // A position chosen by the caller could break the sort order, so a sorted list refuses Insert.
    EXPECT_THROW(s->Insert(0, L"x"), EListError);
    EXPECT_THROW(s->Strings(3), EListError);
    // Each line ends with a line break, the last one included.
    EXPECT_EQ(s->Text(), L"Alpha\r\nbeta\r\ngamma\r\n");
    try {
        s->Assign(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Cannot assign a nil to a TStringList");
    }
    TOwned<TStringList> copy(New<TStringList>());
    copy->Assign(s.get());
    EXPECT_EQ(copy->Text(), s->Text());
}

TEST(Classes, MemoryStreamReadsWritesAndSeeks) {
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    const char abc[] = "abcdef";
    m->WriteBuffer(abc, 6);
    EXPECT_EQ(m->Size(), 6);
    // Two before the end of 6 bytes is position 4, which leaves "ef" to read.
    EXPECT_EQ(m->Seek(-2, soEnd), 4);
    char buf[8] = {};
    EXPECT_EQ(m->Read(buf, 8), 2); // short read at the end
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(m->Read(buf, 8), 0);
    // Read reports a short count, whereas ReadBuffer throws when it cannot deliver all the bytes.
    EXPECT_THROW(m->ReadBuffer(buf, 1), EReadError);
    EXPECT_EQ(m->Seek(-100, soCurrent), 0); // never before the start
    // Position 8 lies past the 6 bytes written. The one-byte write then makes the size 9, with
    // bytes 6 and 7 as the gap.
    m->SetPosition(8);
    m->WriteBuffer("z", 1); // the gap fills with zeros
    ASSERT_EQ(m->Size(), 9);
    EXPECT_EQ(static_cast<const char*>(m->Memory())[6], 0);
    EXPECT_THROW(m->ReadBuffer(buf, -1), EReadError);

    TOwned<TMemoryStream> copy(New<TMemoryStream>());
    // A count of 0 copies the whole source from its start, although the source's position is at
    // its end after the write.
    EXPECT_EQ(copy->CopyFrom(m.get(), 0), 9);
    EXPECT_EQ(std::memcmp(copy->Memory(), m->Memory(), 9), 0);
    m->SetSize(3);
    // Shrinking the stream pulls a position beyond the new end back to it.
    EXPECT_EQ(m->Position(), 3);
}

TEST(Classes, Utf8RoundTripAndBadBytes) {
    String w = L"a\u00e9\u20ac";
    // The two halves of a surrogate pair for U+1F600: 0x10000 + (0x3D << 10) + 0x200. Where
    // wchar_t has four bytes, one unit holds the character and the string is replaced below.
    w += static_cast<wchar_t>(0xD83D);
    w += static_cast<wchar_t>(0xDE00);
    if constexpr (sizeof(wchar_t) == 4) w = L"a\u00e9\u20ac\U0001F600";
    std::string u = WideToUtf8(w);
    // The four characters take 1, 2, 3 and 4 bytes.
    EXPECT_EQ(u, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(Utf8ToWide(u), w);
    EXPECT_EQ(Utf8ToWide("\xc3"), L"\xfffd");
    // C0 80 is an overlong form of zero, which UTF-8 forbids. Each of its bytes becomes a
    // replacement character, and decoding goes on with the "x".
    EXPECT_EQ(Utf8ToWide("\xc0\x80x"), L"\xfffd\xfffdx");
    EXPECT_EQ(Exception(L"x\u00e9").what(), std::string("x\xc3\xa9"));
}
