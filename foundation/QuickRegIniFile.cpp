// Ini-style reads of the registry.
#include "QuickRegIniFile.h"

#include "Registry.h"

TQuickRegIniFile::TQuickRegIniFile(const String& BaseKey, HKEY Root) : FBaseKey(BaseKey), FRoot(Root) {}

// The single access path behind the public reads. It opens the key anew on each call and changes
// value only on success.
bool TQuickRegIniFile::Read(const String& Section, const String& Ident, String& value) {
    TOwned<TRegistry> reg(New<TRegistry>(KEY_READ));
    reg->SetRootKey(FRoot);
    String key = FBaseKey;
    // An empty section reads the base key itself; the separator is added only where the base key
    // lacks one.
    if (!Section.empty()) key += (key.empty() || key.back() == L'\\' ? L"" : L"\\") + Section;
    if (!reg->OpenKeyReadOnly(key)) return false;
    TRegDataType t = reg->GetDataType(Ident);
    // A number stored as a binary or DWORD value counts as missing, also for ReadInteger and
    // ValueExists.
    if (t != rdString && t != rdExpandString) return false;
    try {
        value = reg->ReadString(Ident);
    } catch (const ERegistryException&) {
        return false; // too large to be a setting
    }
    return true;
}

String TQuickRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
    String v;
    return Read(Section, Ident, v) ? v : Default;
}

Int32 TQuickRegIniFile::ReadInteger(const String& Section, const String& Ident, Int32 Default) {
    String v;
    // Text that is not a number gives Default, just as a missing entry does.
    return Read(Section, Ident, v) ? StrToIntDef(v, Default) : Default;
}

bool TQuickRegIniFile::ValueExists(const String& Section, const String& Ident) {
    String v;
    return Read(Section, Ident, v);
}
