// portable: object model, components, method-pointer events, lists and streams.
#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "BaseTypes.h"
#include "Messages.h"
#include "SysUtils.h"

// ---------------------------------------------------------------------------
// Two-phase life.
//
// A constructor only initialises fields: a base constructor cannot reach a
// derived override. New<T>(...) builds the object and then runs the virtual
// AfterConstruction on the complete object; Free() runs the virtual
// BeforeDestruction while the whole object still exists, then destroys it.
// Overrides call the inherited step: AfterConstruction first, then their
// own work; BeforeDestruction their own work first, then the inherited step.
// Objects are made with New and ended with Free (or FreeAndNil), never with
// plain new/delete.
class TObject {
  public:
    virtual void AfterConstruction() {}
    virtual void BeforeDestruction() {}

    // Use FreeAndNil where the reference may be nil.
    void Free();

    template <class T> bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }

    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

  protected:
    TObject() = default;
    virtual ~TObject() = default;

    template <class T, class... A> friend T* New(A&&... args);
    friend struct TObjectDeleter;
};

template <class T, class... A> T* New(A&&... args) {
    static_assert(std::is_base_of_v<TObject, T>);
    T* obj = new T(std::forward<A>(args)...);
    try {
        obj->AfterConstruction();
    } catch (...) {
        delete static_cast<TObject*>(obj);
        throw;
    }
    return obj;
}

template <class T> void FreeAndNil(T*& obj) {
    T* p = obj;
    obj = nullptr;
    if (p) p->Free();
}

// For holding a TObject in a std::unique_ptr.
struct TObjectDeleter {
    void operator()(TObject* obj) const {
        if (obj) obj->Free();
    }
};
template <class T> using TOwned = std::unique_ptr<T, TObjectDeleter>;

// ---------------------------------------------------------------------------
// Method pointers: an object plus one of its member functions. Two compare
// equal when both the object and the member function match, so a callback
// can be registered and later removed by identity. Calling an empty one does
// nothing and returns a value-initialised result.
template <class Sig> class TMethod;

template <class R, class... A> class TMethod<R(A...)> {
  public:
    TMethod() = default;
    TMethod(std::nullptr_t) {}
    template <class C> TMethod(C* obj, R (C::*member)(A...)) {
        using M = R (C::*)(A...);
        static_assert(sizeof(M) <= sizeof(FCode));
        FData = obj;
        std::memcpy(FCode, &member, sizeof(M));
        FCall = [](void* data, const unsigned char* code, A... args) -> R {
            M m;
            std::memcpy(&m, code, sizeof(M));
            return (static_cast<C*>(data)->*m)(std::forward<A>(args)...);
        };
    }

    explicit operator bool() const { return FCall != nullptr; }
    bool Assigned() const { return FCall != nullptr; }
    void* Data() const { return FData; }

    R operator()(A... args) const {
        if (!FCall) return R();
        return FCall(FData, FCode, std::forward<A>(args)...);
    }

    friend bool operator==(const TMethod& a, const TMethod& b) {
        return a.FData == b.FData && a.FCall == b.FCall &&
               std::memcmp(a.FCode, b.FCode, sizeof(a.FCode)) == 0;
    }
    friend bool operator==(const TMethod& a, std::nullptr_t) { return !a.FCall; }

  private:
    void* FData = nullptr;
    R (*FCall)(void*, const unsigned char*, A...) = nullptr;
    alignas(void*) unsigned char FCode[2 * sizeof(void*)] = {};
};

template <class C, class R, class... A> TMethod<R(A...)> MakeMethod(C* obj, R (C::*member)(A...)) {
    return TMethod<R(A...)>(obj, member);
}

using TNotifyEvent = TMethod<void(TObject* Sender)>;

// ---------------------------------------------------------------------------
class TPersistent : public TObject {
  public:
    // Copies Source's content into this object; raises EConvertError when
    // the two classes cannot be assigned.
    virtual void Assign(TPersistent* Source);

  protected:
    virtual void AssignTo(TPersistent* Dest);
};

// ---------------------------------------------------------------------------
enum TOperation { opInsert, opRemove };

enum TComponentStateFlag : Cardinal {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
};
using TComponentState = Cardinal;

// A component frees the components it owns, last created first, when it is
// freed. A component told of another through FreeNotification hears
// Notification(other, opRemove) before the other goes away, so that it can
// clear what it stores of it.
class TComponent : public TPersistent {
  public:
    explicit TComponent(TComponent* AOwner);

    TComponent* Owner() const { return FOwner; }
    Int32 ComponentCount() const { return static_cast<Int32>(FComponents.size()); }
    TComponent* Components(Int32 index) const;
    TComponent* FindComponent(const String& name) const;

    const String& Name() const { return FName; }
    void SetName(const String& name) { FName = name; }
    NativeInt Tag = 0;
    TComponentState ComponentState() const { return FState; }
    bool InState(Cardinal flags) const { return (FState & flags) != 0; }

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    // Frees every owned component, last created first.
    void DestroyComponents();

    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    void AfterConstruction() override;
    void BeforeDestruction() override;

  protected:
    ~TComponent() override;
    // opInsert when a component was added to this one or its owned ones,
    // opRemove when a component goes away. Overrides call the inherited one.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    void SetComponentState(Cardinal flags, bool on);
    void SetDesigning(bool on) { SetComponentState(csDesigning, on); }

  private:
    void Destroying();
    void Unlink(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    String FName;
    TComponentState FState = 0;
};

// ---------------------------------------------------------------------------
// A growable list of untyped pointers.
class TList : public TObject {
  public:
    Int32 Count() const { return static_cast<Int32>(FItems.size()); }
    void* Get(Int32 index) const;
    void Put(Int32 index, void* item);
    void* operator[](Int32 index) const { return Get(index); }
    void* First() const { return Get(0); }
    void* Last() const { return Get(Count() - 1); }

    Int32 Add(void* item);
    void Insert(Int32 index, void* item);
    void Delete(Int32 index);
    // Removes the first occurrence; returns its former index or -1.
    Int32 Remove(void* item);
    void* Extract(void* item);
    Int32 IndexOf(void* item) const;
    void Exchange(Int32 a, Int32 b);
    void Move(Int32 from, Int32 to);
    void Clear() { FItems.clear(); }
    Int32 Capacity() const { return static_cast<Int32>(FItems.capacity()); }
    void SetCapacity(Int32 n);
    void** List() { return FItems.data(); }

  protected:
    ~TList() override = default;

  private:
    void Check(Int32 index, Int32 limit) const;
    std::vector<void*> FItems;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of texts, each with an optional object pointer. Comparison ignores
// case unless CaseSensitive is set; a sorted list keeps its order on Add.
class TStringList : public TPersistent {
  public:
    Int32 Count() const { return static_cast<Int32>(FItems.size()); }
    const String& Strings(Int32 index) const;
    const String& operator[](Int32 index) const { return Strings(index); }
    void SetString(Int32 index, const String& s);
    TObject* Objects(Int32 index) const;
    void SetObject(Int32 index, TObject* obj);

    Int32 Add(const String& s) { return AddObject(s, nullptr); }
    Int32 AddObject(const String& s, TObject* obj);
    void Insert(Int32 index, const String& s);
    void Delete(Int32 index);
    void Clear();
    Int32 IndexOf(const String& s) const;
    // Binary search of a sorted list: True and the index when found, else
    // False and the index where it would go.
    bool Find(const String& s, Int32& index) const;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool on);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool on);
    TDuplicates Duplicates = dupIgnore;

    // The texts joined with CR LF after each.
    String Text() const;
    void Assign(TPersistent* Source) override;
    // Sorts in the list's order: by character code after lower-casing
    // (unless CaseSensitive), equal texts keeping their order.
    void Sort();
    // Raised after every change of the texts, objects or order.
    TNotifyEvent OnChange;

  protected:
    ~TStringList() override = default;

  private:
    struct TItem {
        String S;
        TObject* Obj;
    };
    int Compare(const String& a, const String& b) const;
    void Check(Int32 index, Int32 limit) const;
    void SortItems();
    void Changed() { OnChange(this); }
    std::vector<TItem> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
};

// ---------------------------------------------------------------------------
enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  public:
    // Read and Write move up to count bytes and return how many moved.
    virtual Int64 Read(void* buffer, Int64 count) = 0;
    virtual Int64 Write(const void* buffer, Int64 count) = 0;
    virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;

    // Exactly count bytes, or EReadError / EWriteError.
    void ReadBuffer(void* buffer, Int64 count);
    void WriteBuffer(const void* buffer, Int64 count);
    // Copies count bytes from Source at its position; count 0 copies the
    // whole of Source from its start. Returns the bytes copied.
    Int64 CopyFrom(TStream* Source, Int64 count);

    Int64 Position() { return Seek(0, soCurrent); }
    void SetPosition(Int64 pos) { Seek(pos, soBeginning); }
    virtual Int64 Size();
    virtual void SetSize(Int64 size);

  protected:
    ~TStream() override = default;
};

class TMemoryStream : public TStream {
  public:
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 Size() override { return static_cast<Int64>(FData.size()); }
    void SetSize(Int64 size) override;

    void* Memory() { return FData.data(); }
    const void* Memory() const { return FData.data(); }
    void Clear();
    void LoadFromStream(TStream* Source);
    void SaveToStream(TStream* Dest);
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);

  protected:
    ~TMemoryStream() override = default;

  private:
    std::vector<Byte> FData;
    Int64 FPosition = 0;
};

// File open modes: one access mode plus at most one share mode.
enum : Word {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00, // create or truncate, read and write
};

#ifdef _WIN32
// A stream on a file, opened by its wide path. Opening failures raise
// EFOpenError / EFCreateError with the path in the message.
class TFileStream : public TStream {
  public:
    TFileStream(const String& FileName, Word Mode);
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    void SetSize(Int64 size) override;
    const String& FileName() const { return FFileName; }

  protected:
    ~TFileStream() override;

  private:
    String FFileName;
    void* FHandle;
};

// ---------------------------------------------------------------------------
// Threads and the GUI thread's hidden windows.
struct HWND__;
using HWND = HWND__*;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };
using TThreadMethod = TMethod<void()>;

// A thread object. Created suspended it waits for Start; otherwise it runs
// once construction is complete. Freeing it terminates it and waits for its
// end. An exception that leaves Execute ends the thread and is kept in
// FatalException's text, never passed on.
//
// The plug-in has no message loop of its own: Synchronize posts the call to
// a hidden window of the GUI thread, so the host's loop, the library's modal
// loops and the application's idle step all service it.
class TThread : public TObject {
  public:
    explicit TThread(bool CreateSuspended);
    void AfterConstruction() override;
    void BeforeDestruction() override;

    void Start();
    void Terminate() { FTerminated.store(true); }
    bool Terminated() const { return FTerminated.load(); }
    bool Finished() const { return FFinished.load(); }
    // Waits for the end of Execute and returns ReturnValue. On the GUI
    // thread the waiting services synchronised calls.
    Int32 WaitFor();
    Cardinal ThreadID() const { return FThreadID; }
    TThreadPriority Priority() const { return FPriority; }
    void SetPriority(TThreadPriority Value);
    bool FreeOnTerminate = false;
    TNotifyEvent OnTerminate;
    const String& FatalException() const { return FFatalException; }

    // Runs Method on the GUI thread and waits for it; on the GUI thread it
    // runs at once. An exception of Method is raised again in the caller.
    void Synchronize(TThreadMethod Method);
    static void Synchronize(TThread* Thread, TThreadMethod Method);

  protected:
    ~TThread() override;
    virtual void Execute() = 0;
    Int32 ReturnValue = 0;

  private:
    static unsigned long __stdcall ThreadProc(void* Param);
    void CallOnTerminate();
    void* FHandle = nullptr;
    Cardinal FThreadID = 0;
    bool FCreateSuspended;
    bool FStarted = false;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    TThreadPriority FPriority = tpNormal;
    String FFatalException;
};

// The thread that loaded the library: the GUI thread.
extern Cardinal MainThreadID;
// Runs the synchronised calls that wait; true when it ran any. Call it on
// the GUI thread only (elsewhere it does nothing).
bool CheckSynchronize();

// A hidden window whose messages go to Method; the method answers every
// message it is given (DefWindowProc for those it does not handle).
HWND AllocateHWnd(TMethod<void(TMessage&)> Method);
void DeallocateHWnd(HWND Wnd);
#endif

