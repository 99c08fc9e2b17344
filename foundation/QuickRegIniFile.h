// Settings stored in the registry as an ini file: one key per section below
// a base key, one text value per entry. Only read, never written.
#pragma once

#include <windows.h>

#include "Classes.h"

class TQuickRegIniFile : public TObject {
  public:
    // BaseKey such as "Software\Halvenor\Shared"; sections are its subkeys.
    explicit TQuickRegIniFile(const String& BaseKey, HKEY Root = HKEY_CURRENT_USER);

    // Default for a missing key or value, or one stored as another type
    // than text.
    String ReadString(const String& Section, const String& Ident, const String& Default);
    // The text as a decimal number; Default when it is missing or not a
    // number.
    Int32 ReadInteger(const String& Section, const String& Ident, Int32 Default);
    bool ValueExists(const String& Section, const String& Ident);

    const String& BaseKey() const { return FBaseKey; }

  protected:
    ~TQuickRegIniFile() override = default;

  private:
    bool Read(const String& Section, const String& Ident, String& value);
    String FBaseKey;
    HKEY FRoot;
};
