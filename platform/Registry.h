// Read-only registry access of the class library.
#pragma once

#include <windows.h>

#include "Classes.h"

class ERegistryException : public Exception {
  public:
    using Exception::Exception;
};

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// Opens one key at a time below RootKey. Access carries the rights and the
// view flags (KEY_WOW64_32KEY / KEY_WOW64_64KEY) used when a key is opened.
// Reads of a value of the wrong type raise ERegistryException; so does a
// value larger than MaxValueSize, which keeps a corrupt entry from causing
// a huge allocation.
class TRegistry : public TObject {
  public:
    static constexpr DWORD MaxValueSize = 1u << 20;

    explicit TRegistry(REGSAM access = KEY_READ);

    HKEY RootKey() const { return FRootKey; }
    void SetRootKey(HKEY root);
    REGSAM Access() const { return FAccess; }
    void SetAccess(REGSAM access) { FAccess = access; }
    HKEY CurrentKey() const { return FCurrentKey; }
    const String& CurrentPath() const { return FCurrentPath; }

    // Opens Key below the root for reading, keeping the view flags of
    // Access. False when it does not exist or cannot be read.
    bool OpenKeyReadOnly(const String& Key);
    void CloseKey();
    bool KeyExists(const String& Key);

    bool ValueExists(const String& Name);
    TRegDataType GetDataType(const String& Name);
    // Size in bytes, or -1 when the value does not exist.
    Int32 GetDataSize(const String& Name);
    // An absent value reads as empty; REG_SZ and REG_EXPAND_SZ are accepted.
    String ReadString(const String& Name);
    Int32 ReadInteger(const String& Name);
    bool ReadBool(const String& Name) { return ReadInteger(Name) != 0; }
    // Copies at most BufSize bytes; returns the bytes copied.
    Int32 ReadBinaryData(const String& Name, void* Buffer, Int32 BufSize);
    void GetValueNames(TStringList* Names);
    void GetKeyNames(TStringList* Names);

    void BeforeDestruction() override;

  protected:
    ~TRegistry() override;

  private:
    bool Query(const String& Name, DWORD& type, std::vector<Byte>* data);

    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = nullptr;
    REGSAM FAccess;
    String FCurrentPath;
};
