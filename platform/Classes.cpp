// portable: object model, components, lists and memory streams.
#include "Classes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <cwctype>
#include <limits>
#include <new>
#include <typeinfo>

namespace {
// Implements object lifetime, component ownership, pointer and string lists, and streams over
// vectors. A component enters its owner's list in the constructor, is announced in
// AfterConstruction and ends through Free, which runs BeforeDestruction on the whole object before
// deleting it. Ownership and free-notification links are held on both sides, so either end can
// drop them. The lists check indexes and throw EListError. Streams move exact amounts through
// ReadBuffer and WriteBuffer, which turn a short transfer into an exception; copying, loading and
// saving between streams build on these.
String ClassNameOf(const TObject* obj) {
    if (!obj) return L"nil";
    const char* raw = typeid(*obj).name();
    int status = 0;
    // The result is allocated with malloc, hence std::free below. On failure it is null, which
    // free accepts, and the raw name is used instead.
    char* plain = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    String name = Utf8ToWide(status == 0 && plain ? plain : raw);
    std::free(plain);
    return name;
}
} // namespace

// ---------------------------------------------------------------------------
void TObject::Free() {
    // Has to run before delete: once the destructors start, virtual calls no longer reach the
    // derived overrides.
    BeforeDestruction();
    delete this;
}

// ---------------------------------------------------------------------------
void TPersistent::Assign(TPersistent* Source) {
    if (!Source) throw EConvertError(L"Cannot assign a nil to a " + ClassNameOf(this));
    // Hands the work to the source, so a pair of classes can be made assignable from either side:
    // the target overrides Assign or the source overrides AssignTo.
    Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) {
    // The source side knows no way either: the two cannot be assigned.
    throw EConvertError(L"Cannot assign a " + ClassNameOf(this) + L" to a " + ClassNameOf(Dest));
}

// ---------------------------------------------------------------------------
TComponent::TComponent(TComponent* AOwner) : FOwner(nullptr) {
    // Only the list entry here: the owner hears of the new component once it
    // is complete (AfterConstruction).
    if (AOwner) {
        AOwner->FComponents.push_back(this);
        FOwner = AOwner;
    }
}

void TComponent::AfterConstruction() {
    TPersistent::AfterConstruction();
    if (FOwner) FOwner->Notification(this, opInsert);
}

TComponent::~TComponent() {
    // BeforeDestruction has unlinked everything when the object came to its
    // end through Free; this only covers an object whose AfterConstruction
    // failed, so that no list keeps a dangling entry.
    if (FOwner) {
        // Edits the list directly instead of calling RemoveComponent, which would send a
        // notification about an object already half destroyed.
        auto& v = FOwner->FComponents;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    // Components still owned here are only detached, not freed; freeing them belongs to
    // DestroyComponents.
    for (TComponent* c : FComponents)
        c->FOwner = nullptr;
    for (TComponent* c : FFreeNotifies) {
        auto& v = c->FFreeNotifies;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
}

void TComponent::Destroying() {
    // The owner marks its children first, and each child calls this again when it is freed; the
    // flag ends that second pass at once.
    if (FState & csDestroying) return;
    FState |= csDestroying;
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::BeforeDestruction() {
    // Marks the whole tree before anyone is notified, so handlers already see csDestroying on
    // every owned component.
    Destroying();
    // Everyone that asked to be told hears of it while this object is whole.
    while (!FFreeNotifies.empty()) {
        // Takes one entry at a time from the live list, since a handler may add or remove links.
        // The entry is gone from both sides before the call, so the handler cannot meet it again.
        TComponent* c = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Unlink(c);
        c->Notification(this, opRemove);
    }
    // The children go while this object is still linked to its own owner; only then is the owner
    // told.
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
    TPersistent::BeforeDestruction();
}

// Removes the link in both directions; an entry that is not there does no harm.
void TComponent::Unlink(TComponent* AComponent) {
    auto& mine = FFreeNotifies;
    mine.erase(std::remove(mine.begin(), mine.end(), AComponent), mine.end());
    auto& theirs = AComponent->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

TComponent* TComponent::Components(Int32 index) const {
    if (index < 0 || index >= ComponentCount())
        throw EListError(L"List index out of bounds (" + IntToStr(index) + L")");
    return FComponents[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const String& name) const {
    // Unnamed components have an empty name, so without this an empty search would find the first
    // of them.
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents) {
        const String& n = c->FName;
        // The size test comes first because std::equal takes its length from n alone and would
        // read past a shorter name. Case is ignored: "edit1" finds "EDIT1".
        if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](wchar_t a, wchar_t b) {
                return std::towupper(a) == std::towupper(b);
            }))
            return c;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Keeps a component in one owner's list at most. One already owned here is taken out and
    // appended again, so it moves to the end and both notifications are sent.
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    // Sent while the component is still listed and still knows its owner, so handlers can look at
    // both.
    Notification(AComponent, opRemove);
    auto& v = FComponents;
    v.erase(std::remove(v.begin(), v.end(), AComponent), v.end());
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Frees the newest first and reads the list afresh each round, as freeing one component may
    // remove others. The entry and the owner pointer are cleared before Free so that the child
    // does not call back into RemoveComponent.
    while (!FComponents.empty()) {
        TComponent* c = FComponents.back();
        FComponents.pop_back();
        c->FOwner = nullptr;
        c->Free();
    }
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Both sides keep the link, so whichever goes first tells the other
    // and neither keeps a stale entry.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    auto& theirs = AComponent->FFreeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent) Unlink(AComponent);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // A component that is leaving needs no link any more, so the pair is dropped before the news
    // is passed down.
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // The owned components hear it too; the list may change under the
    // calls, so walk a copy and skip those that left meanwhile.
    if (FComponents.empty()) return;
    std::vector<TComponent*> owned = FComponents;
    for (size_t i = owned.size(); i-- > 0;) {
        TComponent* c = owned[i];
        // Compares pointers only, so a component freed by an earlier handler is skipped without
        // being touched.
        if (c != AComponent && std::find(FComponents.begin(), FComponents.end(), c) != FComponents.end())
            c->Notification(AComponent, Operation);
    }
}

void TComponent::SetComponentState(Cardinal flags, bool on) {
    if (on)
        FState |= flags;
    else
        FState &= ~flags;
}

// ---------------------------------------------------------------------------
void TList::Check(Int32 index, Int32 limit) const {
    // The limit is exclusive. Access passes Count(), insertion Count() + 1, so that an index equal
    // to the count appends.
    if (index < 0 || index >= limit) throw EListError(L"List index out of bounds (" + IntToStr(index) + L")");
}

void* TList::Get(Int32 index) const {
    Check(index, Count());
    return FItems[static_cast<size_t>(index)];
}

void TList::Put(Int32 index, void* item) {
    Check(index, Count());
    FItems[static_cast<size_t>(index)] = item;
}

Int32 TList::Add(void* item) {
    FItems.push_back(item);
    return Count() - 1;
}

void TList::Insert(Int32 index, void* item) {
    Check(index, Count() + 1);
    FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(Int32 index) {
    Check(index, Count());
    FItems.erase(FItems.begin() + index);
}

Int32 TList::IndexOf(void* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<Int32>(it - FItems.begin());
}

Int32 TList::Remove(void* item) {
    // Only the first match goes. The caller gets its former index, or -1 when nothing was removed.
    Int32 i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

void* TList::Extract(void* item) {
    // Returns the item itself so the caller can carry on with it, or null when it was not in the
    // list.
    return Remove(item) >= 0 ? item : nullptr;
}

void TList::Exchange(Int32 a, Int32 b) {
    Check(a, Count());
    Check(b, Count());
    std::swap(FItems[static_cast<size_t>(a)], FItems[static_cast<size_t>(b)]);
}

void TList::Move(Int32 from, Int32 to) {
    if (from == to) return;
    Check(from, Count());
    Check(to, Count());
    void* item = FItems[static_cast<size_t>(from)];
    FItems.erase(FItems.begin() + from);
    // The target index counts in the finished list: moving 0 to 2 in A B C D first leaves B C D
    // and then gives B C A D. The erase has freed a place, so this insert needs no new memory.
    FItems.insert(FItems.begin() + to, item);
}

void TList::SetCapacity(Int32 n) {
    // A capacity below the count would cut items off, so it is refused. A smaller one that still
    // fits is accepted but releases nothing, because reserve never shrinks.
    if (n < Count()) throw EListError(L"List capacity out of bounds (" + IntToStr(n) + L")");
    FItems.reserve(static_cast<size_t>(n));
}

// ---------------------------------------------------------------------------
int TStringList::Compare(const String& a, const String& b) const {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        wchar_t x = a[i], y = b[i];
        if (!FCaseSensitive) {
            x = static_cast<wchar_t>(std::towlower(x));
            y = static_cast<wchar_t>(std::towlower(y));
        }
        if (x != y) return x < y ? -1 : 1;
    }
    // With an equal common part the shorter string sorts first: "ab" before "abc". The order goes
    // by character values, not by the language's collation.
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

void TStringList::Check(Int32 index, Int32 limit) const {
    if (index < 0 || index >= limit) throw EListError(L"List index out of bounds (" + IntToStr(index) + L")");
}

const String& TStringList::Strings(Int32 index) const {
    Check(index, Count());
    return FItems[static_cast<size_t>(index)].S;
}

void TStringList::SetString(Int32 index, const String& s) {
    Check(index, Count());
    // A new text could break the order that the binary search in Find depends on. Objects play no
    // part in the order, so SetObject has no such check.
    if (FSorted) throw EListError(L"Operation not allowed on sorted list");
    FItems[static_cast<size_t>(index)].S = s;
    Changed();
}

TObject* TStringList::Objects(Int32 index) const {
    Check(index, Count());
    return FItems[static_cast<size_t>(index)].Obj;
}

void TStringList::SetObject(Int32 index, TObject* obj) {
    Check(index, Count());
    FItems[static_cast<size_t>(index)].Obj = obj;
    Changed();
}

Int32 TStringList::AddObject(const String& s, TObject* obj) {
    if (!FSorted) {
        FItems.push_back({s, obj});
        Changed();
        return Count() - 1;
    }
    Int32 index;
    // Find sets the index in both cases: to the match, or to the place where the string belongs.
    // Duplicates therefore matters only while the list is sorted.
    if (Find(s, index)) {
        // The existing entry keeps its object; the one passed in is not stored, and no change is
        // reported.
        if (Duplicates == dupIgnore) return index;
        if (Duplicates == dupError) throw EListError(L"String list does not allow duplicates");
    }
    FItems.insert(FItems.begin() + index, TItem{s, obj});
    Changed();
    return index;
}

void TStringList::Insert(Int32 index, const String& s) {
    if (FSorted) throw EListError(L"Operation not allowed on sorted list");
    Check(index, Count() + 1);
    FItems.insert(FItems.begin() + index, TItem{s, nullptr});
    Changed();
}

void TStringList::Delete(Int32 index) {
    Check(index, Count());
    FItems.erase(FItems.begin() + index);
    Changed();
}

bool TStringList::Find(const String& s, Int32& index) const {
    // Needs the items in Compare order. On return the index is the match or, failing that, the
    // insertion point, which equals the count when the string belongs at the end.
    Int32 lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        Int32 mid = lo + (hi - lo) / 2;
        int c = Compare(FItems[static_cast<size_t>(mid)].S, s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            // A match does not stop the search when duplicates are accepted; it goes on to the
            // left for the first one. In a b b c, searching b hits index 1, then a at 0, and ends
            // with lo = 1. Otherwise setting lo to mid, now above hi, ends the loop at once.
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

Int32 TStringList::IndexOf(const String& s) const {
    if (FSorted) {
        Int32 i;
        return Find(s, i) ? i : -1;
    }
    // Unsorted items need a linear scan; it uses the same Compare, so case counts here just as it
    // does in Find.
    for (Int32 i = 0; i < Count(); ++i)
        if (Compare(FItems[static_cast<size_t>(i)].S, s) == 0) return i;
    return -1;
}

void TStringList::Clear() {
    FItems.clear();
    Changed();
}

void TStringList::Sort() {
    // SortItems reports nothing by itself, which lets Assign sort and still send a single Changed.
    SortItems();
    Changed();
}

void TStringList::SortItems() {
    // Stable, so entries with equal texts, each with its own object, keep their relative order.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [this](const TItem& a, const TItem& b) { return Compare(a.S, b.S) < 0; });
}

void TStringList::SetSorted(bool on) {
    // Sorts only on the switch from off to on. Switching off leaves the items in their present
    // order.
    if (on && !FSorted) Sort();
    FSorted = on;
}

void TStringList::SetCaseSensitive(bool on) {
    if (on == FCaseSensitive) return;
    FCaseSensitive = on;
    // Folding case changes which strings are smaller, so a sorted list has to be put in order
    // again before the next Find.
    if (FSorted) Sort();
}

String TStringList::Text() const {
    String out;
    for (const TItem& it : FItems) {
        out += it.S;
        // The last line gets its break too; only a list without items gives an empty text.
        out += L"\r\n";
    }
    return out;
}

void TStringList::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TStringList*>(Source)) {
        if (src == this) return;
        FItems = src->FItems;
        // The source may be unsorted or compare case differently, so its order cannot be taken
        // over. Only items are copied; this list keeps its own settings.
        if (FSorted) SortItems();
        Changed();
        return;
    }
    // Any other source, null included, goes to the base class, which asks the source or throws.
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
void TStream::ReadBuffer(void* buffer, Int64 count) {
    // A count of zero succeeds without calling Read, so the buffer may then be null. After a short
    // read the bytes already fetched stay consumed.
    if (count < 0 || (count != 0 && Read(buffer, count) != count)) throw EReadError(L"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, Int64 count) {
    if (count < 0 || (count != 0 && Write(buffer, count) != count)) throw EWriteError(L"Stream write error");
}

Int64 TStream::Size() {
    // Measures by seeking to the end and back, so the stream must be able to seek; the position is
    // restored.
    Int64 pos = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(Int64) {}

Int64 TStream::CopyFrom(TStream* Source, Int64 count) {
    if (!Source) return 0;
    // Zero means the whole source from its start; any other count copies from the source's current
    // position.
    if (count == 0) {
        Source->SetPosition(0);
        count = Source->Size();
    }
    if (count < 0) throw EReadError(L"Stream read error");
    // Copies in pieces of at most 61440 bytes: 100000 bytes go as 61440 and 38560. A smaller copy
    // gets a buffer of just its size.
    std::vector<Byte> buf(static_cast<size_t>(std::min<Int64>(count, 0xF000)));
    Int64 done = 0;
    while (done < count) {
        Int64 n = std::min<Int64>(count - done, static_cast<Int64>(buf.size()));
        Source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        done += n;
    }
    return done;
}

// ---------------------------------------------------------------------------
Int64 TMemoryStream::Read(void* buffer, Int64 count) {
    // A position at or past the end reads nothing rather than failing, so the length left is
    // positive below.
    if (count <= 0 || FPosition >= Size()) return 0;
    Int64 n = std::min(count, Size() - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

Int64 TMemoryStream::Write(const void* buffer, Int64 count) {
    if (count <= 0) return 0;
    // Tested by subtraction, because adding first could overflow the signed position.
    if (count > std::numeric_limits<Int64>::max() - FPosition) throw EOutOfMemory(L"Out of memory");
    Int64 end = FPosition + count;
    // Growing fills new bytes with zeros, including a gap left by seeking past the end.
    // Overwriting inside the data never shortens it.
    if (end > Size()) SetSize(end);
    std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition = end;
    return count;
}

Int64 TMemoryStream::Seek(Int64 offset, TSeekOrigin origin) {
    // The base is never negative, so both limits below can be computed without overflow before the
    // sum is formed. From position 10, an offset of -4 gives 6 and one of -20 gives 0.
    Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : Size();
    // A position before the start is not allowed; past the end is, and a
    // write there fills the gap with zeros.
    if (offset < -base)
        FPosition = 0;
    else if (offset > std::numeric_limits<Int64>::max() - base)
        FPosition = std::numeric_limits<Int64>::max();
    else
        FPosition = base + offset;
    return FPosition;
}

void TMemoryStream::SetSize(Int64 size) {
    if (size < 0) size = 0;
    if (static_cast<UInt64>(size) > FData.max_size()) throw EOutOfMemory(L"Out of memory");
    // Turns the library's allocation failures into the exception type the callers of this class
    // know; the position is not touched by then.
    try {
        FData.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory(L"Out of memory");
    } catch (const std::length_error&) {
        throw EOutOfMemory(L"Out of memory");
    }
    // Only shrinking can leave the position beyond the end; growing keeps it.
    if (FPosition > size) FPosition = size;
}

void TMemoryStream::Clear() {
    FData.clear();
    // Clearing alone would keep the memory reserved; this asks for it to be given back.
    FData.shrink_to_fit();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Source) {
    if (!Source) return;
    Source->SetPosition(0);
    Int64 n = Source->Size();
    SetSize(n);
    // The data goes straight into the vector rather than through Write, so the position stays at
    // the start, ready for reading.
    FPosition = 0;
    if (n) Source->ReadBuffer(FData.data(), n);
}

void TMemoryStream::SaveToStream(TStream* Dest) {
    // Writes everything from the first byte, wherever the position stands, and does not move it.
    if (Dest && !FData.empty()) Dest->WriteBuffer(FData.data(), Size());
}

#ifdef _WIN32
void TMemoryStream::LoadFromFile(const String& FileName) {
    // The owner object closes the file even when the load throws. While it is open, others may
    // read the file but not write to it.
    TOwned<TFileStream> f(New<TFileStream>(FileName, static_cast<Word>(fmOpenRead | fmShareDenyWrite)));
    LoadFromStream(f.get());
}

void TMemoryStream::SaveToFile(const String& FileName) {
    TOwned<TFileStream> f(New<TFileStream>(FileName, static_cast<Word>(fmCreate)));
    SaveToStream(f.get());
}
#else
void TMemoryStream::LoadFromFile(const String& FileName) {
    std::FILE* f = std::fopen(WideToUtf8(FileName).c_str(), "rb");
    if (!f) throw EFOpenError(L"Cannot open file \"" + FileName + L"\"");
    // Collected separately, so the present contents stay in place until reading is over.
    std::vector<Byte> data;
    Byte buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    FData = std::move(data);
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const String& FileName) {
    std::FILE* f = std::fopen(WideToUtf8(FileName).c_str(), "wb");
    if (!f) throw EFCreateError(L"Cannot create file \"" + FileName + L"\"");
    bool ok = FData.empty() || std::fwrite(FData.data(), 1, FData.size(), f) == FData.size();
    // Closing comes first in the expression, so it happens even after a failed write. It also
    // flushes buffered data, which is where a full disk may first show up.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) throw EWriteError(L"Stream write error");
}
#endif
