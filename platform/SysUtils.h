// portable: the exception classes and process format settings of the class library.
#pragma once

#include <exception>
#include <string>

#include "BaseTypes.h"

// Every error the class library raises derives from Exception and carries a
// readable message. what() gives the message as UTF-8 for code that only
// knows std::exception.
class Exception : public std::exception {
  public:
    explicit Exception(String msg);
    const String& Message() const { return FMessage; }
    const char* what() const noexcept override { return FNarrow.c_str(); }

  private:
    String FMessage;
    std::string FNarrow;
};

// A silent abort: callers that catch it show nothing.
class EAbort : public Exception {
  public:
    using Exception::Exception;
};
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};
class EListError : public Exception {
  public:
    using Exception::Exception;
};
class EStreamError : public Exception {
  public:
    using Exception::Exception;
};
class EReadError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
  public:
    using EStreamError::EStreamError;
};
class EOutOfMemory : public Exception {
  public:
    using Exception::Exception;
};
// Integer division by zero, raised by helpers that check before they divide
// (a hardware division trap is not catchable here).
class EDivByZero : public Exception {
  public:
    using Exception::Exception;
};

// UTF-16 text to UTF-8 and back; invalid sequences become U+FFFD.
std::string WideToUtf8(const String& s);
String Utf8ToWide(const std::string& s);

String IntToStr(Int64 value);
// A decimal integer with optional sign, blanks around it allowed; False
// (and value unchanged) for anything else, including out-of-range numbers.
bool TryStrToInt(const String& s, Int32& value);
Int32 StrToIntDef(const String& s, Int32 Default);

// The process's own number format. It is kept here, never in the C locale,
// so that other code in the host process is not affected.
struct TFormatSettings {
    wchar_t DecimalSeparator = L'.';
    wchar_t ThousandSeparator = L','; // 0 means none
};
extern TFormatSettings FormatSettings;
